// The rules' states from tick to tick.
#include "alert/watch.h"

#include "display/display.h"
#include "display/ids.h"
#include "market/freshness.h"
#include "market/text_rules.h"
#include "shared/numbers.h"

namespace halyard::alert {

// Keeps each rule's state from tick to tick and turns a tick's figures into alerts.
// ReadShownFigures takes the biases and the wanted moves from the core, then Apply judges the
// rules in order and appends to the caller's list. Rules and states are matched by index, and an
// Alert carries that same index, so the order must not change. The constructor notes which moves
// the rules need; that set has to be handed to ReadShownFigures, or a pair rule would judge a move
// that was not read.
void ReadShownFigures(TickFigures& figures, const PairSet& moves) {
    figures.biases = Biases;
    for (int row = 0; row < kPairCount; ++row) {
        // The labels follow the ranking, so a pair's move stands in the row it is ranked in, which
        // can differ at each tick.
        const int pair = RankedPairs[static_cast<std::size_t>(row)];
        // A negative entry must be skipped before it is used as an index.
        if (pair < 0 || !moves[static_cast<std::size_t>(pair)]) continue;
        figures.moves[static_cast<std::size_t>(pair)] =
            RoundToInt32(ParseNumber(GetControlText(FirstValueLabel + row)));
    }
}

std::int32_t FigureValue(const Rule& rule, const TickFigures& tick) {
    switch (rule.figure) {
        case Figure::Ref:
            return tick.biases.RefBias;
        case Figure::Basket:
            return tick.biases.BasketBias;
        case Figure::Anchor:
            return tick.biases.AnchorBias;
        case Figure::Pair:
            break;
    }
    return tick.moves[static_cast<std::size_t>(rule.pair)];
}

// The states are counted from rules_ because the parameter has been moved from by then; this needs
// rules_ to be declared before states_.
RuleWatch::RuleWatch(std::vector<Rule> rules) : rules_(std::move(rules)), states_(rules_.size()) {
    for (const Rule& rule : rules_) {
        if (rule.kind == RuleKind::Level && rule.figure == Figure::Pair) {
            moves_read_[static_cast<std::size_t>(rule.pair)] = true;
        }
    }
}

void RuleWatch::Apply(const TickFigures& tick, std::vector<Alert>& alerts) {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const Rule& rule = rules_[i];
        switch (rule.kind) {
            case RuleKind::Level:
                ApplyLevel(i, tick, alerts);
                break;
            case RuleKind::AnchorChange:
                for (int k = 0; k < tick.anchor_count; ++k) {
                    const common::AnchorChange& change = tick.anchors[static_cast<std::size_t>(k)];
                    alerts.push_back({i, change.plus ? "+anchor" : "-anchor",
                                      std::string(PairTable[change.pair].symbol),
                                      common::AnchorRowText(change), false});
                }
                break;
            case RuleKind::Stale:
                // A run over a recording does not fill seen and changed_at, which the stale test
                // needs.
                if (tick.live) ApplyEpisodes(i, tick, alerts);
                break;
            case RuleKind::Refused:
                ApplyEpisodes(i, tick, alerts);
                break;
        }
    }
}

// Fires once when the level is met, then waits until the figure has gone back far enough. With
// "ref >= 50 rearm 10" it fires at 50, stays quiet at 40, is armed again at 39 and fires at the
// next 50.
void RuleWatch::ApplyLevel(std::size_t index, const TickFigures& tick, std::vector<Alert>& alerts) {
    const Rule& rule = rules_[index];
    State& state = states_[index];
    // Levels and values are 32-bit and PIPS at most 9 digits: in 64 bits no
    // sum below can overflow.
    const std::int64_t value = FigureValue(rule, tick);
    const std::int64_t level = rule.level;
    const bool holds = rule.at_least ? value >= level : value <= level;
    if (!state.armed) {
        // Re-armed once the figure is back past the level by more than PIPS.
        const bool back = rule.at_least ? value < level - rule.rearm : value > level + rule.rearm;
        if (back) state.armed = true;
    }
    // last_fired means nothing before the first firing, hence the test of fired. After firing at
    // second 100 with a cool-down of 60, second 159 is still held back and 160 is not.
    const bool cooling = state.fired && tick.clock - state.last_fired < rule.cooldown;
    // A rule held back only by its cool-down stays armed, so it fires when that ends if the level
    // still holds.
    if (!state.armed || !holds || cooling) return;
    state.armed = false;
    state.fired = true;
    state.last_fired = tick.clock;
    const std::string shown = std::to_string(value);
    alerts.push_back({index, rule.name, shown, rule.name + " " + shown, false});
}

// Gathers the pairs that enter or leave an episode in this tick, so a rule raises at most one
// alert for each direction, however many pairs are concerned.
void RuleWatch::ApplyEpisodes(std::size_t index, const TickFigures& tick,
                              std::vector<Alert>& alerts) {
    const Rule& rule = rules_[index];
    State& state = states_[index];
    const bool stale_rule = rule.kind == RuleKind::Stale;
    std::string begun;
    std::string ended;
    for (const PairSlot& pair : PairTable) {
        const std::size_t p = static_cast<std::size_t>(pair.index);
        bool& in_episode = state.in_episode[p];
        if (stale_rule) {
            if (in_episode) {
                // An episode of a stale file ends when the file changes.
                if (tick.changed_at[p] == state.episode_change[p]) continue;
                // The pair goes on to the stale test, as its new change may itself be old enough
                // to begin another episode.
                in_episode = false;
                ended += (ended.empty() ? "" : " ") + std::string(pair.symbol);
            }
            // The window's own rule: unchanged for the age, the market open.
            const bool stale = tick.seen[p] && tick.market_open &&
                               StaleAfter(tick.utc - tick.changed_at[p], rule.stale_seconds);
            if (!stale) continue;
            in_episode = true;
            // The change time marks the episode. The market's closing does not end it, and it is
            // not announced again while the file stays the same.
            state.episode_change[p] = tick.changed_at[p];
        } else {
            // Only a change of the flag counts: a pair refused for ten ticks in a row is named at
            // the first one, then again when it is back.
            if (in_episode == tick.refused[p]) continue;
            in_episode = tick.refused[p];
            if (!in_episode) {
                ended += (ended.empty() ? "" : " ") + std::string(pair.symbol);
                continue;
            }
        }
        begun += (begun.empty() ? "" : " ") + std::string(pair.symbol);
    }
    if (!begun.empty()) {
        const std::string what = stale_rule ? begun + " unchanged for " +
                                                  std::to_string(rule.stale_seconds) + " s or more"
                                            : begun + " refused";
        alerts.push_back({index, begun, stale_rule ? "stale" : "refused", what, true});
    }
    if (!ended.empty()) alerts.push_back({index, ended, "back", ended + " back", true});
}

}  // namespace halyard::alert

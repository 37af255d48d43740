// The rules applied tick by tick: what each rule has seen so far (armed,
// its last firing, the pairs in a stale or refused episode) and the alerts
// a tick raises. Plain C++; the figures come from the core's records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "alert/rules.h"
#include "analysis/ranking.h"
#include "common/session_ticks.h"
#include "market/pairs.h"

namespace halyard::alert {

// What the rules see at one tick.
struct TickFigures {
    std::int64_t utc = 0;    // the tick's UTC second, for the texts
    std::int64_t clock = 0;  // the second the cool-downs run on
    BiasSnapshot biases;
    std::array<std::int32_t, kPairCount> moves{};  // as the window shows them, PairTable order
    std::array<common::AnchorChange, 2> anchors{};
    int anchor_count = 0;
    std::array<bool, kPairCount> refused{};  // the last reading was refused by the range test
    // The freshness of the quote files, live only (a recording holds only
    // changed prices, so it cannot tell a quiet pair from a stopped one).
    bool live = false;
    bool market_open = false;
    std::array<bool, kPairCount> seen{};
    std::array<std::int64_t, kPairCount> changed_at{};  // UTC second of the last change
};

// The pairs whose moves a tick reads, PairTable order.
using PairSet = std::array<bool, kPairCount>;

// Fills the biases, and the moves of the pairs in `moves`, from what the
// core shows after a tick: each pair's value label, found by the row it holds.
void ReadShownFigures(TickFigures& figures, const PairSet& moves);

struct Alert {
    std::size_t rule = 0;  // index in the rules
    std::string figure;    // the figure, the anchor, or the pairs it lists
    std::string value;     // the figure's value, the new anchor, or stale/refused/back
    std::string what;      // the text before the time
    bool critical = false;
};

class RuleWatch {
  public:
    explicit RuleWatch(std::vector<Rule> rules);
    const std::vector<Rule>& Rules() const { return rules_; }
    // The pairs whose moves a rule reads: only their labels are read back.
    const PairSet& MovesRead() const { return moves_read_; }
    // Applies every rule to a tick, in the file's order, and appends the
    // alerts it raises. Stale rules only see live ticks.
    void Apply(const TickFigures& tick, std::vector<Alert>& alerts);

  private:
    struct State {
        bool armed = true;
        bool fired = false;
        std::int64_t last_fired = 0;  // clock second of the last firing
        std::array<bool, kPairCount> in_episode{};
        std::array<std::int64_t, kPairCount> episode_change{};  // changed_at when it began
    };
    void ApplyLevel(std::size_t index, const TickFigures& tick, std::vector<Alert>& alerts);
    void ApplyEpisodes(std::size_t index, const TickFigures& tick, std::vector<Alert>& alerts);

    std::vector<Rule> rules_;
    std::vector<State> states_;
    PairSet moves_read_{};
};

// The value of a level rule's figure at a tick.
std::int32_t FigureValue(const Rule& rule, const TickFigures& tick);

}  // namespace halyard::alert

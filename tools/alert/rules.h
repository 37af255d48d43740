// The rules file of halyard-alert: one rule a line, '#' starts a comment,
// blank lines are skipped.
//   FIGURE >= LEVEL [rearm PIPS] [cooldown DURATION]   (or <=)
//   anchor-change
//   stale SECONDS
//   refused
// FIGURE is ref, basket, anchor (the three biases) or a pair's symbol (its
// move in pips as the ranking signs it); LEVEL a whole number of pips;
// DURATION a whole number with s, m or h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::alert {

// A mistake in the rules file: the message names the file and line.
struct RulesError {
    std::string message;
};

enum class RuleKind { Level, AnchorChange, Stale, Refused };

// The figure a level rule watches: a bias, or a pair's move.
enum class Figure { Ref, Basket, Anchor, Pair };

struct Rule {
    std::string text;  // as written, without its comment and outer spaces
    RuleKind kind = RuleKind::Level;
    // Level rules:
    Figure figure = Figure::Basket;
    int pair = 0;          // PairTable index, for Figure::Pair
    std::string name;      // the figure as written
    bool at_least = true;  // >= (true) or <=
    std::int32_t level = 0;
    std::int32_t rearm = 0;     // pips past the level before it fires again
    std::int64_t cooldown = 0;  // seconds after a firing in which it does not fire
    // Stale rules: seconds unchanged, during the market's hours.
    std::int64_t stale_seconds = 0;
};

// The rules of a file's text; `file` names it in the messages. A file with
// no rule is a mistake too.
std::vector<Rule> ParseRules(std::string_view text, const std::string& file);

// Reads and parses a rules file (a file it cannot read is a RulesError).
std::vector<Rule> ReadRulesFile(const std::string& path);

}  // namespace halyard::alert

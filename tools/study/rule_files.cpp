// Reading the backtest's grid and spreads files, each with the core's line
// reader and a limit of 400 characters a line.
#include "study/rule_files.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"
#include "market/text_rules.h"

namespace halyard::study {

// Only the difference between the two offsets moves the clock, so the caller picks the season by
// passing one of New York's two offsets.
int NewYorkClock(int clock_minutes, const std::optional<std::int32_t>& offset,
                 int new_york_offset) {
    if (!offset) return clock_minutes;
    constexpr int kDay = 24 * 60;
    // Offsets are in seconds and clocks in minutes, hence the division. For 22:00 at offset 0 with
    // New York at -18000, 1320 - 300 gives 1020, which is 17:00; at -14400 it gives 1080, which is
    // 18:00.
    const int moved = clock_minutes + (new_york_offset - *offset) / 60;
    // In C++ the remainder of a negative number is negative, so a day is added before the second
    // remainder. 01:00 at offset 0 in winter is 60 - 300 = -240, which becomes 1200, or 20:00 the
    // evening before.
    return ((moved % kDay) + kDay) % kDay;
}

int MinutesBeforeEnd(int clock_minutes) {
    // A clock after 17:00 belongs to the session that ends the next day: 18:00 gives 1020 - 1080 =
    // -60, wrapped to 1380. 16:59 gives 1.
    const int before = ((kSessionEndMinute - clock_minutes) % 1440 + 1440) % 1440;
    return before == 0 ? 1440 : before;
}

namespace {

// Splits at spaces and tabs only; every other character stays in its word. No word is empty, which
// lets ReadRules look at the first character of the first word.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave start at the line's end, with no word to add.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Throws at the first New York offset where the times fail, the winter one being tried first. When
// neither clock has an offset, both passes compute the same times, so the message names no season.
void CheckRuleTimes(const Rule& rule, const std::string& where) {
    const std::string enter = ClockText(rule.enter_minute, rule.enter_offset);
    const std::string exit = ClockText(rule.exit_minute, rule.exit_offset);
    for (const int new_york : kNewYorkOffsets) {
        // A clock in a fixed zone is checked at both of New York's offsets.
        const char* when = !rule.enter_offset && !rule.exit_offset ? ""
                           : new_york == kNewYorkOffsets[0]        ? " (in New York's winter time)"
                                                                   : " (in New York's summer time)";
        const int in = NewYorkClock(rule.enter_minute, rule.enter_offset, new_york);
        const int out = NewYorkClock(rule.exit_minute, rule.exit_offset, new_york);
        // This comes before the order check, which would also refuse 17:00, as it counts as 1440
        // minutes before the end, but with a less exact message.
        if (out == kSessionEndMinute) {
            std::string message = where;
            message += "the exit " + exit;
            message += " is the session's end; its last tick is at 16:59";
            message += when;
            throw common::InputError{message};
        }
        // Compares the minutes left rather than the clocks, since a session crosses midnight:
        // entry 18:00 (1380 left) and exit 09:00 (480 left) pass although 09:00 is the smaller
        // clock. Equal times are refused.
        if (MinutesBeforeEnd(out) >= MinutesBeforeEnd(in)) {
            std::string message = where;
            message += "the exit " + exit;
            message += " does not come after the entry " + enter;
            message += " in the session, which runs from 17:00 to 17:00 New York";
            message += when;
            throw common::InputError{message};
        }
    }
}

// Reads a small text file line by line with the core's line reader.
template <typename EachLine>
void ReadLines(const std::string& path, const char* option, EachLine each) {
    std::optional<FileReader> file = FileReader::Open(path);
    if (!file) {
        const std::string kind = common::NotAFileKind(path);
        throw common::InputError{
            path +
            (kind.empty() ? ": cannot be opened for reading" : ": is " + kind + ", not a file") +
            " (" + option + ")"};
    }
    std::string text;
    bool cut = false;
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the file.
    for (int line = 1; ReadLineUpTo(*file, text, 400, cut) == LineStatus::Line; ++line) {
        const std::string where = path + ", line " + std::to_string(line) + ": ";
        // Checked before the callback, so that no rule or spread is read from a shortened line.
        if (cut) throw common::InputError{where + "the line is longer than 400 characters"};
        each(text, where);
    }
}

}  // namespace

std::vector<Rule> ReadRules(const Options& options) {
    std::vector<Rule> rules;
    if (options.grid.empty()) {
        Rule rule;
        rule.signal = options.signal.value_or(Signal::Basket);
        rule.threshold = options.threshold.value_or(0);
        // Without a grid, both times must be set in the options before this call; they are read
        // here unchecked.
        rule.enter_minute = *options.enter_minute;
        rule.exit_minute = *options.exit_minute;
        rule.enter_offset = options.enter_offset;
        rule.exit_offset = options.exit_offset;
        // The same four fields in the same order as a grid line.
        rule.text = std::string(SignalName(rule.signal)) + " " + std::to_string(rule.threshold) +
                    " " + ClockText(rule.enter_minute, rule.enter_offset) + " " +
                    ClockText(rule.exit_minute, rule.exit_offset);
        CheckRuleTimes(rule, "--exit: ");
        rules.push_back(rule);
        return rules;
    }
    ReadLines(options.grid, "--grid", [&](const std::string& text, const std::string& where) {
        const std::vector<std::string> words = Words(text);
        // A '#' marks a comment only at the start of the first word. After a rule it counts as
        // further fields, and the line is refused.
        if (words.empty() || words[0][0] == '#') return;
        if (words.size() != 4) {
            throw common::InputError{where + "expected 'signal threshold enter exit', found " +
                                     std::to_string(words.size()) + " fields"};
        }
        Rule rule;
        const std::optional<Signal> signal = ParseSignal(words[0]);
        if (!signal) {
            throw common::InputError{where + "the signal '" + words[0] +
                                     "' is not ref, basket or anchor"};
        }
        rule.signal = *signal;
        const std::string& t = words[1];
        // Digits alone rule out signs and fractions, and seven of them at most keep std::stoi
        // within an int. Values from 1000001 to 9999999 get past this test and are refused below.
        if (t.empty() || t.size() > 7 || t.find_first_not_of("0123456789") != std::string::npos) {
            throw common::InputError{where + "the threshold '" + t +
                                     "' is not a whole number from 0 to 1000000"};
        }
        rule.threshold = std::stoi(t);
        if (rule.threshold > 1000000) {
            throw common::InputError{where + "the threshold '" + t + "' is above 1000000"};
        }
        const std::optional<int> enter = ParseClockMinutes(words[2]);
        const std::optional<int> exit = ParseClockMinutes(words[3]);
        if (!enter || !exit) {
            // When both times are bad, the entry is the one named.
            throw common::InputError{where + "the time '" + (enter ? words[3] : words[2]) +
                                     "' is not HH:MM"};
        }
        rule.enter_minute = *enter;
        rule.exit_minute = *exit;
        // Joined with single spaces, whatever blanks the file used; the threshold keeps its
        // spelling, so 007 stays 007.
        rule.text = words[0] + " " + words[1] + " " + words[2] + " " + words[3];
        CheckRuleTimes(rule, where);
        rules.push_back(rule);
    });
    if (rules.empty()) throw common::InputError{options.grid + ": holds no rule"};
    return rules;
}

std::array<double, kPairCount> ReadSpreads(const Options& options) {
    std::array<double, kPairCount> spreads{};
    if (options.spreads.empty()) {
        spreads.fill(options.spread_pips.value_or(0.0));
        return spreads;
    }
    // Kept apart from the spreads because 0 is a valid spread and can't mark a missing pair.
    std::array<bool, kPairCount> given{};
    ReadLines(options.spreads, "--spreads", [&](const std::string& text, const std::string& where) {
        if (Words(text).empty()) return;
        // Splits at the first comma without trimming: a blank around the symbol makes it unknown,
        // and a second comma ends up in the number and fails there.
        const std::size_t comma = text.find(',');
        if (comma == std::string::npos) throw common::InputError{where + "expected SYMBOL,PIPS"};
        const std::string symbol = text.substr(0, comma);
        const std::string pips = text.substr(comma + 1);
        int pair = -1;
        for (const PairSlot& slot : PairTable) {
            if (slot.symbol == symbol) pair = slot.index;
        }
        // Must come before the next line, which uses pair as an index.
        if (pair < 0) throw common::InputError{where + "unknown symbol '" + symbol + "'"};
        if (given[pair]) throw common::InputError{where + symbol + " is given twice"};
        // The number must fill the text: strtod also stops at a NUL byte.
        char* end = nullptr;
        const double x = std::strtod(pips.c_str(), &end);
        // An empty text needs its own test, as strtod then stops at its end and the length check
        // would pass. isfinite refuses the infinities and NaN that strtod accepts; NaN would slip
        // through both range comparisons.
        if (pips.empty() || end != pips.c_str() + pips.size() || !std::isfinite(x) || x < 0 ||
            x > 10000) {
            throw common::InputError{where + "the spread '" + pips +
                                     "' is not a number of pips from 0 to 10000"};
        }
        // Stored at the pair's own index, so the file may list the pairs in any order.
        spreads[pair] = x;
        given[pair] = true;
    });
    // Names the first pair in table order that has no line.
    for (const PairSlot& slot : PairTable) {
        if (!given[slot.index]) {
            throw common::InputError{options.spreads + ": no line for " + std::string(slot.symbol)};
        }
    }
    return spreads;
}

}  // namespace halyard::study

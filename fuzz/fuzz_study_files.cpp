// The study's two small readers of outside text over arbitrary files: the
// grid of rules (--grid) and the spreads (--spreads), the input cut into
// the two at the part separator.
//
// A grid that is taken gives exactly one rule per line that holds words and
// does not start with '#', in order, each a valid rule whose text is the
// line's words; the rules printed back one a line read again as the same
// rules. A grid that is refused gives one line naming the file and the first
// line that is wrong: the lines before it are taken (or hold no rule), and
// that line alone is refused for the same reason.
//
// The spreads are held against a second, plain reader: a line of spaces and
// tabs is passed over, any other is SYMBOL,PIPS with one of the 14 symbols,
// each once, and PIPS wholly a number (as strtod reads it) from 0 to 10000;
// every pair must have its line. Both must take the same files, with the
// same values, and refuse the others at the same line.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "fuzz_support.h"
#include "market/pairs.h"
#include "shared/text.h"
#include "study/options.h"
#include "study/rule_files.h"

using namespace halyard;
using namespace halyard::study;

namespace {

constexpr std::size_t kLongestLine = 400;

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Joined(const std::vector<std::string_view>& parts, std::string_view between) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) text += between;
        text += parts[i];
    }
    return text;
}

// One line on standard error, starting with the file's name.
void CheckRefusal(const std::string& file, const std::string& message) {
    const std::string line = ErrorLine("halyard-study", message);
    if (line.find('\n') != line.size() - 1 || line.find('\r') != std::string::npos) {
        fuzz::Fail("the refusal is more than one line: " + line);
    }
    if (message.rfind(file + ", line ", 0) != 0 && message.rfind(file + ": ", 0) != 0) {
        fuzz::Fail("the refusal does not name " + file + ": " + message);
    }
}

// The line number of a refusal "FILE, line N: ...", with the rest after it.
std::optional<std::size_t> RefusedLine(const std::string& file, const std::string& message,
                                       std::string& rest) {
    const std::string head = file + ", line ";
    if (message.rfind(head, 0) != 0) return std::nullopt;
    std::size_t i = head.size(), n = 0;
    while (i < message.size() && message[i] >= '0' && message[i] <= '9' && n < 100000) {
        n = n * 10 + static_cast<std::size_t>(message[i++] - '0');
    }
    if (message.compare(i, 2, ": ") != 0) fuzz::Fail("a refusal's line number is cut: " + message);
    rest = message.substr(i + 2);
    return n;
}

struct Read {
    std::optional<std::vector<Rule>> rules;
    std::string refusal;
};

Read ReadGrid(const std::string& name, std::string_view bytes) {
    fuzz::PlaceFile(name, bytes);
    Options options;
    options.command = Command::Backtest;
    options.grid = name;
    Read read;
    try {
        read.rules = ReadRules(options);
    } catch (const common::InputError& error) {
        read.refusal = error.message;
        CheckRefusal(name, error.message);
    }
    return read;
}

bool SameRule(const Rule& a, const Rule& b) {
    return a.signal == b.signal && a.threshold == b.threshold && a.enter_minute == b.enter_minute &&
           a.exit_minute == b.exit_minute && a.text == b.text;
}

void CheckRule(const Rule& rule, const std::vector<std::string_view>& words) {
    if (words.size() != 4)
        fuzz::Fail("a rule from a line of " + std::to_string(words.size()) + " words");
    if (rule.text != Joined(words, " "))
        fuzz::Fail("the rule's text is not its line: " + rule.text);
    if (words[0] != SignalName(rule.signal))
        fuzz::Fail("another signal than its line's: " + rule.text);
    if (rule.threshold < 0 || rule.threshold > 1000000)
        fuzz::Fail("a threshold out of range: " + rule.text);
    if (words[1].empty() || words[1].size() > 7 ||
        words[1].find_first_not_of("0123456789") != std::string_view::npos ||
        std::stol(std::string(words[1])) != rule.threshold) {
        fuzz::Fail("a threshold that is not its line's whole number: " + rule.text);
    }
    for (const auto& [word, minute] :
         {std::pair{words[2], rule.enter_minute}, {words[3], rule.exit_minute}}) {
        if (minute < 0 || minute >= 1440 || ClockText(minute) != word) {
            fuzz::Fail("a time that is not its line's HH:MM: " + rule.text);
        }
    }
    if (rule.exit_minute == kSessionEndMinute ||
        MinutesBeforeEnd(rule.exit_minute) >= MinutesBeforeEnd(rule.enter_minute)) {
        fuzz::Fail("a rule whose exit does not come after its entry in the session: " + rule.text);
    }
}

void CheckGrid(std::string_view bytes) {
    const Read read = ReadGrid("grid.txt", bytes);
    if (bytes == fuzz::kMissingPart || bytes == fuzz::kDirectoryPart) {
        // A folder in the file's place is named as one.
        const std::string why = bytes == fuzz::kMissingPart ? "cannot be opened for reading"
                                                            : "is a folder, not a file";
        if (read.rules || read.refusal != "grid.txt: " + why + " (--grid)") {
            fuzz::Fail("a grid that cannot be read: " + read.refusal);
        }
        return;
    }
    const std::vector<std::string_view> lines = fuzz::UncutLines(bytes);
    std::vector<std::vector<std::string_view>> rule_words;
    bool long_line = false;
    for (const std::string_view line : lines) {
        long_line = long_line || line.size() > kLongestLine;
        std::vector<std::string_view> words = Words(line);
        if (!words.empty() && words[0][0] != '#') rule_words.push_back(std::move(words));
    }

    if (read.rules) {
        const std::vector<Rule>& rules = *read.rules;
        if (long_line) fuzz::Fail("a grid with a line over 400 characters is taken");
        if (rules.size() != rule_words.size()) {
            fuzz::Fail(std::to_string(rules.size()) + " rules from " +
                       std::to_string(rule_words.size()) + " lines of rules");
        }
        std::string printed;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            CheckRule(rules[i], rule_words[i]);
            printed += rules[i].text + "\n";
        }
        const Read again = ReadGrid("again.txt", printed);
        if (!again.rules) fuzz::Fail("the rules printed back are refused: " + again.refusal);
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (!SameRule(rules[i], (*again.rules)[i])) {
                fuzz::Fail("a rule printed back reads as another: " + rules[i].text);
            }
        }
        return;
    }

    if (read.refusal == "grid.txt: holds no rule") {
        if (!rule_words.empty() || long_line) fuzz::Fail("a grid with rules 'holds no rule'");
        return;
    }
    std::string reason;
    const std::optional<std::size_t> at = RefusedLine("grid.txt", read.refusal, reason);
    if (!at || *at < 1 || *at > lines.size()) {
        fuzz::Fail("a refusal names no line of the grid: " + read.refusal);
    }
    // The lines before it are fine: taken, or holding no rule at all.
    const std::vector<std::string_view> before(lines.begin(), lines.begin() + (*at - 1));
    // (Each line ended, so that no line stands for one of PlaceFile's
    // special parts.)
    const Read head = ReadGrid("before.txt", before.empty() ? "" : Joined(before, "\n") + "\n");
    if (!head.rules && head.refusal != "before.txt: holds no rule") {
        fuzz::Fail("line " + std::to_string(*at) +
                   " is refused, but the lines before it are: " + head.refusal);
    }
    // And it is wrong on its own, for the same reason.
    const Read alone = ReadGrid("alone.txt", std::string(lines[*at - 1]) + "\n");
    if (alone.refusal != "alone.txt, line 1: " + reason) {
        fuzz::Fail("line " + std::to_string(*at) + " alone: '" + alone.refusal +
                   "', in the grid: '" + read.refusal + "'");
    }
}

// The plain reader of a spreads file: the values, or the refused line (0
// for a pair without a line, then `missing` is that pair).
struct Spreads {
    std::array<double, kPairCount> pips{};
    std::size_t refused_line = 0;
    int missing = -1;
    bool taken = false;
};

Spreads PlainSpreads(std::string_view bytes) {
    Spreads spreads;
    std::array<bool, kPairCount> given{};
    const std::vector<std::string_view> lines = fuzz::UncutLines(bytes);
    for (std::size_t n = 1; n <= lines.size(); ++n) {
        const std::string_view line = lines[n - 1];
        spreads.refused_line = n;
        if (line.size() > kLongestLine) return spreads;
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) return spreads;
        const std::string_view symbol = line.substr(0, comma);
        const std::string pips(line.substr(comma + 1));
        int pair = -1;
        for (const PairSlot& slot : PairTable) {
            if (slot.symbol == symbol) pair = slot.index;
        }
        if (pair < 0 || given[pair] || pips.empty()) return spreads;
        char* end = nullptr;
        const double x = std::strtod(pips.c_str(), &end);
        if (end != pips.c_str() + pips.size() || !std::isfinite(x) || x < 0 || x > 10000) {
            return spreads;
        }
        spreads.pips[pair] = x;
        given[pair] = true;
    }
    spreads.refused_line = 0;
    for (const PairSlot& slot : PairTable) {
        if (!given[slot.index]) {
            spreads.missing = slot.index;
            return spreads;
        }
    }
    spreads.taken = true;
    return spreads;
}

void CheckSpreads(std::string_view bytes) {
    const std::string name = "spreads.txt";
    fuzz::PlaceFile(name, bytes);
    Options options;
    options.command = Command::Backtest;
    options.spreads = name;
    std::optional<std::array<double, kPairCount>> read;
    std::string refusal;
    try {
        read = ReadSpreads(options);
    } catch (const common::InputError& error) {
        refusal = error.message;
        CheckRefusal(name, refusal);
    }
    if (bytes == fuzz::kMissingPart || bytes == fuzz::kDirectoryPart) {
        const std::string why = bytes == fuzz::kMissingPart ? "cannot be opened for reading"
                                                            : "is a folder, not a file";
        if (read || refusal != name + ": " + why + " (--spreads)") {
            fuzz::Fail("a spreads file that cannot be read: " + refusal);
        }
        return;
    }
    const Spreads plain = PlainSpreads(bytes);
    if (read) {
        if (!plain.taken) {
            fuzz::Fail("spreads taken that the plain reader refuses at line " +
                       std::to_string(plain.refused_line));
        }
        for (const PairSlot& slot : PairTable) {
            if (!fuzz::SameBits((*read)[slot.index], plain.pips[slot.index])) {
                fuzz::Fail("another spread for " + std::string(slot.symbol));
            }
        }
        return;
    }
    if (plain.taken) fuzz::Fail("spreads refused that the plain reader takes: " + refusal);
    if (plain.missing >= 0) {
        if (refusal != name + ": no line for " + std::string(PairTable[plain.missing].symbol)) {
            fuzz::Fail("the plain reader misses " + std::string(PairTable[plain.missing].symbol) +
                       ", the reader says: " + refusal);
        }
        return;
    }
    std::string reason;
    const std::optional<std::size_t> at = RefusedLine(name, refusal, reason);
    if (!at || *at != plain.refused_line) {
        fuzz::Fail("the plain reader refuses line " + std::to_string(plain.refused_line) +
                   ", the reader says: " + refusal);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::EnterScratchDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = fuzz::SplitParts(input, 2);
    CheckGrid(parts[0]);
    CheckSpreads(parts[1]);
    return 0;
}

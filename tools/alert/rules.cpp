// Reading the rules: each line split into words at spaces and tabs.
#include "alert/rules.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "market/pairs.h"

namespace halyard::alert {

namespace {

// Turns the text of a rules file into Rule values, or throws a RulesError at the first mistake.
// ReadRulesFile loads the bytes; ParseRules cuts them into lines and strips line ends, comments
// and outer blanks; a LineParser made for each line that is left splits it into words and fills
// one Rule. The words are views into the text, so a Rule copies what it keeps. Rules stay in file
// order, and an alert later names its rule by that position.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (true) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string_view::npos) break;
        // The last word has no blank after it: the search gives npos, which the minimum turns into
        // the end of the line.
        const std::size_t end = std::min(line.find_first_of(" \t", i), line.size());
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::string_view Trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // The second search cannot fail, as a character that is not blank has just been found.
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// A whole number of at most 9 digits, so that every sum with it stays far
// inside 64 bits; std::nullopt for anything else.
std::optional<std::int64_t> WholeNumber(std::string_view word, bool sign_allowed) {
    std::string_view digits = word;
    if (sign_allowed && !digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // A lone "-" has no digits left here and is refused, as is an empty word.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Fewer digits than characters means that a minus was taken off: "-25" leaves two digits of
    // three characters and gives -25.
    return digits.size() < word.size() ? -value : value;
}

std::optional<std::int64_t> Duration(std::string_view word) {
    // The shortest duration is one digit and its unit.
    if (word.size() < 2) return std::nullopt;
    const char unit = word.back();
    const std::int64_t scale = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : 0;
    if (scale == 0) return std::nullopt;
    const std::optional<std::int64_t> count = WholeNumber(word.substr(0, word.size() - 1), false);
    if (!count) return std::nullopt;
    // "90s" gives 90, "10m" 600 and "1h" 3600. Nine digits of hours come to about 3.6e12 seconds,
    // too many for 32 bits but not for 64. "0s" is accepted and amounts to no cool-down.
    return *count * scale;
}

class LineParser {
  public:
    LineParser(const std::string& file, std::size_t line) : file_(file), line_(line) {}

    // Never returns, so the code after a failed check may go on to use the optional it tested.
    [[noreturn]] void Fail(const std::string& what) const {
        throw RulesError{file_ + ":" + std::to_string(line_) + ": " + what};
    }

    // The text must hold at least one word, since words[0] is read unchecked; ParseRules passes on
    // only trimmed lines that are not empty.
    Rule Parse(std::string_view text) {
        const std::vector<std::string_view> words = Words(text);
        Rule rule;
        rule.text = std::string(text);
        const std::string_view head = words[0];
        if (head == "anchor-change" || head == "refused") {
            if (words.size() > 1) Fail("'" + std::string(head) + "' takes nothing after it");
            rule.kind = head == "refused" ? RuleKind::Refused : RuleKind::AnchorChange;
            return rule;
        }
        if (head == "stale") {
            if (words.size() != 2) Fail("'stale' takes one number of seconds: stale SECONDS");
            const std::optional<std::int64_t> seconds = WholeNumber(words[1], false);
            if (!seconds || *seconds == 0) {
                Fail("'" + std::string(words[1]) + "': seconds are a whole number above 0");
            }
            rule.kind = RuleKind::Stale;
            rule.stale_seconds = *seconds;
            return rule;
        }
        // Comes before the check of the comparison, so that an unknown first word is reported as
        // no rule rather than as one lacking a level.
        ParseFigure(head, rule);
        if (words.size() < 3 || (words[1] != ">=" && words[1] != "<=")) {
            Fail("expected " + std::string(head) + " >= LEVEL or " + std::string(head) +
                 " <= LEVEL");
        }
        rule.at_least = words[1] == ">=";
        const std::optional<std::int64_t> level = WholeNumber(words[2], true);
        if (!level) Fail("'" + std::string(words[2]) + "': a level is a whole number of pips");
        // Nine digits at most, so the value fits in 32 bits; the same holds for rearm below.
        rule.level = static_cast<std::int32_t>(*level);
        bool rearm_seen = false;
        bool cooldown_seen = false;
        // The rest is read as pairs of keyword and value, in either order. A keyword at the end of
        // the line still enters the loop and fails for want of its value.
        for (std::size_t i = 3; i < words.size(); i += 2) {
            const std::string word(words[i]);
            if (word != "rearm" && word != "cooldown") {
                Fail("'" + word +
                     "': after the level come only 'rearm PIPS' and"
                     " 'cooldown DURATION'");
            }
            bool& seen = word == "rearm" ? rearm_seen : cooldown_seen;
            if (seen) Fail("'" + word + "' given twice");
            seen = true;
            if (i + 1 >= words.size()) {
                Fail(word == "rearm" ? "'rearm' needs a number of pips"
                                     : "'cooldown' needs a duration (90s, 10m, 1h)");
            }
            const std::string_view value = words[i + 1];
            if (word == "rearm") {
                const std::optional<std::int64_t> pips = WholeNumber(value, false);
                if (!pips) Fail("'" + std::string(value) + "': rearm takes a whole number of pips");
                rule.rearm = static_cast<std::int32_t>(*pips);
            } else {
                const std::optional<std::int64_t> seconds = Duration(value);
                if (!seconds) {
                    Fail("'" + std::string(value) +
                         "': a cool-down is a whole number with s, m or h (90s, 10m, 1h)");
                }
                rule.cooldown = *seconds;
            }
        }
        return rule;
    }

  private:
    void ParseFigure(std::string_view word, Rule& rule) const {
        rule.name = std::string(word);
        if (word == "ref") {
            rule.figure = Figure::Ref;
            return;
        }
        if (word == "basket") {
            rule.figure = Figure::Basket;
            return;
        }
        if (word == "anchor") {
            rule.figure = Figure::Anchor;
            return;
        }
        // Symbols are matched in exact case. The rule keeps pair.index, by which the moves are
        // looked up, and not the position in this loop.
        for (const PairSlot& pair : PairTable) {
            if (pair.symbol == word) {
                rule.figure = Figure::Pair;
                rule.pair = pair.index;
                return;
            }
        }
        Fail("'" + rule.name +
             "': not a rule (a figure is ref, basket, anchor or a pair's symbol such as EURUSD;"
             " the other rules are anchor-change, stale SECONDS and refused)");
    }

    // A reference, so the parser must not outlive the file name; ParseRules uses each parser
    // within one statement.
    const std::string& file_;
    std::size_t line_;
};

}  // namespace

std::vector<Rule> ParseRules(std::string_view text, const std::string& file) {
    // A file saved by an editor that marks UTF-8 starts with its mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Rule> rules;
    std::size_t number = 0;
    // The first pass is made even for an empty text, which then ends at the error for a file
    // without rules.
    while (!text.empty() || number == 0) {
        ++number;
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline: end is then the size of the text, and the minimum
        // keeps the cut from going past it.
        text.remove_prefix(std::min(end + 1, text.size()));
        // For files with CRLF line ends. Trimmed removes only spaces and tabs, so the last word
        // would otherwise keep the '\r'.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A '#' cuts the line wherever it stands, even inside a word. "ref >= 50 # note" leaves
        // "ref >= 50", which also becomes the rule's text.
        line = Trimmed(line.substr(0, std::min(line.find('#'), line.size())));
        if (!line.empty()) rules.push_back(LineParser(file, number).Parse(line));
        if (text.empty()) break;
    }
    if (rules.empty()) throw RulesError{file + ": holds no rule"};
    return rules;
}

std::vector<Rule> ReadRulesFile(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    while (error == 0) {
        char block[4096];
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            // An interrupted read leaves error at 0, so the loop reads again. Any other errno is
            // saved here, before close can change it.
            if (errno != EINTR) error = errno;
            continue;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
    if (fd >= 0) ::close(fd);
    // A read that fails partway ends here too, so half a file is never taken for the whole set of
    // rules.
    if (error != 0) {
        throw RulesError{path + ": the rules file cannot be read (" + std::strerror(error) + ")"};
    }
    return ParseRules(bytes, path);
}

}  // namespace halyard::alert

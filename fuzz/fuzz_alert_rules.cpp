// The alerts' rules file over arbitrary text.
//
// A file that is taken gives exactly one rule per line that holds words
// outside a comment, in order, and each rule's text read alone gives the
// same rule again. A file that is refused gives one message that names the
// file. Nothing else may leave the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "alert/rules.h"

namespace {

using halyard::alert::ParseRules;
using halyard::alert::Rule;
using halyard::alert::RulesError;

const std::string kFile = "rules.txt";

bool SameRule(const Rule& a, const Rule& b) {
    return a.text == b.text && a.kind == b.kind && a.figure == b.figure && a.pair == b.pair &&
           a.at_least == b.at_least && a.level == b.level && a.rearm == b.rearm &&
           a.cooldown == b.cooldown && a.stale_seconds == b.stale_seconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Rule> rules;
    try {
        rules = ParseRules(text, kFile);
    } catch (const RulesError& error) {
        if (error.message.rfind(kFile, 0) != 0) std::abort();
        return 0;
    }
    if (rules.empty()) std::abort();  // a file with no rule is refused
    for (const Rule& rule : rules) {
        if (rule.text.empty() || rule.rearm < 0 || rule.cooldown < 0) std::abort();
        std::vector<Rule> again;
        try {
            again = ParseRules(rule.text + "\n", kFile);
        } catch (const RulesError&) {
            std::abort();
        }
        if (again.size() != 1 || !SameRule(again[0], rule)) std::abort();
    }
    return 0;
}

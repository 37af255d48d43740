// A tool's command line as one table: each option's name, its argument, the
// modes it goes with, its help text and how it is stored. The usage text's
// synopsis and option list, the parsing and the mode check all come from
// the table, so an option is one row and its handler.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::tools {

// Thrown with the one line that explains a mistake in the arguments.
struct UsageError {
    std::string message;
};

template <typename Options>
struct OptionRow {
    std::string_view name;      // without the two dashes
    std::string_view argument;  // as the usage text shows it; "" for a flag
    unsigned modes;             // the modes it goes with, a bit each
    unsigned required;          // the modes that cannot do without it
    std::string_view help;      // its lines in the option list, '\n' between them
    // Stores the value ("" for a flag) or throws a UsageError; nullptr for
    // --help and --version, which the tool answers before parsing.
    void (*store)(Options& options, std::string_view value);
};

// "--name" and "--name=value" (name not empty); std::nullopt for any other word.
struct OptionWord {
    std::string_view name;
    std::optional<std::string_view> value;
};

inline std::optional<OptionWord> SplitOption(std::string_view arg) {
    if (arg.size() < 3 || arg.substr(0, 2) != "--") return std::nullopt;
    OptionWord word{arg.substr(2), std::nullopt};
    if (const std::size_t eq = word.name.find('='); eq != std::string_view::npos) {
        word.value = word.name.substr(eq + 1);
        word.name = word.name.substr(0, eq);
    }
    return word;
}

// "--name ARG", or "--name" for a flag.
template <typename Options>
std::string Spelled(const OptionRow<Options>& row) {
    std::string text = "--" + std::string(row.name);
    if (!row.argument.empty()) text += " " + std::string(row.argument);
    return text;
}

// One synopsis line of mode `mode`, without its line end: `lead`, then the
// option named `first` (the mode's own, or ""), then the other options of
// the mode in table order, those it cannot do without first and the others
// in brackets, wrapped under the first option before `width` columns.
template <typename Options>
std::string SynopsisLine(std::span<const OptionRow<Options>> table, std::string_view lead,
                         std::string_view first, unsigned mode, std::size_t width) {
    std::vector<std::string> words;
    for (const OptionRow<Options>& row : table) {
        if (row.name == first) words.push_back(Spelled(row));
    }
    for (const bool needed : {true, false}) {
        for (const OptionRow<Options>& row : table) {
            const bool own = (row.modes & mode) != 0 && row.store && row.name != first;
            if (!own || ((row.required & mode) != 0) != needed) continue;
            words.push_back(needed ? Spelled(row) : "[" + Spelled(row) + "]");
        }
    }
    std::string text(lead);
    std::size_t line_start = 0;
    bool words_on_line = false;
    for (const std::string& word : words) {
        if (words_on_line && text.size() - line_start + 1 + word.size() > width) {
            text += '\n';
            line_start = text.size();
            text += std::string(lead.size() + 1, ' ');
        } else {
            text += ' ';
        }
        text += word;
        words_on_line = true;
    }
    return text;
}

// The option list: "  --name ARG" padded to `column` characters, then the
// help, its further lines indented as far.
template <typename Options>
std::string OptionList(std::span<const OptionRow<Options>> table, std::size_t column) {
    std::string text;
    for (const OptionRow<Options>& row : table) {
        std::string head = "  " + Spelled(row);
        head.resize(std::max(head.size() + 2, column), ' ');
        text += head;
        for (std::string_view help = row.help;;) {
            const std::size_t end = help.find('\n');
            text += std::string(help.substr(0, end)) + "\n";
            if (end == std::string_view::npos) break;
            help.remove_prefix(end + 1);
            text += std::string(column, ' ');
        }
    }
    return text;
}

// Parses `args` through the table and gives the rows met, in order. Words
// that do not start with a dash go to `positional`, or are refused when it
// is empty.
template <typename Options>
std::vector<const OptionRow<Options>*> ParseByTable(
    std::span<const OptionRow<Options>> table, const std::vector<std::string_view>& args,
    Options& options, const std::function<void(std::string_view)>& positional = {}) {
    std::vector<const OptionRow<Options>*> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (positional && (arg.empty() || arg[0] != '-')) {
            positional(arg);
            continue;
        }
        const std::optional<OptionWord> word = SplitOption(arg);
        if (!word) throw UsageError{"unexpected argument '" + std::string(arg) + "' (see --help)"};
        const std::string name(word->name);
        const OptionRow<Options>* row = nullptr;
        for (const OptionRow<Options>& candidate : table) {
            if (candidate.name == word->name && candidate.store) row = &candidate;
        }
        if (!row) throw UsageError{"unknown option '--" + name + "' (see --help)"};
        std::string_view value;
        if (row->argument.empty()) {
            if (word->value) throw UsageError{"--" + name + " takes no value"};
        } else if (word->value) {
            value = *word->value;
        } else {
            if (i + 1 >= args.size()) throw UsageError{"--" + name + " needs a value"};
            value = args[++i];
        }
        given.push_back(row);
        row->store(options, value);
    }
    return given;
}

// Whether the row named `name` is among those given.
template <typename Options>
bool Given(const std::vector<const OptionRow<Options>*>& given, std::string_view name) {
    for (const OptionRow<Options>* row : given) {
        if (row->name == name) return true;
    }
    return false;
}

}  // namespace halyard::tools

// The table, the findings and the JSON of a check.
#include "check/report.h"

#include <cmath>
#include <cstdio>

#include "check/closes.h"
#include "shared/numbers.h"
#include "shared/text.h"
#include "shared/version.h"

namespace halyard::check {

namespace {

// Text already as wide as the column comes back whole, so an overlong cell pushes the rest of its
// row to the right instead of losing characters.
std::string Pad(std::string text, std::size_t width, bool right = false) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

// A date as the table shows it: bytes that are not printable as \xNN, cut
// to the column (the findings give it whole).
std::string DateCell(const std::string& date) {
    if (date.empty()) return "-";
    // The column is 12 wide, so 11 characters is the most that leaves a blank before the next one.
    // The length is measured after escaping, since one odd byte takes four places as \xNN.
    std::string whole = Printable(date);
    if (whole.size() <= 11) return whole;
    std::string cell;
    // Going byte by byte keeps an escape from being split: a piece that would pass 8 characters is
    // left out whole. Eight and the three dots make the 11 that fit, so a plain text of 12
    // characters shows its first 8 and "...".
    for (const char c : date) {
        const std::string shown = Printable(std::string_view(&c, 1));
        if (cell.size() + shown.size() > 8) break;
        cell += shown;
    }
    return cell + "...";
}

std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

// When every pair limits the common depth a star would single out none, so Row then leaves the
// stars off.
bool AllLimit(const Report& report) {
    for (const PairRow& row : report.rows) {
        if (!row.limits) return false;
    }
    return true;
}

// `pair` is the row's place in report.rows and also picks its entry in watch->pairs, so both must
// keep the same pair order. The widths here repeat those of the heading in TextReport; change them
// together.
std::string Row(const Report& report, const PairRow& row, int pair) {
    std::string line = Pad(row.symbol, 8);
    if (row.history_opened) {
        line += Pad(std::to_string(row.lines) + (row.more_lines ? "+" : ""), 6, true) + "  ";
        line += Pad(DateCell(row.newest), 12);
        line += Pad(DateCell(row.oldest), 12);
        // A star marks the files where the common depth stops, unless all do.
        const bool star = row.limits && !AllLimit(report);
        // The place after the number holds a star or a blank, so the digits stay aligned: "120*"
        // and "120 " end in the same column. The "- " of an unopened file and the "Depth " heading
        // keep that place too.
        line += Pad(std::to_string(row.depth) + (star ? "*" : " "), 6, true) + "  ";
    } else {
        line += Pad("-", 6, true) + "  " + Pad("-", 12) + Pad("-", 12) + Pad("- ", 6, true) + "  ";
    }
    line += Pad(row.quote_opened ? PriceText(row.quote) : "-", 11);
    line += Pad(row.age_s ? AgeText(*row.age_s) : "-", 9);
    if (report.watch) {
        const PairWatch& seen = report.watch->pairs[pair];
        line += Pad(std::to_string(seen.rewrites), 8, true) + "  ";
        line += Pad(Seconds(seen.longest_gap_ms), 8, true) + "  ";
        line += Pad(std::to_string(seen.torn.size()), 4, true) + "  ";
    }
    // The verdict goes last and unpadded, as its length is free.
    return line + row.verdict + "\n";
}

}  // namespace

std::string TextReport(const Report& report, const std::string& folder) {
    std::string out = "Folder: ";
    // The folder's name comes from the command line and may hold control bytes, which would
    // otherwise reach the terminal as they are.
    AppendEscapingControls(out, folder);
    out += "\n\n";
    out += Pad("Pair", 8) + Pad("Lines", 6, true) + "  " + Pad("Newest", 12) + Pad("Oldest", 12) +
           Pad("Depth ", 6, true) + "  " + Pad("Quote", 11) + Pad("Age", 9);
    if (report.watch) {
        out += Pad("Rewrites", 8, true) + "  " + Pad("Longest", 8, true) + "  " +
               Pad("Torn", 4, true) + "  ";
    }
    out += "Verdict\n";
    for (std::size_t p = 0; p < report.rows.size(); ++p) {
        out += Row(report, report.rows[p], static_cast<int>(p));
    }
    out += "\n";
    if (report.findings.empty()) {
        out += "No findings: the monitor will read this folder as meant.\n";
    }
    // Each heading is printed once, before the first finding of its severity. The loop does not
    // sort, so report.findings must hold the errors before the warnings; an error after a warning
    // would be listed under the warnings' heading.
    bool errors = false, warnings = false;
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::Error && !errors) {
            out += "Errors (a figure will be wrong or missing):\n";
            errors = true;
        }
        if (finding.severity == Severity::Warning && !warnings) {
            // The blank line parts the two blocks, so it is left out when no errors came first.
            out += std::string(errors ? "\n" : "") + "Warnings (no figure changes):\n";
            warnings = true;
        }
        out += "  " + finding.text + "\n";
    }
    if (!report.findings.empty()) out += "\n";
    return out + report.summary + "\n";
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // An escape takes six characters and the closing NUL, so eight bytes are enough.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonReport(const Report& report, const std::string& folder) {
    // The quote as the monitor stores it; a number beyond the float range
    // as read.
    const auto number = [](double value) {
        const float stored = NarrowToFloat(value);
        if (std::isfinite(stored)) return ShortestText(stored);
        // JSON has no literal for NaN or infinity, so such a quote is written as null, as is the
        // quote of a file that did not open.
        return std::isfinite(value) ? ShortestText(value) : std::string("null");
    };
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    std::string out = "{\n";
    out += "  \"program\": " + JsonString(std::string("halyard-check ") + kVersion) + ",\n";
    out += "  \"folder\": " + JsonString(folder) + ",\n";
    // The same ExitCode that main returns, so a script reading only the JSON gets the same result
    // as one testing the exit status.
    out += "  \"exit_code\": " + std::to_string(ExitCode(report)) + ",\n";
    out += "  \"common_days\": " + std::to_string(report.common_days) + ",\n";
    out += "  \"summary\": " + JsonString(report.summary) + ",\n";
    out += "  \"watch_seconds\": " +
           (report.watch ? std::to_string(report.watch->seconds) : std::string("null")) + ",\n";
    out += "  \"pairs\": [";
    for (std::size_t p = 0; p < report.rows.size(); ++p) {
        const PairRow& row = report.rows[p];
        // The comma goes before each item but the first, because JSON allows none after the last.
        // The torn readings and the findings are joined the same way.
        out += p == 0 ? "\n" : ",\n";
        out += "    {\"symbol\": " + JsonString(row.symbol);
        out += ", \"history_opened\": " + flag(row.history_opened);
        out += ", \"history_lines\": " + std::to_string(row.lines);
        out += ", \"more_lines\": " + flag(row.more_lines);
        // Printable comes first, so an odd byte reaches the JSON as a visible \xNN whose backslash
        // JsonString then doubles: byte 0x01 ends as \\x01. Unlike the table's cell, the date is
        // not cut.
        out += ", \"newest\": " + JsonString(Printable(row.newest));
        out += ", \"oldest\": " + JsonString(Printable(row.oldest));
        out += ", \"depth\": " + std::to_string(row.depth);
        out += ", \"limits_depth\": " + flag(row.limits);
        out += ", \"quote\": " + (row.quote_opened ? number(row.quote) : std::string("null"));
        out += ", \"quote_age_s\": " + (row.age_s ? std::to_string(*row.age_s) : "null");
        // Without a watch these three keys are absent, not null; "watch_seconds" being null tells
        // a script so.
        if (report.watch) {
            const PairWatch& seen = report.watch->pairs[p];
            out += ", \"rewrites\": " + std::to_string(seen.rewrites);
            out += ", \"longest_gap_ms\": " + std::to_string(seen.longest_gap_ms);
            out += ", \"torn_reads\": [";
            for (std::size_t t = 0; t < seen.torn.size(); ++t) {
                out += t == 0 ? "" : ", ";
                out += "{\"at_ms\": " + std::to_string(seen.torn[t].at_ms) +
                       ", \"read\": " + JsonString(seen.torn[t].read) +
                       ", \"whole\": " + JsonString(seen.torn[t].whole) + "}";
            }
            out += "]";
        }
        out += ", \"verdict\": " + JsonString(row.verdict) + "}";
    }
    out += "\n  ],\n  \"findings\": [";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const Finding& finding = report.findings[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"severity\": ";
        out += finding.severity == Severity::Error ? "\"error\"" : "\"warning\"";
        out += ", \"file\": " + JsonString(finding.file);
        out += ", \"line\": " + std::to_string(finding.line);
        out += ", \"text\": " + JsonString(finding.text) + "}";
    }
    // An empty list closes on the line it opened, as "[]".
    out += report.findings.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace halyard::check

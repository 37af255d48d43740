// The report pages.
#include "study/report.h"

#include "study/backtest.h"
#include "study/day.h"

namespace halyard::study {

std::string EscapeHtml(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                if (byte >= 0x80) {
                    // Latin-1 to UTF-8: two bytes.
                    html += static_cast<char>(0xC0 | (byte >> 6));
                    html += static_cast<char>(0x80 | (byte & 0x3F));
                } else if (byte < 0x20 && c != '\t') {
                    html += "&#xFFFD;";
                } else {
                    html += c;
                }
        }
    }
    return html;
}

std::string DayReportHtml(const DayRun& run, const Options&) {
    std::string html = "<!DOCTYPE html><html><body><table>";
    for (const LogRow& row : run.rows) {
        html += "<tr><td>" + EscapeHtml(row.date) + "</td><td>" + EscapeHtml(row.time) +
                "</td><td>" + EscapeHtml(row.description) + "</td></tr>";
    }
    return html + "</table></body></html>\n";
}

std::string BacktestReportHtml(const BacktestResult&, const Options&) {
    return "";
}

}  // namespace halyard::study

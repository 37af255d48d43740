// Reading a feed folder with the monitor's own readers.
#include "check/folder.h"

#include <algorithm>

#include "market/file_names.h"
#include "market/history.h"
#include "market/quote_file.h"
#include "market/text_rules.h"

namespace halyard::check {

namespace {

// One pair's history from the lines already read, through ReadHistory.
HistoryFile HistoryFromLines(std::vector<std::string> lines, bool more_lines) {
    HistoryFile history;
    history.opened = true;
    history.more_lines = more_lines;
    // The lines hold no line ends, so one LF after each gives ReadHistory
    // the same lines again, an empty last one included.
    std::string bytes;
    for (const std::string& line : lines) bytes.append(line).push_back('\n');
    FileReader reader = FileReader::FromBytes(bytes);
    ReadHistory(reader, history.series);
    history.lines = std::move(lines);
    return history;
}

HistoryFile ReadHistoryFile(int pair) {
    std::optional<FileReader> file = FileReader::Open(HistoryFileName(pair));
    if (!file) return {};
    std::vector<std::string> lines;
    std::string line;
    bool more = false;
    while (ReadLine(*file, line) == LineStatus::Line) {
        if (lines.size() == static_cast<std::size_t>(kHistoryLinesRead)) {
            more = true;
            break;
        }
        lines.push_back(line);
    }
    return HistoryFromLines(std::move(lines), more);
}

// The quote file through the tick's own reader: one reading gives the
// line, the value and the age together.
QuoteFile ReadQuote(int pair, std::int64_t now) {
    QuoteFile quote;
    QuoteFileFacts facts;
    const std::optional<double> value = ReadQuoteFile(pair, &facts);
    if (!value) return quote;  // gone, or never there
    quote.opened = true;
    quote.value = *value;
    quote.first_line = facts.line;
    quote.byte_order_mark = facts.byte_order_mark;
    // A clock a little behind the file's time counts as fresh.
    quote.age_s = std::max<std::int64_t>(0, now - facts.modified_seconds);
    return quote;
}

}  // namespace

Folder LoadFolder(std::int64_t now) {
    Folder folder;
    for (const PairSlot& pair : PairTable) {
        folder.histories[pair.index] = ReadHistoryFile(pair.index);
        folder.quotes[pair.index] = ReadQuote(pair.index, now);
    }
    return folder;
}

}  // namespace halyard::check

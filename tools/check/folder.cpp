// Reading a feed folder with the monitor's own readers.
#include "check/folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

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
    // the same lines again, an empty last one included. ReadHistory skips a
    // byte-order mark at the very start, which the first line has had
    // skipped already: a mark put before it is what is skipped, so that a
    // second mark in the file stays in line 1, as the monitor reads it.
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::string& line : lines) bytes.append(line).push_back('\n');
    FileReader reader = FileReader::FromBytes(bytes);
    ReadHistory(reader, history.series);
    history.lines = std::move(lines);
    return history;
}

// The first line of a history file as the monitor reads it: a byte-order
// mark at the very start is skipped. Says whether there was a mark.
bool ReadFirstHistoryLine(FileReader& file, std::string& line, LineStatus& status) {
    bool mark = false;
    status = ReadFirstLineSkippingMark(file, line, &mark);
    return mark;
}

HistoryFile ReadHistoryFile(int pair) {
    std::optional<FileReader> file = FileReader::Open(HistoryFileName(pair));
    if (!file) return {};
    std::vector<std::string> lines;
    std::string line;
    bool more = false;
    LineStatus status;
    const bool mark = ReadFirstHistoryLine(*file, line, status);
    for (; status == LineStatus::Line; status = ReadLine(*file, line)) {
        if (lines.size() == static_cast<std::size_t>(kHistoryLinesRead)) {
            more = true;
            break;
        }
        lines.push_back(line);
    }
    HistoryFile history = HistoryFromLines(std::move(lines), more);
    history.byte_order_mark = mark;
    return history;
}

// Whether the .txt file of the same name as a .csv one is there too.
bool TxtBeside(const std::string& csv_name) {
    struct stat info {};
    return ::stat(TxtName(csv_name).c_str(), &info) == 0;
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

std::string TxtName(const std::string& csv_name) {
    return csv_name.substr(0, csv_name.size() - 4) + ".txt";
}

Folder LoadFolder(std::int64_t now) {
    Folder folder;
    for (const PairSlot& pair : PairTable) {
        folder.histories[pair.index] = ReadHistoryFile(pair.index);
        folder.quotes[pair.index] = ReadQuote(pair.index, now);
        folder.histories[pair.index].txt_beside = TxtBeside(HistoryFileName(pair.index));
        folder.quotes[pair.index].txt_beside = TxtBeside(QuoteFileName(pair.index));
    }
    return folder;
}

}  // namespace halyard::check

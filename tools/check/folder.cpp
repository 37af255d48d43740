// Reading a feed folder with the monitor's own readers.
#include "check/folder.h"

#include <sys/stat.h>

#include "market/file_names.h"
#include "market/history.h"
#include "market/quotes.h"
#include "market/text_rules.h"

namespace halyard::check {

namespace {

// Mirrors the quote reader's block: the first line is all that counts.
constexpr std::size_t kQuoteBlockSize = 512;

std::optional<std::int64_t> AgeOf(const std::string& name, std::int64_t now) {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) return std::nullopt;
    const std::int64_t age = now - static_cast<std::int64_t>(info.st_mtim.tv_sec);
    return age < 0 ? 0 : age;  // a clock a little ahead of the file's counts as fresh
}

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

QuoteFile ReadQuote(int pair, std::int64_t now) {
    QuoteFile quote;
    // The value exactly as the monitor reads it, and the line it came from;
    // a feeder may rewrite the file between the two readings, so they are
    // taken again until they agree.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::optional<double> value = ReadQuoteFile(pair);
        if (!value) break;  // gone, or never there
        std::string line;
        if (std::optional<FileReader> file =
                FileReader::Open(QuoteFileName(pair), kQuoteBlockSize)) {
            ReadLine(*file, line);
        }
        quote.opened = true;
        quote.value = *value;
        quote.first_line = line;
        if (ParseNumber(line) == *value) break;
    }
    if (quote.opened) quote.age_s = AgeOf(QuoteFileName(pair), now);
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

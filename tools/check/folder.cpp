// Reading a feed folder with the monitor's own readers.
#include "check/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Past this many characters a line's bytes are dropped: the line reader
// keeps 255 of them, after a byte-order mark on line 1.
constexpr std::size_t kKeptPerLine = 300;

// The bytes of a history file as far as the monitor reads it, each line cut
// to what the line reader keeps of it, and how the file ends. Reading stops
// once more line ends are seen than 500 lines can hold, so a long file
// costs no more than its first lines.
struct HistoryBytes {
    std::string kept;
    bool to_the_end = true;
    bool line_end_last = true;  // the last byte is CR or LF, or there are none
    bool only_nul = true;
};

HistoryBytes ReadHistoryBytes(FileReader& file) {
    HistoryBytes bytes;
    constexpr int kEnoughLineEnds = 2 * (kHistoryLinesRead + 1) + 1;
    int line_ends = 0;
    std::size_t in_line = 0;
    for (std::string_view block = file.Buffered(); !block.empty(); block = file.Buffered()) {
        for (const char c : block) {
            bytes.only_nul = bytes.only_nul && c == '\0';
            if (c == '\r' || c == '\n') {
                bytes.kept.push_back(c);
                in_line = 0;
                ++line_ends;
            } else if (in_line++ < kKeptPerLine) {
                bytes.kept.push_back(c);
            }
        }
        bytes.line_end_last = block.back() == '\r' || block.back() == '\n';
        file.Consume(block.size());
        if (line_ends >= kEnoughLineEnds) {
            bytes.to_the_end = false;
            break;
        }
    }
    bytes.only_nul = bytes.only_nul && !bytes.kept.empty();
    return bytes;
}

HistoryFile ReadHistoryFile(int pair) {
    const std::string& name = HistoryFileName(pair);
    std::optional<FileReader> opened = FileReader::Open(name);
    if (!opened) {
        HistoryFile history;
        history.in_place = PlaceholderOf(name, &history.why_unreadable);
        return history;
    }
    const HistoryBytes bytes = ReadHistoryBytes(*opened);
    FileReader file = FileReader::FromBytes(bytes.kept);
    std::vector<std::string> lines;
    std::string line;
    bool more = false;
    LineStatus status;
    const bool mark = ReadFirstHistoryLine(file, line, status);
    for (; status == LineStatus::Line; status = ReadLine(file, line)) {
        if (lines.size() == static_cast<std::size_t>(kHistoryLinesRead)) {
            more = true;
            break;
        }
        lines.push_back(line);
    }
    HistoryFile history = HistoryFromLines(std::move(lines), more);
    history.in_place = Placeholder::None;
    history.byte_order_mark = mark;
    history.no_line_end = bytes.to_the_end && !more && !bytes.line_end_last;
    history.only_nul = bytes.only_nul;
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
    if (!value) {  // gone, never there, or no file
        quote.in_place = PlaceholderOf(QuoteFileName(pair), &quote.why_unreadable);
        return quote;
    }
    quote.opened = true;
    // The tick's reader reads a folder or a FIFO as an empty file, and a
    // device as whatever it gives.
    quote.in_place = PlaceholderOf(QuoteFileName(pair), nullptr);
    quote.value = *value;
    quote.first_line = facts.line;
    quote.byte_order_mark = facts.byte_order_mark;
    // A clock a little behind the file's time counts as fresh.
    quote.age_s = std::max<std::int64_t>(0, now - facts.modified_seconds);
    return quote;
}

}  // namespace

Placeholder PlaceholderOf(const std::string& name, std::string* why_unreadable) {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Placeholder::Missing;
        if (why_unreadable) *why_unreadable = std::strerror(errno);
        return Placeholder::Unreadable;
    }
    if (S_ISFIFO(info.st_mode)) return Placeholder::Fifo;
    if (S_ISDIR(info.st_mode)) return Placeholder::Folder;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return Placeholder::Device;
    if (S_ISSOCK(info.st_mode)) return Placeholder::Socket;
    // A file: whether it opens for reading, and the system's words if not.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return Placeholder::None;
    }
    if (why_unreadable) *why_unreadable = std::strerror(errno);
    return Placeholder::Unreadable;
}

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

// Reading the quote files the feeder keeps rewriting, and the range test on each tick.
#include "market/quotes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "market/freshness.h"
#include "market/market_state.h"
#include "market/text_rules.h"
#include "shared/clock.h"
#include "shared/numbers.h"

namespace halyard {

namespace {
// More than the 255 characters of a first line that count.
constexpr std::size_t kQuoteBlockSize = 512;
static_assert(kQuoteBlockSize > kMaxTextLength);

// The first line of a quote file (its first 255 characters) into `line`;
// false when the file cannot be opened. With `facts`, also what the tick
// needs to judge the feed.
bool ReadFirstLine(const char* path, QuoteFileFacts* facts, std::string& line) {
    // Three system calls per file and tick: open, one read, close (and an
    // fstat of the same descriptor when the facts are wanted). Only the
    // first 255 characters of the first line count, and one block holds
    // them, so nothing past it is read; that also bounds the read of a
    // device. A directory reads as empty, and O_NONBLOCK keeps a FIFO from
    // blocking, so no regular-file check is needed.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (facts) facts->opened = fd >= 0;
    if (fd < 0) return false;
    char block[kQuoteBlockSize];
    ssize_t n;
    do {
        n = ::read(fd, block, sizeof block);
    } while (n < 0 && errno == EINTR);
    if (facts) {
        // The file just read, not whatever holds its name by now.
        // The fstat system call itself: the C library's fstat goes through
        // fstatat with an empty path, which the kernel has to look at first.
        struct stat status {};
        const bool known = ::syscall(SYS_fstat, fd, &status) == 0;
        facts->modified_seconds = known ? status.st_mtim.tv_sec : 0;
        facts->modified_nanoseconds = known ? status.st_mtim.tv_nsec : 0;
    }
    ::close(fd);
    // A read error counts as the end of the file.
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    FileReader bytes = FileReader::FromBytes(std::string_view(block, size), kQuoteBlockSize);
    ReadLine(bytes, line);  // at the end of the file the text is empty
    if (facts) {
        facts->read_failed = n < 0;
        facts->bytes = size;
    }
    return true;
}
}  // namespace

std::optional<double> ReadQuoteFile(int pair, QuoteFileFacts* facts) {
    std::string own_line;
    std::string& line = facts ? facts->line : own_line;
    if (!ReadFirstLine(QuoteFileName(pair).c_str(), facts, line)) return std::nullopt;
    return ParseNumber(line);
}

std::optional<std::string> ReadQuoteLine(const std::string& path) {
    std::string line;
    if (!ReadFirstLine(path.c_str(), nullptr, line)) return std::nullopt;
    return line;
}

void RefreshQuotes() {
    const std::int64_t now = ReadUtcSeconds();
    // One facts record for all 14 readings: its line keeps its buffer.
    QuoteFileFacts facts;
    for (const PairSlot& pair : PairTable) {
        const std::optional<double> value = ReadQuoteFile(pair.index, &facts);
        if (value && AcceptQuote(*value)) Market.quotes[pair.index] = NarrowToFloat(*value);
        RecordQuoteReading(pair.index, facts, RefusalOf(facts, value), value.value_or(0.0), now);
    }
}

}  // namespace halyard

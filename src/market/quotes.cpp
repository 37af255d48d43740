// Reading the quote files the feeder keeps rewriting, and the range test on each tick.
#include "market/quotes.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "market/market_state.h"
#include "market/text_rules.h"
#include "shared/numbers.h"

namespace halyard {

namespace {
// More than the 255 characters of a first line that count.
constexpr std::size_t kQuoteBlockSize = 512;
static_assert(kQuoteBlockSize > kMaxTextLength);
}  // namespace

std::optional<double> ReadQuoteFile(int pair) {
    // Three system calls per file and tick: open, one read, close. Only the
    // first 255 characters of the first line count, and one block holds
    // them, so nothing past it is read; that also bounds the read of a
    // device. A directory reads as empty, and O_NONBLOCK keeps a FIFO from
    // blocking, so no regular-file check is needed.
    const int fd =
        ::open(QuoteFileName(pair).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char block[kQuoteBlockSize];
    ssize_t n;
    do {
        n = ::read(fd, block, sizeof block);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    // A read error counts as the end of the file.
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    FileReader bytes = FileReader::FromBytes(std::string_view(block, size), kQuoteBlockSize);
    std::string line;
    ReadLine(bytes, line);  // at the end of the file the text is empty
    return ParseNumber(line);
}

std::optional<std::string> ReadQuoteLine(const std::string& path) {
    // The steps of ReadQuoteFile, on a path; kept apart so that the
    // monitor's own reading stays as it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char block[kQuoteBlockSize];
    ssize_t n;
    do {
        n = ::read(fd, block, sizeof block);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    FileReader bytes = FileReader::FromBytes(std::string_view(block, size), kQuoteBlockSize);
    std::string line;
    ReadLine(bytes, line);
    return line;
}

void RefreshQuotes() {
    for (const PairSlot& pair : PairTable) {
        const std::optional<double> value = ReadQuoteFile(pair.index);
        if (value && AcceptQuote(*value)) Market.quotes[pair.index] = NarrowToFloat(*value);
    }
}

}  // namespace halyard

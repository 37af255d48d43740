// Reading one quote file: open, one read, fstat, close; a tick closes its
// 14 together.
#include "market/quote_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "market/file_names.h"
#include "market/text_rules.h"

namespace halyard {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
static_assert(kQuoteBlockSize > kByteOrderMark.size() + kMaxTextLength);

// Opens and reads the file at `path` and fills `facts`; gives its
// descriptor, still open, or -1 when it could not be opened.
[[gnu::always_inline]] inline int OpenAndRead(const std::string& path, QuoteFileFacts& facts) {
    // Three system calls, and the close. Only the first 255 characters of
    // the first line count, and one block in the facts holds them, so
    // nothing past it is read; that also bounds the read of a device. A
    // directory reads as empty, and O_NONBLOCK keeps a FIFO from blocking,
    // so no regular-file check is needed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    facts.opened = fd >= 0;
    if (fd < 0) {
        // Nothing of an earlier reading stays in the record.
        facts.read_failed = facts.byte_order_mark = false;
        facts.bytes = 0;
        facts.modified_seconds = facts.modified_nanoseconds = facts.size = 0;
        facts.inode = 0;
        facts.line = {};
        return -1;
    }
    char* const block = facts.block;
    ssize_t n;
    do {
        n = ::read(fd, block, kQuoteBlockSize);
    } while (n < 0 && errno == EINTR);
    // Filled by the call; looked at only when it succeeded.
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0;
    facts.modified_seconds = known ? status.st_mtim.tv_sec : 0;
    facts.modified_nanoseconds = known ? status.st_mtim.tv_nsec : 0;
    facts.inode = known ? static_cast<std::uint64_t>(status.st_ino) : 0;
    facts.size = known ? static_cast<std::int64_t>(status.st_size) : 0;

    // A read error counts as the end of the file.
    facts.read_failed = n < 0;
    std::string_view text(block, n > 0 ? static_cast<std::size_t>(n) : 0);
    facts.byte_order_mark = text.starts_with(kByteOrderMark);
    if (facts.byte_order_mark) text.remove_prefix(kByteOrderMark.size());
    facts.bytes = text.size();
    // The first line as ReadLine cuts it: up to the first CR or LF, of
    // which only the first 255 characters are kept.
    text = text.substr(0, kMaxTextLength);
    facts.line = text.substr(0, LineEndIn(text));
    return fd;
}

}  // namespace

std::optional<double> ReadQuoteFileAt(const std::string& path, QuoteFileFacts& facts) {
    const int fd = OpenAndRead(path, facts);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return ParseNumber(facts.line);
}

std::optional<double> ReadQuoteFileAt(const std::string& path, QuoteFileFacts& facts,
                                      OpenQuoteFiles& open) {
    const int fd = OpenAndRead(path, facts);
    if (fd < 0) return std::nullopt;
    open.Keep(fd);
    return ParseNumber(facts.line);
}

void OpenQuoteFiles::Keep(int fd) {
    if (count_ < fds_.size()) {
        fds_[count_++] = fd;
    } else {
        ::close(fd);
    }
}

void OpenQuoteFiles::CloseAll() {
    if (count_ == 0) return;
    CloseDescriptors(std::span<int>(fds_.data(), count_));
    count_ = 0;
}

int CloseDescriptors(std::span<int> fds) {
    // Insertion sort, when needed: the tick's numbers come in order.
    if (!std::is_sorted(fds.begin(), fds.end())) {
        for (std::size_t k = 1; k < fds.size(); ++k) {
            const int fd = fds[k];
            std::size_t at = k;
            for (; at > 0 && fds[at - 1] > fd; --at) fds[at] = fds[at - 1];
            fds[at] = fd;
        }
    }
    int calls = 0;
    const auto close_run = [&](std::size_t first, std::size_t last) {
        ++calls;
        if (last == first) {
            ::close(fds[first]);
        } else if (::close_range(static_cast<unsigned>(fds[first]),
                                 static_cast<unsigned>(fds[last]), 0) != 0) {
            // A kernel without close_range: one close each.
            for (std::size_t k = first; k <= last; ++k, ++calls) ::close(fds[k]);
        }
    };
    // A run ends where the next number is not one more; compared in 64
    // bits, so that no number can overflow.
    std::size_t first = 0;
    for (std::size_t k = 1; k < fds.size(); ++k) {
        if (static_cast<std::int64_t>(fds[k]) == static_cast<std::int64_t>(fds[k - 1]) + 1)
            continue;
        close_run(first, k - 1);
        first = k;
    }
    if (!fds.empty()) close_run(first, fds.size() - 1);
    return calls;
}

std::optional<double> ReadQuoteFile(int pair, QuoteFileFacts* facts) {
    if (facts) return ReadQuoteFileAt(QuoteFileName(pair), *facts);
    QuoteFileFacts own;
    return ReadQuoteFileAt(QuoteFileName(pair), own);
}

}  // namespace halyard

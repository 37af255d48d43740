// Reading one quote file: open, one read, fstat, close; a tick closes its
// 14 together.
#include "market/quote_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "market/file_names.h"
#include "market/text_rules.h"

namespace halyard {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
static_assert(kQuoteBlockSize > kByteOrderMark.size() + kMaxTextLength);

// The line search looks at this many bytes at a time.
constexpr std::size_t kLineChunk = 16;

// The length of the first line of the `most` bytes at `from`: up to the
// first CR or LF. Sixteen bytes at a time, since a tick looks at 14 lines:
// `from` must hold kLineChunk readable bytes past `most`, none of them a
// line end that counts (what lies past `most` is cut off).
std::size_t FirstLineLength(const char* from, std::size_t most) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (std::size_t i = 0; i < most; i += kLineChunk) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
        if (ends != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(ends));
            return at < most ? at : most;
        }
    }
    return most;
#else
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', most));
    const std::size_t before_lf = lf ? static_cast<std::size_t>(lf - from) : most;
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', before_lf));
    return cr ? static_cast<std::size_t>(cr - from) : before_lf;
#endif
}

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
    static_assert(sizeof facts.block >= kQuoteBlockSize + kLineChunk);
    ssize_t n;
    do {
        n = ::read(fd, block, kQuoteBlockSize);
    } while (n < 0 && errno == EINTR);
    std::memset(block + (n > 0 ? n : 0), 0, kLineChunk);
    // The fstat system call itself: the C library's fstat goes through
    // fstatat with an empty path, which the kernel has to look at first.
    // Filled by the call; looked at only when it succeeded.
    struct stat status;
    const bool known = ::syscall(SYS_fstat, fd, &status) == 0;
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
    const std::size_t most = text.size() < kMaxTextLength ? text.size() : kMaxTextLength;
    const char* const from = text.data();
    const std::size_t end = FirstLineLength(from, most);
    facts.line = std::string_view(from, end);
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
    for (std::size_t first = 0; first < fds.size();) {
        std::size_t last = first;
        while (last + 1 < fds.size() && fds[last + 1] == fds[last] + 1) ++last;
        const auto low = static_cast<unsigned>(fds[first]);
        const auto high = static_cast<unsigned>(fds[last]);
        ++calls;
        if (last == first) {
            ::close(fds[first]);
        } else if (::close_range(low, high, 0) != 0) {
            // A kernel without close_range: one close each.
            for (std::size_t k = first; k <= last; ++k, ++calls) ::close(fds[k]);
        }
        first = last + 1;
    }
    return calls;
}

std::optional<double> ReadQuoteFile(int pair, QuoteFileFacts* facts) {
    if (facts) return ReadQuoteFileAt(QuoteFileName(pair), *facts);
    QuoteFileFacts own;
    return ReadQuoteFileAt(QuoteFileName(pair), own);
}

}  // namespace halyard

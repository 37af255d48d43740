// ReadLine and ParseNumber over a file read in blocks.
#include "market/text_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace halyard {

std::optional<FileReader> FileReader::Open(const std::string& path, std::size_t block_size) {
    // O_NONBLOCK keeps a FIFO of that name from blocking the open; only
    // regular files are read at all.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return FileReader(fd, block_size);
}

std::optional<FileReader> FileReader::Open(const std::string& path, std::span<char> block) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    // The fstat system call itself: the C library's fstat goes through
    // fstatat with an empty path, which the kernel has to look at first.
    struct stat info {};
    if (block.empty() || ::syscall(SYS_fstat, fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return FileReader(fd, block, static_cast<std::uint64_t>(info.st_size));
}

FileReader FileReader::FromBytes(std::string_view bytes, std::size_t block_size) {
    FileReader reader(-1, block_size);
    reader.memory_ = bytes;
    return reader;
}

FileReader::FileReader(int fd, std::size_t block_size)
    : fd_(fd),
      own_block_(new char[block_size == 0 ? 1 : block_size]),
      buffer_(own_block_.get()),
      size_(block_size == 0 ? 1 : block_size) {}

FileReader::FileReader(int fd, std::span<char> block, std::uint64_t size_at_open)
    : fd_(fd),
      buffer_(block.data()),
      size_(block.size()),
      sized_(true),
      size_at_open_(size_at_open) {}

FileReader::FileReader(FileReader&& other) noexcept
    : fd_(other.fd_),
      own_block_(std::move(other.own_block_)),
      buffer_(other.buffer_),
      size_(other.size_),
      pos_(other.pos_),
      end_(other.end_),
      memory_(other.memory_),
      at_end_(other.at_end_),
      sized_(other.sized_),
      size_at_open_(other.size_at_open_),
      bytes_read_(other.bytes_read_) {
    other.fd_ = -1;
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileReader::Fill() {
    if (at_end_) return false;
    pos_ = 0;
    end_ = 0;
    if (fd_ < 0) {
        const std::size_t n = std::min(size_, memory_.size());
        if (n == 0) {
            at_end_ = true;
            return false;
        }
        std::memcpy(buffer_, memory_.data(), n);
        memory_.remove_prefix(n);
        end_ = n;
        return true;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, size_);
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            bytes_read_ += end_;
            // A regular file that gave less than asked, and all it held
            // when opened, is at its end: the next read would give 0.
            if (sized_ && end_ < size_ && bytes_read_ == size_at_open_) at_end_ = true;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        at_end_ = true;  // the end of the file, or a read error, which counts as the end
        return false;
    }
}

std::size_t LineEndIn(std::string_view bytes) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t n = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: one compare for CR and one for LF.
    const __m128i cr16 = _mm_set1_epi8('\r');
    const __m128i lf16 = _mm_set1_epi8('\n');
    for (; size - n >= 16; n += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + n));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, cr16), _mm_cmpeq_epi8(chunk, lf16))));
        if (ends != 0) return n + static_cast<std::size_t>(std::countr_zero(ends));
    }
#endif
    // Eight bytes at a time: a byte of x is zero where the word matched, and
    // (x - 0x01..01) & ~x & 0x80..80 marks the lowest zero byte of x exactly
    // (a borrow can only mark bytes above it), so the lowest mark of either
    // search is the line's end.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    if constexpr (std::endian::native == std::endian::little) {
        for (; size - n >= sizeof(std::uint64_t); n += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, data + n, sizeof word);
            const std::uint64_t lf = word ^ (kOnes * '\n');
            const std::uint64_t cr = word ^ (kOnes * '\r');
            const std::uint64_t marks =
                ((lf - kOnes) & ~lf & kHighs) | ((cr - kOnes) & ~cr & kHighs);
            if (marks != 0) return n + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
    }
    while (n < size && data[n] != '\n' && data[n] != '\r') ++n;
    return n;
}

LineStatus ReadLineUpTo(FileReader& file, std::string& text, std::size_t max_length, bool& cut) {
    text.clear();
    cut = false;
    std::string_view block = file.Buffered();
    if (block.empty()) return LineStatus::EndOfFile;
    // A block at a time rather than a byte at a time: the line's bytes up
    // to the first CR or LF are found eight at a time and appended at once.
    for (;;) {
        const std::size_t n = LineEndIn(block);
        const std::size_t room = max_length - std::min(max_length, text.size());
        text.append(block.data(), std::min(n, room));
        if (n > room) cut = true;
        if (n < block.size()) {
            const bool cr = block[n] == '\r';
            file.Consume(n + 1);
            if (cr && file.PeekByte() == '\n') file.NextByte();
            return LineStatus::Line;
        }
        file.Consume(n);
        block = file.Buffered();
        if (block.empty()) return LineStatus::Line;
    }
}

LineStatus ReadLineViewPastBlock(FileReader& file, std::string& spill, std::size_t max_length,
                                 std::string_view& line) {
    bool cut = false;
    const LineStatus status = ReadLineUpTo(file, spill, max_length, cut);
    line = spill;
    return status;
}

LineStatus ReadLine(FileReader& file, std::string& text) {
    bool cut = false;
    return ReadLineUpTo(file, text, kMaxTextLength, cut);
}

namespace {
constexpr std::string_view kMark = "\xEF\xBB\xBF";
// Three characters more than a line keeps, so that a long first line
// keeps as many characters after the mark as any other line does.
constexpr std::size_t kFirstLineLength = kMaxTextLength + kMark.size();
}  // namespace

LineStatus ReadFirstLineSkippingMark(FileReader& file, std::string& text, bool* had_mark) {
    bool cut = false;
    const LineStatus status = ReadLineUpTo(file, text, kFirstLineLength, cut);
    const bool mark = text.starts_with(kMark);
    if (mark) text.erase(0, kMark.size());
    if (had_mark) *had_mark = mark;
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
    return status;
}

LineStatus ReadFirstLineViewSkippingMark(FileReader& file, std::string& spill,
                                         std::string_view& line, bool* had_mark) {
    const LineStatus status = ReadLineView(file, spill, kFirstLineLength, line);
    const bool mark = line.starts_with(kMark);
    if (mark) line.remove_prefix(kMark.size());
    if (had_mark) *had_mark = mark;
    line = line.substr(0, kMaxTextLength);
    return status;
}

namespace {
// 10^-k as the nearest double, for every place. Dividing by 10 place after
// place would drift by an ulp from the 23rd place on, which shows on a text
// such as 0. followed by 22 zeros and a 1.
constexpr double kTenToMinus[] = {1,     1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                  1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
// The digits as doubles, the same values a conversion of the digit gives.
constexpr double kDigitValue[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Kept out of ParseNumber's body: the far places are rare, and their table
// built on first use would make every call save and restore registers.
[[gnu::noinline, gnu::cold]] double TenToMinus(std::size_t k) {
    if (k < std::size(kTenToMinus)) return kTenToMinus[k];
    // From 10^-324 on the nearest double is 0.
    static const std::array<double, 324> kRest = [] {
        std::array<double, 324> powers{};
        for (std::size_t p = std::size(kTenToMinus); p < powers.size(); ++p) {
            const std::string text = "1e-" + std::to_string(p);
            std::from_chars(text.data(), text.data() + text.size(), powers[p]);
        }
        return powers;
    }();
    return k < kRest.size() ? kRest[k] : 0.0;
}

// The products digit * 10^-place over the table's places: each the double
// that the multiplication at run time gives (constant folding rounds a
// product to nearest, as the processor does).
constexpr auto kPlaceDigit = [] {
    std::array<std::array<double, 10>, std::size(kTenToMinus)> table{};
    for (std::size_t k = 0; k < table.size(); ++k) {
        for (std::size_t d = 0; d < table[k].size(); ++d)
            table[k][d] = kDigitValue[d] * kTenToMinus[k];
    }
    return table;
}();

constexpr bool kWords = std::endian::native == std::endian::little;

// The eight bytes from p, each less '0': a digit's byte is its value, any
// other byte is above 9. Subtracting borrows only into the bytes after a
// non-digit, and with `room` below 8 the bytes from p + room on are set to
// FF, so the digits stop at the text's end.
std::uint64_t DigitWord(const char* p, std::size_t room) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word -= 0x3030303030303030u;
    if (room < 8) word |= ~std::uint64_t{0} << (8 * room);
    return word;
}

// ParseNumber; with `kSlack` the 8 bytes after the text may be read, so the
// digits are taken from words however short the text is.
template <bool kSlack>
double ParseNumberIn(const char* p, const char* const end) {
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p != end && *p == '-') {
        negative = true;
        ++p;
    }
    // One unsigned test per character: the digits are '0' + 0 to 9.
    const auto digit = [](const char* c) { return static_cast<unsigned>(*c - '0'); };
    const auto words_fit = [&] { return kWords && (kSlack || end - p >= 8); };
    // The first 15 whole digits in an integer: below 10^15 < 2^53 every step
    // of value * 10 + digit is exact in a double as well, so the integer is
    // the double those steps would give. The first 8 come from one word.
    std::uint64_t leading = 0;
    const char* const leading_end = end - p > 15 ? p + 15 : end;
    bool more = true;  // the digits may go on past the word
    if (words_fit()) {
        std::uint64_t word = DigitWord(p, static_cast<std::size_t>(end - p));
        std::size_t k = 0;
#pragma GCC unroll 8
        for (; k < 8; ++k, word >>= 8) {
            const auto d = static_cast<unsigned>(word & 0xFF);
            if (d > 9) break;
            leading = leading * 10 + d;
        }
        p += k;
        more = k == 8;
    }
    if (more) {
        for (; p != leading_end && digit(p) < 10; ++p) leading = leading * 10 + digit(p);
    }
    // Below 2^53 the signed conversion, a single instruction, gives the
    // same double as the unsigned one.
    double value = static_cast<double>(static_cast<std::int64_t>(leading));
    // A long run of digits overflows to infinity, which IEEE 754 arithmetic
    // defines; later users narrow and saturate it.
    if (more) {
        for (; p != end && digit(p) < 10; ++p) value = value * 10.0 + digit(p);
    }
    if (p != end && *p == '.') {
        ++p;
        // The places of the table first, the rarer far ones after them; the
        // place k of the character at p is p - point.
        const char* const point = p - 1;
        const std::size_t room = static_cast<std::size_t>(end - p);
        const std::size_t table = std::size(kTenToMinus) - 1;
        const char* const table_end = room > table ? p + table : end;
        // The first 8 places from one word, each digit still added on its own.
        more = true;
        if (words_fit()) {
            std::uint64_t word = DigitWord(p, room);
            std::size_t k = 0;
#pragma GCC unroll 8
            for (; k < 8; ++k, word >>= 8) {
                const auto d = static_cast<unsigned>(word & 0xFF);
                if (d > 9) break;
                value += kPlaceDigit[k + 1][d];
            }
            p += k;
            more = k == 8;
        }
        if (more) {
            for (; p != table_end; ++p) {
                const unsigned d = digit(p);
                if (d >= 10) break;
                value += kPlaceDigit[static_cast<std::size_t>(p - point)][d];
            }
            for (; p != end && digit(p) < 10; ++p) {
                value += digit(p) * TenToMinus(static_cast<std::size_t>(p - point));
            }
        }
    }
    return negative ? -value : value;
}
}  // namespace

double ParseNumber(std::string_view text) {
    return ParseNumberIn<false>(text.data(), text.data() + text.size());
}

double ParseNumberWithSlack(std::string_view text) {
    return ParseNumberIn<true>(text.data(), text.data() + text.size());
}

}  // namespace halyard

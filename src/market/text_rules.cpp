// ReadLine and ParseNumber over a file read in blocks.
#include "market/text_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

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
    struct stat info {};
    if (block.empty() || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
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
    // In stretches of 64 bytes, the LF first and then a CR before it: a
    // block of lines that end in CR alone is not searched to its end for
    // the LF of every line.
    constexpr std::size_t kStretch = 64;
    for (std::size_t at = 0; at < bytes.size(); at += kStretch) {
        const std::string_view part = bytes.substr(at, kStretch);
        const auto* lf = static_cast<const char*>(std::memchr(part.data(), '\n', part.size()));
        const std::size_t n = lf ? static_cast<std::size_t>(lf - part.data()) : part.size();
        const auto* cr = static_cast<const char*>(std::memchr(part.data(), '\r', n));
        if (cr) return at + static_cast<std::size_t>(cr - part.data());
        if (lf) return at + n;
    }
    return bytes.size();
}

LineStatus ReadLineUpTo(FileReader& file, std::string& text, std::size_t max_length, bool& cut) {
    text.clear();
    cut = false;
    std::string_view block = file.Buffered();
    if (block.empty()) return LineStatus::EndOfFile;
    // A block at a time rather than a byte at a time: the line's bytes up
    // to the first CR or LF are appended at once.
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
// 10^-k as the nearest double for place k. Dividing by 10 place after
// place would drift by an ulp from the 23rd place on, which shows on a text
// such as 0. followed by 22 zeros and a 1. From 10^-324 on it is 0.
double TenToMinus(std::size_t k) {
    static const std::array<double, 324> kPowers = [] {
        std::array<double, 324> powers{};
        for (std::size_t p = 0; p < powers.size(); ++p) {
            const std::string text = "1e-" + std::to_string(p);
            std::from_chars(text.data(), text.data() + text.size(), powers[p]);
        }
        return powers;
    }();
    return k < kPowers.size() ? kPowers[k] : 0.0;
}
}  // namespace

double ParseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    const auto digit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    // A long run of digits overflows to infinity, which IEEE 754 arithmetic
    // defines; later users narrow and saturate it.
    double value = 0;
    for (; digit(); ++i) value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (std::size_t k = 1; digit(); ++k, ++i) value += (text[i] - '0') * TenToMinus(k);
    }
    return negative ? -value : value;
}

}  // namespace halyard

// The two text rules of every reader: ReadLine cuts a file into lines and
// ParseNumber reads the number at the start of a text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// Every text read from a file holds at most this many characters.
constexpr std::size_t kMaxTextLength = 255;

enum class LineStatus { Line, EndOfFile };

// A file opened for reading only, read in blocks of a set size. Other
// programs may go on writing it meanwhile. Closed when the reader goes.
class FileReader {
  public:
    static constexpr std::size_t kDefaultBlockSize = 4096;

    // Opens an existing regular file; std::nullopt when it cannot be opened
    // (absent, no access, or not a regular file such as a directory or FIFO).
    static std::optional<FileReader> Open(const std::string& path,
                                          std::size_t block_size = kDefaultBlockSize);
    // The same, reading into `block` (which must outlive the reader)
    // instead of a block of its own: files read one after another can
    // share one block and need no allocation each. A read that gives less
    // than a block and brings the bytes read to the size the file had when
    // opened is taken as the end, without a last read that would give 0.
    static std::optional<FileReader> Open(const std::string& path, std::span<char> block);
    // Reads from bytes held in memory, as if they were a file.
    static FileReader FromBytes(std::string_view bytes, std::size_t block_size = kDefaultBlockSize);

    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&&) = delete;
    FileReader(const FileReader&) = delete;
    ~FileReader();

    // The next byte, or -1 at the end of the file; a read error counts as
    // the end.
    int NextByte() {
        if (pos_ == end_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }
    // The next byte without consuming it, or -1 at the end.
    int PeekByte() {
        if (pos_ == end_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    // The bytes read and not yet consumed (reading the next block when
    // none are left); empty at the end. Consume(n) takes n of them, at most
    // as many as Buffered() gave.
    std::string_view Buffered() {
        if (pos_ == end_ && !Fill()) return {};
        return std::string_view(buffer_ + pos_, end_ - pos_);
    }
    void Consume(std::size_t n) { pos_ += n; }

  private:
    FileReader(int fd, std::size_t block_size);
    FileReader(int fd, std::span<char> block, std::uint64_t size_at_open);
    bool Fill();

    int fd_ = -1;
    // Left uninitialised: only the bytes read into it are ever looked at,
    // and a reader is opened for every file read.
    std::unique_ptr<char[]> own_block_;
    char* buffer_ = nullptr;  // own_block_, or the block given to Open
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string_view memory_;  // the rest of the bytes when reading from memory
    bool at_end_ = false;
    // For a reader opened with a block of the caller's: the file's size at
    // the open, and the bytes read from it so far.
    bool sized_ = false;
    std::uint64_t size_at_open_ = 0;
    std::uint64_t bytes_read_ = 0;
};

// Where the first CR or LF of `bytes` is; its size when it has none. Every
// line reader and the quote reader cut their lines with it.
std::size_t LineEndIn(std::string_view bytes);

// Reads one line: CR LF, CR or LF ends it, and so does the end of the file.
// Line when at least one byte was consumed, EndOfFile (with "") when none
// was left. Only the first 255 characters are kept; the rest of a longer
// line is read past and dropped.
LineStatus ReadLine(FileReader& file, std::string& text);

// ReadLine for the first line of a file: a UTF-8 byte-order mark (EF BB
// BF, what spreadsheet programs write when saving "CSV UTF-8") that opens
// it is skipped, so that it does not become part of the first date. The
// same three bytes anywhere else are kept as they are.
// With `had_mark`, also whether there was one.
LineStatus ReadFirstLineSkippingMark(FileReader& file, std::string& text, bool* had_mark = nullptr);

// ReadLineView's way for a line that does not end inside the block read:
// the line is copied into `spill` by ReadLineUpTo.
LineStatus ReadLineViewPastBlock(FileReader& file, std::string& spill, std::size_t max_length,
                                 std::string_view& line);

// ReadLineUpTo without the copy where it can: `line` is what ReadLineUpTo
// would put in `text`, seen where it lies in the block read when the line
// ends inside that block, and copied into `spill` otherwise (a line that
// runs past the block, or a CR at its very end, whose LF may open the
// next block). `line` lasts until the next read from `file`. Inline, so
// that a reader's loop over lines makes no call for most of them.
inline LineStatus ReadLineView(FileReader& file, std::string& spill, std::size_t max_length,
                               std::string_view& line) {
    const std::string_view block = file.Buffered();
    const std::size_t n = LineEndIn(block);
    // The line's end is in the block, and so is the LF after a CR: only a
    // CR that is the block's last byte needs the next block.
    if (n + 1 < block.size() || (n + 1 == block.size() && block[n] == '\n')) {
        line = std::string_view(block.data(), std::min(n, max_length));
        const bool crlf = block[n] == '\r' && block[n + 1] == '\n';
        file.Consume(crlf ? n + 2 : n + 1);
        return LineStatus::Line;
    }
    return ReadLineViewPastBlock(file, spill, max_length, line);
}

// ReadFirstLineSkippingMark without the copy where it can, as ReadLineView.
LineStatus ReadFirstLineViewSkippingMark(FileReader& file, std::string& spill,
                                         std::string_view& line, bool* had_mark = nullptr);

// ReadLine with another length limit, for the project's other line-based
// files; `cut` tells whether the line was longer than `max_length`.
LineStatus ReadLineUpTo(FileReader& file, std::string& text, std::size_t max_length, bool& cut);

// Spaces and tabs, an optional minus sign, digits, an optional point and
// fraction digits, in 64-bit arithmetic digit by digit; anything else ends
// the number. A text without a number gives 0; "-" alone gives -0.
double ParseNumber(std::string_view text);

}  // namespace halyard

// Where a pair's minute bars are kept: every file of the bars folder named
// after the pair (EURUSD.csv, EURUSD_2026_03.csv, EURUSD-2026-03.txt), the
// same in a folder named after the pair, and the bar files inside zip
// archives so named, which are read from memory, never unpacked.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::common {

struct BarSource {
    std::string path;         // the file, or the zip archive holding the entry
    std::string entry;        // the archive's entry, or "" for a plain file
    std::int64_t index = -1;  // the entry's place in the archive
    // "path", or "path:entry" for an archive's entry, as messages name it.
    std::string Name() const;
};

// Whether a file name is one of `symbol`'s: the symbol (upper or lower
// case), then the end of the stem, '_', '-' or '.', and the extension
// .csv, .txt or (with `archives`) .zip. Copies ending in '~' and hidden
// files are not.
bool IsBarFileName(std::string_view name, std::string_view symbol, bool archives);

// Every bar source of `symbol` under `folder`, in the order of their names
// (an archive's entries in the archive's order). An InputError when there
// is none, when one is not a plain file (a FIFO, a folder, a device) or an
// archive cannot be read.
std::vector<BarSource> FindBarSources(const std::string& folder, std::string_view symbol);

// The bytes of one source, read in blocks. A plain file is read with
// read(); an archive's entry is inflated block by block, whatever size it
// declares. Mistakes are InputErrors naming the source.
class BarBytes {
  public:
    explicit BarBytes(const BarSource& source);
    ~BarBytes();
    BarBytes(const BarBytes&) = delete;
    BarBytes& operator=(const BarBytes&) = delete;

    // Up to `most` bytes into `into`; 0 at the end.
    std::size_t Read(char* into, std::size_t most);

  private:
    struct Archive;
    std::string name_;
    int fd_ = -1;
    std::unique_ptr<Archive> archive_;
};

}  // namespace halyard::common

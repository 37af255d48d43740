// A feed folder as the monitor would read it at start-up: the lines of the
// 14 history files with the series the monitor makes of them, and the
// first line of the 14 quote files with the price read from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/market_state.h"
#include "market/pairs.h"

namespace halyard::check {

// What holds a file's name when the monitor's reader cannot open it.
enum class Placeholder {
    None,        // a file that may be read
    Missing,     // nothing has the name
    Unreadable,  // a file the user may not read
    Fifo,
    Folder,
    Device,
    Socket,
};

struct HistoryFile {
    bool opened = false;
    Placeholder in_place = Placeholder::Missing;  // None when opened
    std::string why_unreadable;                   // the system's words, for Unreadable
    std::vector<std::string> lines;  // the lines that count (at most 499), as ReadLine gives them
    bool more_lines = false;         // the file goes on past them
    HistorySeries series{};          // what ReadHistory makes of those lines
    bool byte_order_mark = false;    // the file starts with one, which the reader skips
    bool txt_beside = false;         // SYMBOL.txt is there as well, and is not read
    // Read to its end (it has no more lines than the monitor reads), the
    // file's last byte is no line end: its last line may be cut short.
    bool no_line_end = false;
    bool only_nul = false;  // every byte of it is NUL, as a crash or a full disk leaves a file
};

struct QuoteFile {
    bool opened = false;
    // Not None for a FIFO, a folder or a device, which the tick's reader
    // opens and reads as it reads a file.
    Placeholder in_place = Placeholder::Missing;
    std::string why_unreadable;
    std::string first_line;             // as ReadLine gives it
    double value = 0;                   // ParseNumber of it, as the monitor reads the file
    bool byte_order_mark = false;       // the file starts with one, which the reader skips
    bool txt_beside = false;            // SYMBOL_RT.txt is there as well, and is not read
    std::optional<std::int64_t> age_s;  // seconds since it was last written
};

struct Folder {
    std::array<HistoryFile, kPairCount> histories;
    std::array<QuoteFile, kPairCount> quotes;
};

// Reads the 28 files of the working directory, each opened read-only,
// read and closed in one go. `now` is the wall-clock time in seconds.
Folder LoadFolder(std::int64_t now);

// What holds `name`: None for a file that may be read, else stat's answer,
// with the system's words when it may not be read.
Placeholder PlaceholderOf(const std::string& name, std::string* why_unreadable);

// SYMBOL.txt for SYMBOL.csv: the name a feeder may have written instead.
std::string TxtName(const std::string& csv_name);

}  // namespace halyard::check

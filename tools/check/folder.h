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

struct HistoryFile {
    bool opened = false;
    std::vector<std::string> lines;  // the lines that count (at most 499), as ReadLine gives them
    bool more_lines = false;         // the file goes on past them
    HistorySeries series{};          // what ReadHistory makes of those lines
    bool byte_order_mark = false;    // the file starts with one, which the reader keeps
    bool txt_beside = false;         // SYMBOL.txt is there as well, and is not read
};

struct QuoteFile {
    bool opened = false;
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

// SYMBOL.txt for SYMBOL.csv: the name a feeder may have written instead.
std::string TxtName(const std::string& csv_name);

}  // namespace halyard::check

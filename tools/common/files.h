// The feeder's file steps: paths in the fed folder, atomic replacement
// through the core's writer, and the two ways a run can fail.
#pragma once

#include <string>
#include <string_view>

namespace halyard::common {

// A file could not be written or read: exit code 1.
struct Failure {
    std::string message;
};

// The input holds something the feeder cannot use: exit code 2. The
// message names the file and, where there is one, the line.
struct InputError {
    std::string message;
};

std::string PathIn(const std::string& dir, std::string_view name);

bool Exists(const std::string& path);

// Replaces dir/name with bytes (temporary file beside it, then rename), or
// throws a Failure naming the file.
void ReplaceFile(const std::string& dir, std::string_view name, std::string_view bytes);

// A quote file's whole text: the price and CR LF.
void WriteQuoteFile(const std::string& dir, int pair, std::string_view price);

}  // namespace halyard::common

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

// What stands at `path` when it is not a plain file ("a FIFO", "a folder",
// "a device", "a socket"), or "" for a plain file or nothing at all: the
// readers name it rather than wait on it or fail to read it.
std::string NotAFileKind(const std::string& path);

// "PATH: is a FIFO, not WHAT" when `path` is not a plain file, or else
// "PATH: cannot be opened for reading".
std::string CannotOpenText(const std::string& path, const std::string& what);

// Replaces dir/name with bytes (temporary file beside it, then rename), or
// throws a Failure naming the file.
void ReplaceFile(const std::string& dir, std::string_view name, std::string_view bytes);

// A quote file's whole text: the price and CR LF.
void WriteQuoteFile(const std::string& dir, int pair, std::string_view price);

}  // namespace halyard::common

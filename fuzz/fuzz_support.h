// What the fuzz targets share: second, deliberately plain readers of lines
// and numbers to hold the real ones against, the splitting of one input into
// the 14 files of the pairs, and a scratch working directory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::fuzz {

// The lines of a whole buffer: CR LF, CR or LF ends a line, and so does the
// end of the bytes; every line cut to its first 255 characters. The views
// point into `bytes`. At most `limit` lines: the rest is not looked at.
std::vector<std::string_view> ReferenceLines(std::string_view bytes, std::size_t limit = SIZE_MAX);
// The same into `lines`, whose room is kept from one input to the next.
void ReferenceLines(std::string_view bytes, std::size_t limit,
                    std::vector<std::string_view>& lines);
// The lines the same way but uncut, for the tools' files, whose readers
// take longer lines or refuse them.
std::vector<std::string_view> UncutLines(std::string_view bytes);

// A number read character by character: spaces and tabs, an optional minus,
// value = value x 10 + digit, then the k-th fraction digit adds digit x
// 10^-k, with 10^-k the double nearest to it. All in 64-bit arithmetic.
double ReferenceNumber(std::string_view text);

// The same 64 bits (so 0 and -0 differ).
inline bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// A part of the input that stands for a file that is not there, and one
// that stands for a directory of the file's name.
inline constexpr std::string_view kMissingPart = "@missing";
inline constexpr std::string_view kDirectoryPart = "@dir";
// Parts are separated by this line.
inline constexpr std::string_view kPartSeparator = "\n@@\n";

// Cuts the input into `count` parts at the separators; missing parts are
// empty, and the last part keeps any further separators.
std::vector<std::string_view> SplitParts(std::string_view input, int count);
// The same into `parts`, whose room is kept from one input to the next.
void SplitParts(std::string_view input, int count, std::vector<std::string_view>& parts);

// A part that begins with a line "@xN" (N from 1 to 999) stands for the
// rest of the part written N times, but no more once 8 KiB are written
// (499 lines of 16 characters): so a short input can hold files of 499
// lines and more, and the fuzzer need not carry (and mutate) 100 KB inputs
// to reach the end of a history file. Any other part stands for itself.
// The expansion is kept in `storage`.
inline constexpr std::size_t kMostExpanded = 8192;
std::string_view ExpandPart(std::string_view part, std::string& storage);

// Makes a fresh temporary directory the working directory, once per
// process; it is removed at exit. Called from LLVMFuzzerInitialize with
// libFuzzer's arguments, whose paths (inputs, corpus directories, the
// artifact prefix) it makes absolute first, so that they still name what
// they named; crashing inputs land in the directory the run started in
// unless -artifact_prefix says otherwise.
void EnterScratchDirectory(int* argc, char*** argv);

// Puts one part in place under `name`: nothing for kMissingPart, a
// directory for kDirectoryPart, else a regular file with the part's bytes
// (left as it is when it already holds them: the readers never write).
void PlaceFile(const std::string& name, std::string_view part);

// Whether `text` is one JSON value (RFC 8259) and nothing else but white
// space; strings must be valid UTF-8.
bool IsJson(std::string_view text);

// Prints the finding and aborts, which libFuzzer records as a crash.
[[noreturn]] void Fail(const std::string& what);

}  // namespace halyard::fuzz

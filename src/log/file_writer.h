// Replacing a file as a whole: the bytes go to a temporary file beside it,
// which is renamed over the target only when every write, the flush to
// disk and the close succeeded. A failure leaves the target as it was and
// removes the temporary file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace halyard {

// Whether the bytes are flushed to disk before the rename: a saved log is,
// a quote file that is rewritten every second need not be.
enum class FileSync { ToDisk, None };

// Replaces the file at path with bytes; false (with errno set) when any
// step failed, and the target is then as it was. A file already there that
// the caller may not write is refused, not replaced; one that is replaced
// keeps its permission bits (not its owner: the new file is the caller's).
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         FileSync sync = FileSync::ToDisk);

// Test seam: when set, called before each write of a block with the number
// of bytes already written; returning false makes that write fail as a
// full disk would. Pass nullptr to go back to plain writes.
void SetWriteFaultForTest(std::function<bool(std::size_t written)> allow_write);

}  // namespace halyard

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

// Saves a file the user names (a saved log). A symbolic link is followed
// to the file it names, which is replaced while the link stays; a name that
// ends at a directory or another kind of file is refused. The file is
// replaced as WriteFileAtomically does, flushed to disk; only when its
// folder refuses a new file (the user may not write there) is a file there
// that the user may write emptied and written in place, so that a failure
// part of the way then leaves it part written. False (errno set) on any
// failure.
bool SaveFile(const std::string& path, std::string_view bytes);

// Test seam: when set, called before each write of a block with the number
// of bytes already written; returning false makes that write fail as a
// full disk would. Pass nullptr to go back to plain writes.
void SetWriteFaultForTest(std::function<bool(std::size_t written)> allow_write);

}  // namespace halyard

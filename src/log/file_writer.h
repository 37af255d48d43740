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

bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Test seam: when set, called before each write of a block with the number
// of bytes already written; returning false makes that write fail as a
// full disk would. Pass nullptr to go back to plain writes.
void SetWriteFaultForTest(std::function<bool(std::size_t written)> allow_write);

}  // namespace halyard

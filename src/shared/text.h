// Text forms shared by the status lines, the ranking labels and the log rows.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

// A number as shown everywhere: a space, then its digits when it is whole
// (12 gives " 12", -12 gives " -12"), else a space and exactly two decimals.
std::string NumberText(std::int32_t value);
std::string NumberText(double value);

}  // namespace halyard

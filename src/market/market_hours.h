// The foreign-exchange market's hours, in New York time worked out from UTC
// in plain arithmetic, with no time-zone database.
#pragma once

#include <cstdint>

namespace halyard {

// New York's offset from UTC at UTC second `utc`, in seconds: -5 h, and
// -4 h from the second Sunday of March 02:00 to the first Sunday of
// November 02:00 local time. A moment before 1970 or after 9999 is taken
// at the nearest end of that range.
int NewYorkOffsetSeconds(std::int64_t utc);

// Whether the foreign-exchange market trades at UTC second `utc`: from
// Sunday 17:00 to Friday 17:00 New York time.
bool ForexMarketOpen(std::int64_t utc);

}  // namespace halyard

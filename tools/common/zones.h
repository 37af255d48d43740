// The zones a time can be written in: UTC, a fixed offset, or New York with
// its clock changes (the monitor's own rule, no time-zone database). The
// study's times and the minute bars' stamps are read through them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halyard::common {

struct Zone {
    enum class Kind { Fixed, NewYork };
    Kind kind = Kind::Fixed;
    std::int32_t offset_seconds = 0;  // with Fixed: local time minus UTC
};

constexpr Zone kUtc{Zone::Kind::Fixed, 0};
constexpr Zone kEst{Zone::Kind::Fixed, -5 * 3600};
constexpr Zone kNewYork{Zone::Kind::NewYork, 0};

// "UTC", "EST", "America/New_York" or a fixed offset "+HH:MM"/"-HH:MM"
// (at most 14 hours); std::nullopt for anything else.
std::optional<Zone> ParseZone(std::string_view text);

// "UTC", "EST" (-05:00), "New York" or "+02:00", as the output names it.
std::string ZoneName(const Zone& zone);

// The UTC second of a New York wall-clock time (seconds since 1970 as if
// the wall clock were UTC). In the hour the clocks go back, the first of
// the two moments; in the hour they skip, std::nullopt.
std::optional<std::int64_t> NewYorkToUtc(std::int64_t local_seconds);

// The UTC second of a wall-clock time in `zone`, as NewYorkToUtc for New York.
std::optional<std::int64_t> ZoneToUtc(const Zone& zone, std::int64_t local_seconds);

// The offset ending a time argument: "Z" (UTC) or "+HH:MM"/"-HH:MM". Cuts it
// off `text` and gives its zone; New York when there is none.
std::optional<Zone> CutZoneSuffix(std::string_view& text);

}  // namespace halyard::common

// Zones: fixed offsets and New York's clock changes.
#include "common/zones.h"

#include <cstdio>

#include "market/market_hours.h"

namespace halyard::common {

namespace {

constexpr std::int32_t kMostOffset = 14 * 3600;

// "+HH:MM" or "-HH:MM" as seconds; std::nullopt unless exactly that.
std::optional<std::int32_t> ParseOffset(std::string_view text) {
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') {
        return std::nullopt;
    }
    for (const std::size_t i : {1, 2, 4, 5}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const int hours = (text[1] - '0') * 10 + (text[2] - '0');
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    if (minutes > 59) return std::nullopt;
    const std::int32_t seconds = (hours * 60 + minutes) * 60;
    if (seconds > kMostOffset) return std::nullopt;
    return text[0] == '-' ? -seconds : seconds;
}

}  // namespace

std::optional<Zone> ParseZone(std::string_view text) {
    if (text == "UTC") return kUtc;
    if (text == "EST") return kEst;
    if (text == "America/New_York") return kNewYork;
    if (const std::optional<std::int32_t> offset = ParseOffset(text)) {
        return Zone{Zone::Kind::Fixed, *offset};
    }
    return std::nullopt;
}

std::string ZoneName(const Zone& zone) {
    if (zone.kind == Zone::Kind::NewYork) return "New York";
    if (zone.offset_seconds == 0) return "UTC";
    if (zone.offset_seconds == kEst.offset_seconds) return "EST (-05:00)";
    const std::int32_t magnitude =
        zone.offset_seconds < 0 ? -zone.offset_seconds : zone.offset_seconds;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", zone.offset_seconds < 0 ? '-' : '+',
                  magnitude / 3600, magnitude / 60 % 60);
    return text;
}

std::optional<std::int64_t> NewYorkToUtc(std::int64_t local_seconds) {
    // New York is at -4 h or -5 h: the wall-clock time is a real one under
    // each offset whose moment has that offset. Daylight time's moment is
    // the earlier, so it is the first of two.
    for (const int hours : {4, 5}) {
        const std::int64_t utc = local_seconds + std::int64_t{hours} * 3600;
        if (NewYorkOffsetSeconds(utc) == -hours * 3600) return utc;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ZoneToUtc(const Zone& zone, std::int64_t local_seconds) {
    if (zone.kind == Zone::Kind::NewYork) return NewYorkToUtc(local_seconds);
    return local_seconds - zone.offset_seconds;
}

std::optional<Zone> CutZoneSuffix(std::string_view& text) {
    if (!text.empty() && text.back() == 'Z') {
        text.remove_suffix(1);
        return kUtc;
    }
    if (text.size() > 6) {
        const std::string_view tail = text.substr(text.size() - 6);
        if ((tail[0] == '+' || tail[0] == '-') && tail[3] == ':') {
            const std::optional<std::int32_t> offset = ParseOffset(tail);
            if (!offset) return std::nullopt;
            text.remove_suffix(6);
            return Zone{Zone::Kind::Fixed, *offset};
        }
    }
    return kNewYork;
}

}  // namespace halyard::common

// The demo's history: a walk run back in time, written as history files.
#include "feeder/demo_history.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/files.h"
#include "common/history.h"
#include "market/file_names.h"

namespace halyard::feeder {

using namespace common;  // the feeder is built on the tools' shared pieces

Walk WriteDemoHistory(const Options& options, Random& random) {
    // The walk runs from the latest day back in time, so the latest closes
    // sit near the usual levels whatever the number of days.
    Walk walk = StartWalk(kStartValue, kHistoryLow, kHistoryHigh);
    Step(walk, random, kLatestOffsetScale, 0.0);
    const Walk latest = walk;

    const std::size_t days = static_cast<std::size_t>(options.days);
    std::vector<std::int64_t> dates(days);  // record 0: the latest trading day
    std::vector<std::array<std::int64_t, kPairCount>> closes(days);
    std::int64_t date = PreviousTradingDay(Today());
    for (std::size_t k = 0; k < days; ++k) {
        dates[k] = date;
        date = PreviousTradingDay(date);
        for (int p = 0; p < kPairCount; ++p) closes[k][p] = PricePoints(walk, p);
        Step(walk, random, 1.0, kDailyPull);
    }
    for (int p = 0; p < kPairCount; ++p) {
        if (!options.force_history && Exists(PathIn(options.dir, HistoryFileName(p)))) continue;
        std::string text;
        text.reserve(days * 20);
        for (std::size_t k = 0; k < days; ++k) {
            text += HistoryDateText(dates[k]);
            text += ',';
            text += PriceText(closes[k][p], DecimalsOf(p));
            text += "\r\n";
        }
        ReplaceFile(options.dir, HistoryFileName(p), text);
    }
    return latest;
}

}  // namespace halyard::feeder

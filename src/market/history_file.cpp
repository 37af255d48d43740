// The history file rules that need no window: reading one file into a
// series, CommonDepth over the 14 series, and the text of a missing file.
#include "market/history.h"

#include "market/file_names.h"
#include "shared/numbers.h"

namespace halyard {

void ReadHistory(FileReader& file, HistorySeries& series) {
    std::string line;
    for (int n = 0; n < kHistoryLinesRead && ReadLine(file, line) == LineStatus::Line; ++n) {
        DailyClose& record = series[n];
        record.date.assign(line, 0, kHistoryDateWidth);
        const std::string_view rest = line.size() > kHistoryCloseColumn
                                          ? std::string_view(line).substr(kHistoryCloseColumn)
                                          : "";
        record.close = NarrowToFloat(ParseNumber(rest));
    }
}

std::int32_t ComputeCommonDepth(const std::array<HistorySeries, kPairCount>& histories) {
    std::int32_t k = 0;
    for (; k < kHistoryLinesRead; ++k) {
        bool all_present = true;
        for (const HistorySeries& series : histories) {
            if (series[k].close == 0.0f) {  // -0 counts as zero too
                all_present = false;
                break;
            }
        }
        if (!all_present) break;
    }
    return k - 1;
}

std::string HistoryOpenErrorText(int pair) {
    return HistoryFileName(pair) + " history file could not be opened.";
}

}  // namespace halyard

// The history file rules that need no window: reading one file into a
// series, CommonDepth over the 14 series, and the text of a missing file.
#include "market/history.h"

#include <algorithm>

#include "market/file_names.h"
#include "shared/numbers.h"

namespace halyard {

void ReadHistory(FileReader& file, HistorySeries& series) {
    std::string spill;  // a line that runs past the block read
    std::string_view line;
    for (int n = 0; n < kHistoryLinesRead; ++n) {
        const LineStatus status = n == 0 ? ReadFirstLineViewSkippingMark(file, spill, line)
                                         : ReadLineView(file, spill, kMaxTextLength, line);
        if (status != LineStatus::Line) break;
        DailyClose& record = series[n];
        record.date.clear();
        record.date.append(line.data(), std::min(line.size(), kHistoryDateWidth));
        const std::string_view rest = line.size() > kHistoryCloseColumn
                                          ? line.substr(kHistoryCloseColumn)
                                          : std::string_view();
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

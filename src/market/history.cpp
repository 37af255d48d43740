// Reading the 14 history files at start-up and working out CommonDepth.
#include "market/history.h"

#include "display/display.h"
#include "market/file_names.h"
#include "market/quotes.h"
#include "shared/numbers.h"
#include "shared/shell_state.h"

namespace halyard {

namespace {
constexpr std::size_t kDateWidth = 10;
constexpr std::size_t kCloseColumn = 11;  // the close starts at the 12th character
}  // namespace

void ReadHistory(FileReader& file, HistorySeries& series) {
    std::string line;
    for (int n = 0; n < kHistoryLinesRead && ReadLine(file, line) == LineStatus::Line; ++n) {
        DailyClose& record = series[n];
        record.date = line.substr(0, kDateWidth);
        const std::string_view rest =
            line.size() > kCloseColumn ? std::string_view(line).substr(kCloseColumn) : "";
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

void LoadMarketData() {
    for (const PairSlot& pair : PairTable) {
        std::optional<FileReader> file = FileReader::Open(HistoryFileName(pair.index));
        if (!file) {
            ShowMessage(HistoryOpenErrorText(pair.index), "File opening error",
                        MessageKind::ErrorOk);
            Shell.RunningFlag = 0;
            continue;
        }
        ReadHistory(*file, Market.histories[pair.index]);
    }  // each file is closed as its reader goes out of scope

    for (const PairSlot& pair : PairTable) {
        std::optional<double> value = ReadQuoteFile(pair.index);
        if (value) Market.quotes[pair.index] = NarrowToFloat(*value);
    }

    Market.CommonDepth = ComputeCommonDepth(Market.histories);
}

}  // namespace halyard

// LoadMarketData: the start-up reading of the history and quote files,
// which reports a missing history file in the window.
#include "market/history.h"

#include <array>

#include "display/display.h"
#include "market/file_names.h"
#include "market/quote_file.h"
#include "shared/numbers.h"
#include "shared/shell_state.h"

namespace halyard {

void LoadMarketData() {
    // One block for the 14 files, read one after another: only the bytes
    // read into it are ever looked at.
    std::array<char, FileReader::kDefaultBlockSize> block;
    for (const PairSlot& pair : PairTable) {
        std::optional<FileReader> file = FileReader::Open(HistoryFileName(pair.index), block);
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

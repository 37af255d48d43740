// LoadMarketData over 14 arbitrary history files (the input cut into 14
// parts; a part may also stand for a missing file or a directory, or for
// its text repeated, as in "@x600"). Each record must be what the plain
// line and number readers make of its line, and CommonDepth must agree
// with the closes.
#include <array>
#include <cstdint>
#include <string>

#include "display_stub.h"
#include "fuzz_support.h"
#include "market/file_names.h"
#include "market/history.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "shared/numbers.h"
#include "shared/shell_state.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::EnterScratchDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts = fuzz::SplitParts(input, kPairCount);
    static std::array<std::string, kPairCount> expanded;
    for (const PairSlot& pair : PairTable) {
        parts[pair.index] = fuzz::ExpandPart(parts[pair.index], expanded[pair.index]);
        fuzz::PlaceFile(HistoryFileName(pair.index), parts[pair.index]);
    }

    // LoadMarketData writes the records of the lines it reads, the quotes
    // and CommonDepth. A full ResetMarketState clears all 7000 records and
    // took a fifth of the time of each input, so after the first input only
    // the records the previous one filled are cleared; the check below
    // still sees every record.
    static bool first = true;
    static std::array<std::size_t, kPairCount> filled{};
    if (first) {
        ResetMarketState();
        first = false;
    } else {
        for (const PairSlot& pair : PairTable) {
            HistorySeries& series = Market.histories[pair.index];
            for (std::size_t k = 0; k < filled[pair.index]; ++k) series[k] = DailyClose{};
        }
        Market.quotes.fill(0.0f);
        Market.CommonDepth = 0;
        Market.ReferenceIndex = 0;
    }
    ResetShellState();
    fuzz::ResetDisplayStub();
    LoadMarketData();

    // One box per file that cannot be opened, in PairTable order.
    std::size_t boxes = 0;
    for (const PairSlot& pair : PairTable) {
        const std::string_view part = parts[pair.index];
        const bool opened = part != fuzz::kMissingPart && part != fuzz::kDirectoryPart;
        const HistorySeries& series = Market.histories[pair.index];
        static std::vector<std::string_view> lines;
        lines.clear();
        if (opened) {
            fuzz::ReferenceLines(part, kHistoryLinesRead, lines);
            filled[pair.index] = lines.size();
        } else {
            filled[pair.index] = 0;
            const auto& seen = fuzz::StubMessages();
            if (boxes >= seen.size() || seen[boxes].text != HistoryOpenErrorText(pair.index) ||
                seen[boxes].caption != "File opening error") {
                fuzz::Fail("no box for " + std::string(pair.symbol));
            }
            ++boxes;
        }
        for (std::size_t k = 0; k < series.size(); ++k) {
            const DailyClose& record = series[k];
            if (k >= lines.size() || k >= static_cast<std::size_t>(kHistoryLinesRead)) {
                if (!record.date.empty() || !fuzz::SameBits(record.close, 0.0f)) {
                    fuzz::Fail("record " + std::to_string(k) + " filled past the lines read");
                }
                continue;
            }
            const std::string_view line = lines[k];
            const float close =
                NarrowToFloat(fuzz::ReferenceNumber(line.size() > 11 ? line.substr(11) : ""));
            if (record.date != line.substr(0, 10) || !fuzz::SameBits(record.close, close)) {
                fuzz::Fail(std::string(pair.symbol) + " record " + std::to_string(k) + " differs");
            }
        }
    }
    if (boxes != fuzz::StubMessages().size()) fuzz::Fail("a box too many");
    if ((Shell.RunningFlag == 0) != (boxes > 0))
        fuzz::Fail("RunningFlag does not follow the boxes");

    const std::int32_t depth = Market.CommonDepth;
    if (depth < -1 || depth > 498) fuzz::Fail("CommonDepth " + std::to_string(depth));
    bool ends_at_zero = depth == 498;
    for (const HistorySeries& series : Market.histories) {
        for (std::int32_t k = 0; k <= depth; ++k) {
            if (series[k].close == 0) fuzz::Fail("a zero close inside CommonDepth");
        }
        if (depth < 498 && series[depth + 1].close == 0) ends_at_zero = true;
    }
    if (!ends_at_zero) fuzz::Fail("CommonDepth stops short of the common closes");
    return 0;
}

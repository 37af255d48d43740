// The floor of halyard-study day: the recording read with the feeder's
// reader and 86,400 ticks of the headless core on those quotes, nothing
// else (no start-up files, no labels read back, no output written).
//
//   halyard_study_floor HISTORY_DIR RECORDING
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "analysis/ranking.h"
#include "app/core_start.h"
#include "app/tick.h"
#include "common/recording.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "headless/display_headless.h"
#include "market/market_state.h"
#include "market/text_rules.h"
#include "shared/calendar.h"
#include "shared/numbers.h"

using namespace halyard;

int main(int argc, char** argv) {
    if (argc != 3 || ::chdir(argv[1]) != 0) return 2;
    struct Quote {
        std::int64_t second;
        int pair;
        float price;
    };
    std::vector<Quote> quotes;
    common::RecordingReader reader(argv[2]);
    common::RecordedQuote quote;
    while (reader.Next(quote)) {
        quotes.push_back(
            {FloorDiv(quote.ms, 1000), quote.pair, NarrowToFloat(ParseNumber(quote.price))});
    }
    if (quotes.empty()) return 2;
    ResetRecords();
    headless::BuildHeadlessWindow();
    LoadAndOfferDays();
    headless::SelectListEntry(ReferenceDayList, 0);
    DispatchEvent(EventKind::ControlEvent, ReferenceDayList, kSelectionChanged);
    std::size_t next = 0;
    for (std::int64_t s = quotes.front().second; s <= quotes.back().second; ++s) {
        for (; next < quotes.size() && quotes[next].second <= s; ++next) {
            Market.quotes[quotes[next].pair] = quotes[next].price;
        }
        RunTickAfterRefresh();
    }
    std::printf("%d\n", Biases.BasketBias);
    return 0;
}

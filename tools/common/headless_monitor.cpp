// Driving the core on the headless window.
#include "common/headless_monitor.h"

#include <cstdint>
#include <ctime>

#include "app/core_start.h"
#include "common/files.h"
#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "headless/display_headless.h"
#include "market/history.h"
#include "market/market_state.h"
#include "market/text_rules.h"
#include "shared/clock.h"
#include "shared/numbers.h"
#include "shared/shell_state.h"

namespace halyard::common {

// Fixes the core's clock at one UTC second. The zone lookup is done only when the minute differs
// from the last call's, so calls that step through seconds reuse one static reading.
void SetClockTo(std::int64_t utc_second) {
    // The local reading is worked out once a minute: a zone's offset only
    // ever changes on a whole minute, so within it the seconds just count.
    static std::int64_t minute_start = INT64_MIN;
    static ClockReading minute_reading;
    // Rounds down to the whole minute, also before 1970, where C++'s % gives a negative remainder:
    // 125 gives 120, and -1 gives -60, not 0.
    const std::int64_t minute = utc_second - (utc_second % 60 + 60) % 60;
    if (minute != minute_start) {
        const std::time_t moment = static_cast<std::time_t>(minute);
        std::tm local{};
        localtime_r(&moment, &local);
        minute_reading = ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                      local.tm_hour,        local.tm_min,     local.tm_sec};
        minute_start = minute;
    }
    ClockReading reading = minute_reading;
    // The part added is 0 to 59, so the seconds need no carry into the minute.
    reading.second += static_cast<int>(utc_second - minute);
    // The core's clock reading, fixed to the recorded moment.
    SetTestClock(reading, utc_second);
}

// `folder` serves only the error messages; nothing here changes to it or passes it to the core.
void StartHeadlessMonitor(const std::string& folder) {
    ResetRecords();
    headless::BuildHeadlessWindow();
    LoadAndOfferDays();
    // A RunningFlag of 0 after loading is taken as a failed start. The cause is then found by
    // comparing the window's messages with the text the core makes for each pair, so the first
    // pair in PairTable order with such a message is the one named.
    if (Shell.RunningFlag == 0) {
        for (const PairSlot& pair : PairTable) {
            for (const headless::Message& message : headless::Messages()) {
                if (message.text == HistoryOpenErrorText(pair.index)) {
                    std::string path = folder;
                    path += '/';
                    path += pair.symbol;
                    path += ".csv";
                    const std::string kind = NotAFileKind(path);
                    if (kind.empty()) {
                        path += ": the history file cannot be opened";
                    } else {
                        path += ": is ";
                        path += kind;
                        path += ", not a history file";
                    }
                    throw InputError{path};
                }
            }
        }
        // Reached when no message matches a pair's open error, so only the folder can be named.
        throw InputError{folder + ": the history files cannot be read"};
    }
}

void StartHeadlessMonitorOn(const std::array<std::string_view, kPairCount>& history_texts,
                            const Quotes& quotes) {
    ResetRecords();
    headless::BuildHeadlessWindow();
    SetCheckState(RealTimeModeBox, Shell.RealTimeState);
    // Texts and histories are both indexed by pair.index, not by the position in PairTable.
    for (const PairSlot& pair : PairTable) {
        FileReader bytes = FileReader::FromBytes(history_texts[pair.index]);
        ReadHistory(bytes, Market.histories[pair.index]);
    }
    Market.quotes = quotes;
    // Worked out from the histories, so it has to follow the loop that fills them.
    Market.CommonDepth = ComputeCommonDepth(Market.histories);
    OfferDays();
}

// Minutes other than 60, 30, 10 and 5 pick the 15-minute item.
void PickLogMinutes(int minutes) {
    const int item = minutes == 60   ? Minutes60Item
                     : minutes == 30 ? Minutes30Item
                     : minutes == 10 ? Minutes10Item
                     : minutes == 5  ? Minutes5Item
                                     : Minutes15Item;
    DispatchEvent(EventKind::MenuPick, item, 0);
}

// An index the list refuses throws before any event is sent. With three entries the message offers
// 0 to 2.
void ChooseDayAndGoLive(std::int32_t index, const std::string& folder) {
    if (!headless::SelectListEntry(ReferenceDayList, index)) {
        const int count = headless::ListEntryCount(ReferenceDayList);
        throw InputError{"--reference " + std::to_string(index) + ": the Reference Day list of " +
                         folder +
                         (count <= 0 ? " is empty (the history files share no day)"
                                     : " has the entries 0 to " + std::to_string(count - 1))};
    }
    DispatchEvent(EventKind::ControlEvent, ReferenceDayList, kSelectionChanged);
    if (headless::ToggleCheckBox(RealTimeModeBox)) {
        DispatchEvent(EventKind::ControlEvent, RealTimeModeBox, kClicked);
    }
}

// The event goes straight to the dispatcher, so the button's enabled state is checked here first.
void ClickButton(int id) {
    if (headless::IsEnabled(id)) DispatchEvent(EventKind::ControlEvent, id, kClicked);
}

// Rebuilds the ranking from the label texts, relying on consecutive control ids for the rows. If
// row 0 shows pair 5's symbol and the value 12, ranking[0] is 5 and moves[5] is 12.
Shown ReadWindow() {
    Shown shown;
    for (int k = 0; k < kPairCount; ++k) {
        const std::string symbol = GetControlText(FirstPairLabel + k);
        int pair = 0;
        for (const PairSlot& slot : PairTable) {
            if (slot.symbol == symbol) pair = slot.index;
        }
        shown.ranking[k] = pair;
        shown.moves[pair] = RoundToInt32(ParseNumber(GetControlText(FirstValueLabel + k)));
    }
    shown.profit = GetControlText(ProfitBox);
    return shown;
}

}  // namespace halyard::common

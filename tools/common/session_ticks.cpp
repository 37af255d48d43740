// The recording is read and checked whole before the first tick; then each
// whole second is a tick through the core's own steps.
#include "common/session_ticks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/tick.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/headless_monitor.h"
#include "common/recording.h"
#include "market/market_state.h"
#include "market/quote_file.h"
#include "shared/numbers.h"

namespace halyard::common {

namespace {

namespace fs = std::filesystem;

// Changes the working folder for the life of the object.
class InFolder {
  public:
    // The old folder is saved before chdir. If chdir fails the constructor throws, the destructor
    // does not run, and the working folder is unchanged.
    explicit InFolder(const std::string& folder) : previous_(fs::current_path()) {
        if (::chdir(folder.c_str()) != 0) {
            throw InputError{"--history '" + folder + "': " + std::strerror(errno)};
        }
    }
    ~InFolder() {
        // The error_code form does not throw on a failed change, which matters when the destructor
        // runs while an InputError is already on its way out.
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    fs::path previous_;
};

int PairOfSymbol(const std::string& symbol) {
    for (const PairSlot& pair : PairTable) {
        if (pair.symbol == symbol) return pair.index;
    }
    return -1;
}

}  // namespace

std::vector<SessionQuote> ReadSession(const std::string& path, std::string* left_out,
                                      bool refused_prices) {
    RecordingReader reader(path, refused_prices);
    std::vector<SessionQuote> quotes;
    RecordedQuote quote;
    while (reader.Next(quote)) {
        // Equal times pass, so several quotes may share a millisecond; only a strictly earlier one
        // is a mistake.
        if (!quotes.empty() && quote.ms < quotes.back().ms) {
            reader.Fail("the time " + UtcTimeText(quote.ms) + " goes back before " +
                        UtcTimeText(quotes.back().ms) + " of the line before");
        }
        quotes.push_back({quote.ms, quote.pair, NarrowToFloat(ParseNumber(quote.price))});
    }
    // Set before the empty check, so the caller has the warning even when the cut line was the
    // only one and Fail throws.
    if (left_out) *left_out = reader.LeftOut();
    if (quotes.empty()) reader.Fail("the recording holds no quotes");
    return quotes;
}

std::int64_t SecondOf(std::int64_t ms) {
    // Plain division rounds toward zero: -1 ms must give second -1, not 0, while 1999 ms gives 1.
    return FloorDiv(ms, 1000);
}

std::string AnchorRowText(const AnchorChange& change) {
    return std::string(change.plus ? "New +anchor: " : "New -anchor: ") +
           std::string(PairTable[change.pair].symbol);
}

int CompareAnchors(const AnchorTracker& before, const AnchorTracker& after,
                   std::array<AnchorChange, 2>& out) {
    int count = 0;
    const auto compare = [&](const AnchorRecord& was, const AnchorRecord& now, bool plus) {
        // A record that was empty before does not count as a change, and neither does a new name
        // that is no pair's symbol. Each side adds at most one entry, so two places in `out` are
        // enough.
        if (was.name.empty() || was.name == now.name) return;
        const int pair = PairOfSymbol(now.name);
        if (pair >= 0) out[static_cast<std::size_t>(count++)] = {plus, pair};
    };
    compare(before.plus, after.plus, true);
    compare(before.minus, after.minus, false);
    return count;
}

// `quotes` must not be empty and must be in time order, as ReadSession gives them: the first and
// last set the range of ticks.
void TickSession(const std::vector<SessionQuote>& quotes, const SessionSetup& setup,
                 const std::function<void(const SessionTick&)>& each_tick) {
    const std::int64_t first = SecondOf(quotes.front().ms);
    const std::int64_t last = SecondOf(quotes.back().ms);
    InFolder in_history(setup.history);
    SetClockTo(first);
    StartHeadlessMonitor(setup.history);

    // The quotes of the first second stand in the files when the monitor
    // starts and the reference day is chosen.
    SessionTick tick;
    // `next` carries over between calls, so each quote is taken once, and the loop's first call
    // finds nothing left to take.
    std::size_t next = 0;
    auto take_quotes_up_to = [&](std::int64_t second) {
        for (; next < quotes.size() && SecondOf(quotes[next].ms) <= second; ++next) {
            const SessionQuote& quote = quotes[next];
            // A refused price leaves the pair's earlier quote standing. Its flag stays set over
            // later ticks until the pair's next quote; of several quotes in one second, the last
            // decides the flag.
            const bool taken = AcceptQuote(quote.price);
            if (taken) Market.quotes[quote.pair] = quote.price;
            tick.refused[quote.pair] = !taken;
        }
    };
    take_quotes_up_to(first);
    if (setup.log_minutes != 15) PickLogMinutes(setup.log_minutes);
    ChooseDayAndGoLive(setup.reference, setup.history);

    AnchorTracker before;
    // Seconds without quotes tick too: quotes at 10.2 s and 13.7 s give the four ticks 10, 11, 12
    // and 13.
    for (std::int64_t second = first; second <= last; ++second) {
        take_quotes_up_to(second);
        SetClockTo(second);
        // Copied after the previous callback, so an anchor changed by a caller's button press
        // there is not reported as this tick's.
        before = Anchors;
        RunTickAfterRefresh();
        tick.second = second;
        // `tick` is reused, so entries of `anchors` from anchor_count on may be left from an
        // earlier tick.
        tick.anchor_count = CompareAnchors(before, Anchors, tick.anchors);
        each_tick(tick);
    }
}

}  // namespace halyard::common

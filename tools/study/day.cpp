// The day command: the session ticked as common/session_ticks.h ticks it,
// every tick's figures kept, the buttons pressed at their seconds.
#include "study/day.h"

#include <cstdio>
#include <filesystem>

#include "common/dates.h"
#include "common/files.h"
#include "common/headless_monitor.h"
#include "common/session_ticks.h"
#include "display/ids.h"
#include "headless/display_headless.h"
#include "market/market_state.h"
#include "shared/numbers.h"
#include "shared/text.h"
#include "study/out_folder.h"
#include "study/report.h"

namespace halyard::study {

namespace {

namespace fs = std::filesystem;

using common::SecondOf;

// Refuses a button time outside the recording; an option not given passes. The test is on whole
// seconds, both ends included, so a time later than the last quote but within its second is
// accepted. That is why the message gives the end as that second's last millisecond.
void CheckWithin(const char* name, const std::optional<std::int64_t>& ms, std::int64_t first,
                 std::int64_t last) {
    if (!ms) return;
    const std::int64_t second = SecondOf(*ms);
    if (second < first || second > last) {
        throw common::InputError{std::string(name) + " " + common::UtcTimeText(*ms) +
                                 ": outside the recording, which runs from " +
                                 common::UtcTimeText(first * 1000) + " to " +
                                 common::UtcTimeText(last * 1000 + 999)};
    }
}

}  // namespace

DayRun RunSession(const Options& options) {
    std::string left_out;
    const std::vector<common::SessionQuote> quotes =
        common::ReadSession(options.session, &left_out);
    // What the reader left out is only reported; the run goes on with the quotes it returned.
    if (!left_out.empty()) std::fputs(ErrorLine("halyard-study", left_out).c_str(), stderr);
    const std::int64_t first = SecondOf(quotes.front().ms);
    const std::int64_t last = SecondOf(quotes.back().ms);
    // Checked before the session runs, so that a time no tick could reach stops the command
    // instead of leaving a button unpressed.
    CheckWithin("--buy", options.buy_ms, first, last);
    CheckWithin("--sell", options.sell_ms, first, last);
    CheckWithin("--close", options.close_ms, first, last);
    // Buy is taken first if both are set, here and again where the button is pressed. The -1
    // stands for no press.
    const std::optional<std::int64_t> open_ms = options.buy_ms ? options.buy_ms : options.sell_ms;
    const std::int64_t open_second = open_ms ? SecondOf(*open_ms) : -1;
    const std::int64_t close_second = options.close_ms ? SecondOf(*options.close_ms) : -1;
    if (open_ms && options.close_ms && close_second <= open_second) {
        throw common::InputError{"--close " + common::UtcTimeText(*options.close_ms) +
                                 ": in the same second as the trade it closes; a close comes at"
                                 " a later tick"};
    }

    DayRun run;
    // One tick for each second from first to last, both included: seconds 100 to 160 make room for
    // 61.
    run.ticks.reserve(static_cast<std::size_t>(last - first + 1));
    const common::SessionSetup setup{options.history, options.reference, options.log_minutes};
    common::TickSession(quotes, setup, [&](const common::SessionTick& tick) {
        const std::int64_t second = tick.second;
        for (int k = 0; k < tick.anchor_count; ++k) {
            run.anchors.push_back(
                {second, Biases.AnchorBias, common::AnchorRowText(tick.anchors[k])});
        }
        // Taken at the first tick, so the date is the one in force as the session opens.
        if (run.ticks.empty())
            run.reference_date = Market.histories[EURUSD][Market.ReferenceIndex].date;
        // Read before any button is pressed, so a tick's row shows the window as it was ahead of
        // the trade; its effect can first appear in the next row.
        const common::Shown shown = common::ReadWindow();
        run.ticks.push_back(DayTick{second, Biases, shown.moves, shown.ranking, shown.profit});
        // The buttons are pressed between this tick and the next, as a user would.
        if (second == open_second) {
            run.direction = options.buy_ms ? 1 : -1;
            common::ClickButton(options.buy_ms ? BuyButton : SellButton);
            run.open_second = second;
        }
        if (second == close_second) {
            common::ClickButton(CloseButton);
            run.close_second = second;
        }
    });
    // Read after the last tick, so that rows logged by the button presses are among them.
    run.rows = headless::LogRows();
    return run;
}

namespace {

// "YYYY-MM-DDTHH:MM:SSZ" of a UTC second, the date worked out once a day.
class UtcSecondText {
  public:
    // The reference is to the object's own buffer, which the next call overwrites; use or copy it
    // before then.
    const std::string& Of(std::int64_t second) {
        // Rounds down, so that in_day stays within 0 to 86399 for seconds before 1970 as well.
        const std::int64_t day = FloorDiv(second, 86400);
        if (day != day_) {
            text_ = common::UtcTimeText(day * 86400000).substr(0, 19) + "Z";
            day_ = day;
        }
        const std::int64_t in_day = second - day * 86400;
        // The offsets are those of HH, MM and SS in the text. Second 3723 of a day gives 3723 /
        // 3600 = 1, 62 % 60 = 2 and 3, so "01:02:03".
        Two(11, static_cast<int>(in_day / 3600));
        Two(14, static_cast<int>(in_day / 60 % 60));
        Two(17, static_cast<int>(in_day % 60));
        return text_;
    }

  private:
    void Two(std::size_t at, int value) {
        text_[at] = static_cast<char>('0' + value / 10);
        text_[at + 1] = static_cast<char>('0' + value % 10);
    }
    // No second falls on this day, so the first call builds the text before Two writes into it.
    std::int64_t day_ = INT64_MIN;
    std::string text_;
};

}  // namespace

// The header and the rows are built apart, so a column added to one must go to the same place in
// the other. Lines end in CR LF.
std::string TicksCsv(const std::vector<DayTick>& ticks) {
    std::string text = "time,ref_bias,basket_bias,anchor_bias";
    for (const PairSlot& pair : PairTable) text += "," + std::string(pair.symbol);
    for (int row = 1; row <= kPairCount; ++row) text += ",rank" + std::to_string(row);
    text += ",profit\r\n";
    text.reserve(text.size() + ticks.size() * 200);
    UtcSecondText time;
    for (const DayTick& tick : ticks) {
        text += time.Of(tick.second);
        for (const std::int32_t figure :
             {tick.biases.RefBias, tick.biases.BasketBias, tick.biases.AnchorBias}) {
            text += ',';
            text += std::to_string(figure);
        }
        for (const std::int32_t move : tick.moves) {
            text += ',';
            text += std::to_string(move);
        }
        // The ranking holds indexes into PairTable, best placed under rank1 in the order given;
        // the symbol is written, not the index.
        for (const int pair : tick.ranking) {
            text += ',';
            text += PairTable[pair].symbol;
        }
        text += ',';
        text += tick.profit;
        text += "\r\n";
    }
    return text;
}

int RunDayCommand(const Options& options) {
    // Absolute paths keep their meaning if the working directory changes during the run. The
    // report and the closing message still get the options as they were typed.
    Options absolute = options;
    absolute.out = fs::absolute(options.out).string();
    absolute.session = fs::absolute(options.session).string();
    OutFolder out(absolute.out);
    const DayRun run = RunSession(absolute);
    out.Write("rows.csv", FormatLogFile(run.rows));
    out.Write("ticks.csv", TicksCsv(run.ticks));
    // Constructed ahead of the report and kept alive while its charts are drawn.
    const ReportApplication drawing;
    out.Write("report.html", DayReportHtml(run, options));
    // Comes last: an exception in the run or in a write leaves before it, and the folder is not
    // committed.
    out.Commit();
    std::printf("halyard-study: %zu ticks from %s to %s, %zu log rows, in %s\n", run.ticks.size(),
                common::UtcTimeText(run.ticks.front().second * 1000).c_str(),
                common::UtcTimeText(run.ticks.back().second * 1000).c_str(), run.rows.size(),
                options.out.c_str());
    return 0;
}

}  // namespace halyard::study

// --replay: the recording is read twice, streamed both times so that memory
// stays flat whatever its length: once to check every line (and gather the
// daily closes for --write-history), once to play it. Each quote is written
// at start + (recorded time - first time) / speed; the quotes that fall due
// together are written as one batch, only the latest of each pair, so that
// a fast replay keeps to the clock instead of falling behind.
#include "feeder/replay.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "common/dates.h"
#include "common/files.h"
#include "common/history.h"
#include "common/market_time.h"
#include "common/recording.h"
#include "feeder/ticks.h"
#include "shared/text.h"

namespace halyard::feeder {

using namespace common;  // the feeder is built on the tools' shared pieces

namespace {

struct Checked {
    std::uint64_t quotes = 0;
    std::int64_t first_ms = 0;
    std::array<DailyCloses, kPairCount> closes;
};

Checked Check(const std::string& path, bool closes) {
    RecordingReader reader(path);
    Checked checked;
    RecordedQuote quote;
    std::int64_t previous = 0;
    while (reader.Next(quote)) {
        if (checked.quotes > 0 && quote.ms < previous) {
            reader.Fail("the time " + UtcTimeText(quote.ms) + " goes back before " +
                        UtcTimeText(previous) + " of the line before");
        }
        if (checked.quotes++ == 0) checked.first_ms = quote.ms;
        previous = quote.ms;
        if (closes) checked.closes[quote.pair].Add(FloorDiv(quote.ms, 1000), quote.price);
    }
    // Said once, here: the playing pass stops at the same line.
    if (!reader.LeftOut().empty()) {
        std::fputs(ErrorLine("halyard-feeder", reader.LeftOut()).c_str(), stderr);
    }
    if (checked.quotes == 0) reader.Fail("the recording holds no quotes");
    return checked;
}

// The history files from the recording's daily closes before the day played.
void WriteHistoryBefore(const Options& options, const Checked& checked, std::int64_t start_ms) {
    const std::int64_t day = SessionDay(FloorDiv(start_ms, 1000));
    std::array<std::vector<DayClose>, kPairCount> closes;
    for (const PairSlot& pair : PairTable) {
        closes[pair.index] = checked.closes[pair.index].NewestFirstBefore(day);
        if (closes[pair.index].empty()) {
            throw InputError{options.source + ": " + std::string(pair.symbol) +
                             " has no quote before the session of " + IsoDateText(day) +
                             ", so no history file can be made for it: copy the 14 history "
                             "files into " +
                             options.dir +
                             " and leave out --write-history, or record from an earlier day"};
        }
    }
    WriteHistoryFiles(options.dir, closes);
}

// A live feeder rewrites every quote file about once a second, and the
// monitor marks a file stale that has not changed for 30 s. A replayed
// session of minute bars changes a file only once a minute at speed 1, so
// every pair's file is also rewritten, with its same price, once this long
// has passed since its last write.
constexpr std::int64_t kRewriteEveryNs = 1000000000;

class Player {
  public:
    // `first_ms`: the first time played, shown by the progress line until a
    // quote is played.
    Player(const Options& options, std::int64_t first_ms)
        : options_(options), playing_ms_(first_ms), progress_(::isatty(2) != 0) {}

    void Set(const RecordedQuote& quote) {
        pending_[quote.pair] = quote.price;
        dirty_[quote.pair] = true;
        playing_ms_ = quote.ms;
        ++quotes_;
    }
    // Writes the pending quotes.
    void Flush() {
        const std::int64_t now = NowNs();
        for (int p = 0; p < kPairCount; ++p) {
            if (dirty_[p]) Write(p, now);
        }
        last_flush_ = now;
        if (progress_ && last_flush_ - last_progress_ > 200000000) {
            last_progress_ = last_flush_;
            std::fprintf(stderr, "\rplaying %s, %llu quote files written",
                         UtcTimeText(playing_ms_).c_str(), static_cast<unsigned long long>(files_));
        }
    }
    // Rewrites, with its same price, every file written kRewriteEveryNs or
    // longer ago.
    void Rewrite() {
        const std::int64_t now = NowNs();
        for (int p = 0; p < kPairCount; ++p) {
            if (!written_[p].empty() && now - written_at_[p] >= kRewriteEveryNs) Write(p, now);
        }
    }
    // When the next file falls due for a rewrite; INT64_MAX before any write.
    std::int64_t NextRewrite() const {
        std::int64_t next = INT64_MAX;
        for (int p = 0; p < kPairCount; ++p) {
            if (!written_[p].empty()) next = std::min(next, written_at_[p] + kRewriteEveryNs);
        }
        return next;
    }
    std::int64_t LastFlush() const { return last_flush_; }
    std::uint64_t Quotes() const { return quotes_; }
    std::uint64_t Files() const { return files_; }
    bool Progress() const { return progress_; }

  private:
    void Write(int p, std::int64_t now) {
        if (dirty_[p]) written_[p] = pending_[p];
        WriteQuoteFile(options_.dir, p, written_[p]);
        dirty_[p] = false;
        written_at_[p] = now;
        ++files_;
    }

    const Options& options_;
    std::array<std::string, kPairCount> pending_;
    std::array<bool, kPairCount> dirty_{};
    std::array<std::string, kPairCount> written_;  // the price in each file, "" before the first
    std::array<std::int64_t, kPairCount> written_at_{};
    std::int64_t playing_ms_;
    std::int64_t last_flush_ = 0;
    std::int64_t last_progress_ = 0;
    std::uint64_t quotes_ = 0;
    std::uint64_t files_ = 0;
    bool progress_;
};

// Waits until `deadline`, rewriting the files that fall due meanwhile;
// false on a stop signal.
bool WaitRewriting(Player& player, std::int64_t deadline, const sigset_t& stop_signals) {
    for (;;) {
        const std::int64_t next = player.NextRewrite();
        if (next >= deadline) return WaitUntil(deadline, stop_signals);
        if (!WaitUntil(next, stop_signals)) return false;
        player.Rewrite();
    }
}

// While behind the clock, the batch is still written this often (10 ms),
// so a fast replay shows its course rather than only its end.
constexpr std::int64_t kLongestBatchNs = 10000000;

// Nanoseconds after the start at which a recorded offset plays. Offsets
// beyond about 31 years saturate there: no replay runs that long.
std::int64_t PlayOffset(std::int64_t recorded_ms, double speed) {
    const double ns = static_cast<double>(recorded_ms) * 1e6 / speed;
    return ns > 1e18 ? static_cast<std::int64_t>(1e18) : static_cast<std::int64_t>(ns);
}

}  // namespace

int RunReplay(const Options& options, const sigset_t& stop_signals) {
    const Checked checked = Check(options.source, options.write_history);
    const std::int64_t start_ms = options.from_ms ? *options.from_ms : checked.first_ms;
    if (options.write_history) WriteHistoryBefore(options, checked, start_ms);

    RecordingReader reader(options.source);
    Player player(options, start_ms);
    RecordedQuote quote;
    const std::int64_t start = NowNs();
    bool stopped = false;
    while (!stopped && reader.Next(quote)) {
        if (options.to_ms && quote.ms > *options.to_ms) break;
        if (quote.ms >= start_ms) {
            const std::int64_t deadline = start + PlayOffset(quote.ms - start_ms, options.speed);
            const std::int64_t now = NowNs();
            if (deadline > now) {
                player.Flush();
                stopped = !WaitRewriting(player, deadline, stop_signals);
            } else if (now - player.LastFlush() > kLongestBatchNs) {
                player.Flush();
                player.Rewrite();
                stopped = !WaitUntil(0, stop_signals);
            }
        }
        if (!stopped) player.Set(quote);
    }
    if (!stopped) player.Flush();
    const double seconds = static_cast<double>(NowNs() - start) * 1e-9;
    if (player.Progress()) std::fputc('\n', stderr);
    std::printf(
        "halyard-feeder: played %llu quotes of %s in %.3f s: %llu quote files written, "
        "%.0f per second\n",
        static_cast<unsigned long long>(player.Quotes()), options.source.c_str(), seconds,
        static_cast<unsigned long long>(player.Files()),
        seconds > 0 ? static_cast<double>(player.Files()) / seconds : 0.0);
    return 0;
}

}  // namespace halyard::feeder

// The backtest. Every pair's bar file is streamed once (the files side by
// side on --jobs threads), keeping the close of every session and, for
// each trading day, the pair's quote at the moments the rules read. Each
// day then gets its reference closes by date, and at each moment the
// biases and the basket's profit from the core's pure functions, as the
// monitor computes them on those quotes and closes.
#include "study/backtest.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "analysis/basket.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/history.h"
#include "common/market_time.h"
#include "common/minute_bars.h"
#include "common/pair_bars.h"
#include "market/market_state.h"
#include "shared/calendar.h"
#include "study/figures.h"
#include "study/out_folder.h"
#include "study/pair_days.h"
#include "study/report.h"
#include "study/rule_files.h"

namespace halyard::study {

namespace {

namespace fs = std::filesystem;

// Counts back from the session's end, in UTC seconds: a clock 30 minutes before the end gives
// SessionEnd(day) - 1800.
std::int64_t MomentIn(std::int64_t day, int clock_minutes) {
    return common::SessionEnd(day) - std::int64_t{MinutesBeforeEnd(clock_minutes)} * 60;
}

// The trading days from --from to --to.
std::vector<std::int64_t> TradingDays(const Options& options) {
    std::vector<std::int64_t> days;
    // Both ends are included, and both options must be set. Only weekends are left out: a holiday
    // stays in the list and is later counted as missing a pair if a pair has no bars. The position
    // of a day in this list is the index d of has_bar, last_bar and quotes in PairDays.
    for (std::int64_t day = *options.from_day; day <= *options.to_day; ++day) {
        if (!common::IsWeekend(day)) days.push_back(day);
    }
    return days;
}

// The 14 files are read side by side by `jobs` threads, each taking the
// next pair not yet read; a pair's reading touches only its own data. A
// mistake is reported for the first such pair in PairTable order, as a
// reading one by one would.
std::array<PairDays, kPairCount> ReadAllPairs(const Options& options,
                                              const std::vector<std::int64_t>& days,
                                              const std::vector<int>& before_end) {
    // One slot per pair in each of the three arrays. A thread writes only the slots of the pair it
    // took, which is why no lock guards them.
    std::array<PairDays, kPairCount> data;
    std::array<common::BarNotes, kPairCount> notes;
    std::array<std::optional<std::string>, kPairCount> errors;
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    if (progress) {
        std::fprintf(stderr, "halyard-study: reading the 14 bar files of %s ...",
                     options.bars.c_str());
    }
    std::atomic<int> next{0};
    const auto read = [&] {
        // The atomic increment hands each p to one thread only. The counter runs past kPairCount,
        // once for each thread that finds nothing left, so it can't serve as a count of the pairs
        // read.
        for (int p; (p = next++) < kPairCount;) {
            const PairSlot& pair = PairTable[p];
            try {
                data[p] = ReadPairDays(common::FindBarSources(options.bars, pair.symbol),
                                       options.bars_zone, notes[p], p, days, before_end);
            } catch (const common::InputError& error) {
                // Errors are kept as text because an exception that leaves a thread's function
                // ends the process. The thread then goes on with the next pair.
                errors[p] = error.message;
            } catch (const std::exception& error) {
                errors[p] = std::string(pair.symbol) + ": " + error.what();
            }
        }
    };
    {
        std::vector<std::thread> threads;
        // The calling thread is one of the readers: 4 jobs start three threads and run read() here
        // as the fourth, and 1 job starts none. More jobs than pairs would find nothing to do.
        const int jobs = std::min(JobsOf(options), kPairCount);
        for (int j = 1; j < jobs; ++j) threads.emplace_back(read);
        read();
        // The joins must come before anything below looks at data, notes or errors; they make the
        // threads' writes visible here.
        for (std::thread& thread : threads) thread.join();
    }
    if (progress) std::fprintf(stderr, "\r\033[K");
    for (const std::optional<std::string>& error : errors) {
        if (error) throw common::InputError{*error};
    }
    // What the reading found to say about the files, on standard error.
    for (const common::BarNotes& pair : notes) {
        for (const std::string& line : pair.lines) {
            std::fprintf(stderr, "halyard-study: %s\n", line.c_str());
        }
    }
    if (const std::optional<std::string> warning =
            common::ZoneWarning(options.bars, notes, options.bars_zone)) {
        std::fprintf(stderr, "halyard-study: %s\n", warning->c_str());
    }
    return data;
}

// The dates every pair has a close for, oldest first, with the 14 closes
// of each: the history files as the import lines them up, so that a date
// one pair lacks is left out for all and never shifts another.
struct CommonCloses {
    // Parallel to closes: days[i] is the date of closes[i], and the lookups by date rely on the
    // ascending order.
    std::vector<std::int64_t> days;
    std::vector<Quotes> closes;
    std::vector<int> zeros_before;  // closes of 0 among the dates before each, and at the end
};

// A merge over the pairs' sorted closes, with pair 0's dates as the candidates and one cursor per
// pair that only moves forward. If pair 0 has days 10, 11 and 12 and another has 10 and 12, day 11
// moves the other's cursor to 12, fails to match and is dropped; day 12 then matches. Closes out
// of date order would lose dates.
CommonCloses CommonClosesOf(const std::array<PairDays, kPairCount>& data) {
    CommonCloses common;
    std::array<std::size_t, kPairCount> at{};
    for (const SessionClose& first : data[0].closes) {
        Quotes closes{};
        bool all = true;
        for (int p = 0; p < kPairCount && all; ++p) {
            const std::vector<SessionClose>& pair = data[p].closes;
            while (at[p] < pair.size() && pair[at[p]].day < first.day) ++at[p];
            // The first pair without the date ends the inner loop. The cursors of the pairs after
            // it stay behind and catch up at the next candidate.
            all = at[p] < pair.size() && pair[at[p]].day == first.day;
            if (all) closes[p] = pair[at[p]].close;
        }
        if (!all) continue;
        common.days.push_back(first.day);
        common.closes.push_back(closes);
    }
    // Running counts, one entry longer than closes, so that zeros_before[b] - zeros_before[a] is
    // the number of dates with a zero among indices a to b - 1. Five dates with a zero at index 2
    // give 0, 0, 0, 1, 1, 1.
    common.zeros_before.push_back(0);
    for (const Quotes& closes : common.closes) {
        // A close of 0 (or -0) is no close to the monitor's history reader.
        const bool zero = std::any_of(closes.begin(), closes.end(), [](float c) { return c == 0; });
        common.zeros_before.push_back(common.zeros_before.back() + (zero ? 1 : 0));
    }
    return common;
}

// Counts run day d when a pair's bars stop more than 15 minutes before
// 17:00 New York, naming the first such pair of the first few days.
void CountEarlyStop(const std::array<PairDays, kPairCount>& data, std::size_t d, std::int64_t day,
                    BacktestResult& result) {
    for (const PairSlot& pair : PairTable) {
        const std::int64_t last = data[pair.index].last_bar[d];
        if (!common::StopsEarly({day, "", last})) continue;
        ++result.days_stopping_early;
        if (result.early_examples.size() < 5) {
            // Adding New York's offset to the UTC second makes UtcTimeText, which takes
            // milliseconds, print New York's wall clock: 20:30 UTC at -14400 seconds reads 16:30.
            // The two substr calls then take the date and the "HH:MM" around the "T".
            const std::int64_t local = last + common::NewYorkOffsetSeconds(last);
            const std::string time = common::UtcTimeText(local * 1000);
            result.early_examples.push_back(common::IsoDateText(day) + ": " +
                                            std::string(pair.symbol) + "'s last bar " +
                                            time.substr(0, 10) + " " + time.substr(11, 5));
        }
        // Leaves at the first such pair, so a day counts once however many pairs stop early.
        return;
    }
}

// Whether the pair has a bar in the session of run day d and a close
// before it: the monitor could not start the day without both.
bool PairHasDay(const PairDays& pair, std::size_t d, std::int64_t day) {
    // The closes are oldest first, so looking at the front one is enough to know whether any lies
    // before the day.
    return pair.has_bar[d] && !pair.closes.empty() && pair.closes.front().day < day;
}

std::int32_t SignalOf(const BiasSnapshot& biases, Signal signal) {
    switch (signal) {
        case Signal::Ref:
            return biases.RefBias;
        case Signal::Basket:
            return biases.BasketBias;
        case Signal::Anchor:
            return biases.AnchorBias;
    }
    // Reached only by a value outside the three enumerators, which reads as Basket.
    return biases.BasketBias;
}

}  // namespace

int JobsOf(const Options& options) {
    if (options.jobs) return *options.jobs;
    // The affinity mask counts the CPUs this process may use, which can be fewer than the machine
    // has. If the call fails, the reading falls back to one thread.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
    return std::max(1, CPU_COUNT(&cpus));
}

namespace {

std::int64_t FirstOutOfSampleDay(const Options& options) {
    // With --in-sample-to's year 2019 this is 1 January 2020. Without a split it is the largest
    // day, so the headline period takes in the whole run, and split - 1 in JudgeRules can't
    // overflow.
    return options.in_sample_to ? DaysFromCivil(*options.in_sample_to + 1, 1, 1) : INT64_MAX;
}

// Needs the complete trades of all rules, so it runs after the last day. Rules keep their order
// throughout: index r means the same rule in result.rules and in the totals, nets and test figures
// of a PeriodVerdict.
void JudgeRules(BacktestResult& result, const Options& options) {
    std::sort(result.days.begin(), result.days.end());
    std::vector<RuleTrades> rules;
    for (const RuleResult& rule : result.rules) {
        RuleTrades trades;
        for (const Trade& trade : rule.trades) {
            // The pair holds what a buy would have made that day, whichever way the rule went, so
            // that random directions can be laid over the same trades. The rule's own outcome goes
            // into nets, after costs.
            trades.trades.push_back({trade.day, trade.buy_gross});
            trades.nets.push_back(trade.net);
        }
        rules.push_back(std::move(trades));
    }
    // Built once for the whole date range and handed to both periods, so in sample and out of
    // sample are judged against the same random runs.
    const RandomDirections directions(*options.from_day, *options.to_day, options.seeds);
    const std::int64_t split = FirstOutOfSampleDay(options);
    // The headline ends on the day before the split and the other period starts on the split
    // itself, so no day falls into both.
    result.headline =
        JudgePeriod(rules, result.cost, directions, result.days, INT64_MIN, split - 1);
    if (options.in_sample_to) {
        result.out_of_sample =
            JudgePeriod(rules, result.cost, directions, result.days, split, INT64_MAX);
    }
    for (std::size_t r = 0; r < result.rules.size(); ++r) {
        result.rules[r].baseline = BaselineOf(result.headline.totals[r], result.headline.nets[r]);
        if (result.out_of_sample) {
            result.rules[r].out_baseline =
                BaselineOf(result.out_of_sample->totals[r], result.out_of_sample->nets[r]);
        }
    }
}

}  // namespace

// The rules come first because their clocks decide which quotes ReadAllPairs keeps. After that one
// reading the day loop works from memory: it sorts out days that can't run, trades each rule on
// the rest, and leaves the verdicts to JudgeRules.
BacktestResult RunBacktest(const Options& options) {
    BacktestResult result;
    std::vector<Rule> rules = ReadRules(options);
    result.spreads = ReadSpreads(options);
    // One trade buys or sells the whole basket, so it pays the sum of all the spreads, once for
    // entry and exit together.
    for (const double spread : result.spreads) result.cost += spread;
    for (Rule& rule : rules) result.rules.push_back(RuleResult{rule, {}, {}, {}});

    // The moments the rules read, earliest in the session first; each rule's
    // entry and exit as indices among them.
    std::vector<int> before_end;
    for (const RuleResult& rule : result.rules) {
        // A clock given in a fixed zone falls on different New York times in winter and summer:
        // 12:00 UTC is 07:00 at -5 hours and 08:00 at -4. The moments for each offset are listed,
        // as the days to come may need any of them.
        for (const int new_york : kNewYorkOffsets) {
            for (const int clock :
                 {NewYorkClock(rule.rule.enter_minute, rule.rule.enter_offset, new_york),
                  NewYorkClock(rule.rule.exit_minute, rule.rule.exit_offset, new_york)}) {
                before_end.push_back(MinutesBeforeEnd(clock));
            }
        }
    }
    // Larger numbers lie further before the end, so descending order is chronological. Moments of
    // 60, 480, 60 and 300 minutes become 480, 300, 60, and rules that share a time share an index.
    std::sort(before_end.begin(), before_end.end(), std::greater<>());
    before_end.erase(std::unique(before_end.begin(), before_end.end()), before_end.end());
    // Expects a clock whose moment was collected above. Any other would give before_end.size(), an
    // index past the day's quotes.
    const auto moment_of = [&before_end](int clock) {
        return static_cast<std::size_t>(
            std::find(before_end.begin(), before_end.end(), MinutesBeforeEnd(clock)) -
            before_end.begin());
    };
    const std::size_t moments = before_end.size();

    const std::vector<std::int64_t> days = TradingDays(options);
    const std::array<PairDays, kPairCount> data = ReadAllPairs(options, days, before_end);
    const CommonCloses common = CommonClosesOf(data);
    const auto reference = static_cast<std::size_t>(options.reference);

    std::vector<std::optional<BiasSnapshot>> biases(moments);
    for (std::size_t d = 0; d < days.size(); ++d) {
        const std::int64_t day = days[d];
        // From here on each day ends as exactly one of missing a pair, short history or run. Only
        // the first missing pair in PairTable order is named.
        const auto missing =
            std::find_if(PairTable.begin(), PairTable.end(),
                         [&](const PairSlot& p) { return !PairHasDay(data[p.index], d, day); });
        if (missing != PairTable.end()) {
            ++result.days_missing_a_pair;
            // Only the list of examples is capped; the count goes on, and SummaryText compares the
            // two to decide on its "...".
            if (result.missing_examples.size() < 5) {
                result.missing_examples.push_back(common::IsoDateText(day) + ": " +
                                                  std::string(missing->symbol));
            }
            continue;
        }
        // Reference Day entry N: the Nth common date before the day, newest
        // first, in the monitor's reading of at most kHistoryLinesRead lines
        // and up to the first close of 0.
        const auto before = static_cast<std::size_t>(
            std::lower_bound(common.days.begin(), common.days.end(), day) - common.days.begin());
        // Entry 0 is the newest close before the day. With 10 common dates before it and reference
        // 2, the entry is index 10 - 2 - 1 = 7, and the zero counts at 10 and 7 must agree, which
        // clears indices 7, 8 and 9. The first test has to stay first: the indices are unsigned,
        // and with too few dates the subtraction would wrap around.
        if (before <= reference || reference >= static_cast<std::size_t>(kHistoryLinesRead) ||
            common.zeros_before[before] != common.zeros_before[before - reference - 1]) {
            ++result.days_short_history;
            continue;
        }
        const Quotes& reference_closes = common.closes[before - reference - 1];
        ++result.days_run;
        result.days.push_back(day);
        CountEarlyStop(data, d, day, result);

        const std::int64_t start = common::SessionStart(day), end = common::SessionEnd(day);
        const auto quotes_at = [&](std::size_t k) {
            Quotes quotes{};
            // Each pair's quotes lie in one flat array, a day's moments side by side: with 3
            // moments, day 2 and moment 1 are at 2 * 3 + 1 = 7. The moment count must be that of
            // the list ReadAllPairs was given.
            for (int p = 0; p < kPairCount; ++p) quotes[p] = data[p].quotes[d * moments + k];
            return quotes;
        };
        // The biases depend on the day's quotes and reference closes, so yesterday's must not
        // survive into this day.
        std::fill(biases.begin(), biases.end(), std::nullopt);
        // New York's offset at the session's end places the rules' clocks
        // given in a fixed zone.
        const int new_york = common::NewYorkOffsetSeconds(end);
        for (RuleResult& rule : result.rules) {
            const int enter_clock =
                NewYorkClock(rule.rule.enter_minute, rule.rule.enter_offset, new_york);
            const int exit_clock =
                NewYorkClock(rule.rule.exit_minute, rule.rule.exit_offset, new_york);
            const std::int64_t entry = MomentIn(day, enter_clock);
            const std::int64_t exit = MomentIn(day, exit_clock);
            // Whole minutes since the session's start. In a session of 1440 minutes the entry may
            // be minute 0 and the exit at most 1439; an exit at or before the entry, or right at
            // the session's end, makes no trade.
            const std::int64_t i = (entry - start) / 60, j = (exit - start) / 60;
            if (i < 0 || j <= i || j >= (end - start) / 60)
                continue;  // a time the clock change skipped
            const std::size_t in_moment = moment_of(enter_clock);
            const Quotes in = quotes_at(in_moment);
            // A reference into the day's cache: the first rule to enter at this moment pays for
            // the ranking, and later rules with the same entry reuse it.
            std::optional<BiasSnapshot>& at = biases[in_moment];
            if (!at) at = ComputeRanking(in, reference_closes).biases;
            const std::int32_t bias = SignalOf(*at, rule.rule.signal);
            // The threshold itself counts: at 40, a bias of 40 buys, -40 sells, and 39 or -39
            // stays out.
            const int direction = bias >= rule.rule.threshold    ? 1
                                  : bias <= -rule.rule.threshold ? -1
                                                                 : 0;
            if (direction == 0) continue;
            const Quotes out = quotes_at(moment_of(exit_clock));
            Trade trade;
            trade.day = day;
            trade.direction = direction;
            trade.entry_utc = entry;
            trade.exit_utc = exit;
            trade.biases = *at;
            trade.gross = ComputeBasketProfit(direction, in, out);
            // Worked out as a buy even when the rule sold; JudgeRules passes this one on for the
            // random directions.
            trade.buy_gross = ComputeBasketProfit(1, in, out);
            // The cost comes off in either direction: a gross of 40 pips at a cost of 25.5 leaves
            // 14.5.
            trade.net = trade.gross - result.cost;
            rule.trades.push_back(trade);
        }
    }
    JudgeRules(result, options);
    return result;
}

namespace {

int YearOf(std::int64_t day) {
    return static_cast<int>(CivilFromDays(day).year);
}

std::string Number(double x, int decimals = 1) {
    // Infinity is written as a bare word whatever the decimals asked for.
    if (std::isinf(x)) return "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

// The column widths go with the "period ... drawdown" heading in SummaryText, so a change to one
// needs the other. Without trades the average and the profit factor have no meaning and show as
// "-".
std::string FiguresRow(const std::string& label, const Figures& f) {
    char text[256];
    std::snprintf(text, sizeof text, "  %-14s %7d %6d %10s %9s %8s %10s\n", label.c_str(), f.trades,
                  f.wins, Number(f.net).c_str(), f.trades ? Number(f.average, 2).c_str() : "-",
                  f.trades ? Number(f.profit_factor, 2).c_str() : "-", Number(f.drawdown).c_str());
    return text;
}

// Both years are included, and INT32_MIN and INT32_MAX leave an end open. The trades keep their
// order, which a drawdown depends on.
std::vector<double> NetsOf(const std::vector<Trade>& trades, int low_year, int high_year) {
    std::vector<double> nets;
    for (const Trade& trade : trades) {
        const int year = YearOf(trade.day);
        if (year >= low_year && year <= high_year) nets.push_back(trade.net);
    }
    return nets;
}

}  // namespace

// Expects a result that JudgeRules has been through, since the rule sections index the verdicts by
// rule. The headline period is the in-sample part when a split is set and the whole range
// otherwise, and the wording for each rule follows that.
std::string SummaryText(const BacktestResult& result, const Options& options) {
    std::string text = "halyard-study backtest\n\n";
    for (const std::string& line : VerdictLines(result, options)) text += line + "\n";
    text += "Round trip's cost: " + Number(result.cost, 2) + " pips (the 14 spreads)\n\n";
    text += "Days: " + common::IsoDateText(*options.from_day) + " to " +
            common::IsoDateText(*options.to_day) + ", reference entry " +
            std::to_string(options.reference) + "\n";
    text += "  ticked:                        " + std::to_string(result.days_run) + "\n";
    text += "  skipped, a pair without bars:  " + std::to_string(result.days_missing_a_pair);
    if (!result.missing_examples.empty()) {
        text += " (";
        for (std::size_t i = 0; i < result.missing_examples.size(); ++i) {
            text += (i ? ", " : "") + result.missing_examples[i];
        }
        // With 7 days counted and 5 examples kept, the list closes with ", ...)"; with all of them
        // shown, with a plain bracket.
        text += result.days_missing_a_pair > static_cast<int>(result.missing_examples.size())
                    ? ", ...)"
                    : ")";
    }
    text +=
        "\n  skipped, history too short:    " + std::to_string(result.days_short_history) + "\n";
    text += "  ticked, a pair's bars stopping more than 15 minutes before 17:00 New York: " +
            std::to_string(result.days_stopping_early);
    if (!result.early_examples.empty()) {
        text += " (";
        for (std::size_t i = 0; i < result.early_examples.size(); ++i) {
            text += (i ? ", " : "") + result.early_examples[i];
        }
        text += result.days_stopping_early > static_cast<int>(result.early_examples.size())
                    ? ", ...)"
                    : ")";
    }
    text += "\n";
    text += "Baseline: " + std::to_string(options.seeds) +
            " runs of random directions (splitmix64, seeds 1 to " + std::to_string(options.seeds) +
            "), one direction a day for every rule, the same days, moments and costs\n";
    text += "Rules tried: " + std::to_string(result.rules.size()) +
            " (the more rules tried, the likelier one beats chance by luck alone)\n";

    const std::size_t tried = result.rules.size();
    const auto headline = [](const char* label, double net, const Baseline& b) {
        // b.beaten is a share from 0 to 1, so 0.95 prints as "95 %".
        return std::string("  ") + label + "net " + Number(net) + " pips; baseline median " +
               Number(b.median) + ", 5 %-95 % band " + Number(b.low) + " to " + Number(b.high) +
               "; beats " + Number(100 * b.beaten, 0) + " % of the baseline runs\n";
    };
    for (std::size_t r = 0; r < tried; ++r) {
        const RuleResult& rule = result.rules[r];
        const PeriodVerdict& in = result.headline;
        const std::vector<double> all = NetsOf(rule.trades, INT32_MIN, INT32_MAX);
        const Figures overall = FiguresOf(all);
        text += "\nRule " + std::to_string(r + 1) + ": " + rule.rule.text + "\n";
        const std::string figures = "adjusted p " + PText(in.test.adjusted[r]) + ", plain p " +
                                    PText(in.test.plain[r]) +
                                    ", deflated Sharpe ratio: " + DeflatedText(in.deflated[r]);
        if (result.out_of_sample) {
            const PeriodVerdict& out = *result.out_of_sample;
            text += "  " + RuleSplitVerdict(in.test.adjusted[r], out.test.adjusted[r]) + "\n";
            text += headline("in sample: ", in.nets[r], rule.baseline);
            text += "    " + figures + "\n";
            text += headline("out of sample: ", out.nets[r], rule.out_baseline);
            text += "    adjusted p " + PText(out.test.adjusted[r]) + ", plain p " +
                    PText(out.test.plain[r]) +
                    ", deflated Sharpe ratio: " + DeflatedText(out.deflated[r]) + "\n";
        } else {
            text += "  " + RuleVerdict(in.test.adjusted[r], tried) + " (" + figures + ")\n";
            // Without a split the net of all the rule's trades is the figure to show, the same one
            // the "overall" row ends with.
            text += headline("", overall.net, rule.baseline);
        }
        text += "  period          trades   wins   net pips   average  pf       drawdown\n";
        std::vector<int> years;
        for (const Trade& trade : rule.trades) {
            // The trades were added day by day, so comparing with the last year is enough to list
            // each once. A year without trades gets no row.
            if (years.empty() || years.back() != YearOf(trade.day))
                years.push_back(YearOf(trade.day));
        }
        for (const int year : years) {
            std::string label = std::to_string(year);
            if (options.in_sample_to && year > *options.in_sample_to) label += " (out)";
            text += FiguresRow(label, FiguresOf(NetsOf(rule.trades, year, year)));
        }
        // These two rows split the trades by year at the same boundary as FirstOutOfSampleDay, so
        // they cover the periods the verdicts above were made on.
        if (options.in_sample_to) {
            text += FiguresRow("in sample",
                               FiguresOf(NetsOf(rule.trades, INT32_MIN, *options.in_sample_to)));
            text +=
                FiguresRow("out of sample",
                           FiguresOf(NetsOf(rule.trades, *options.in_sample_to + 1, INT32_MAX)));
        }
        text += FiguresRow("overall", overall);
    }
    return text;
}

// Rows are grouped by rule and run by day within each. Lines end in CRLF, the heading included.
std::string TradesCsv(const BacktestResult& result) {
    std::string text =
        "day,rule,direction,entry,exit,ref_bias,basket_bias,anchor_bias,gross_pips,net_pips\r\n";
    // Appended piece by piece, the dates and times digit by digit: a grid's
    // run has tens of thousands of rows. "YYYY-MM-DD" as IsoDateText and
    // "YYYY-MM-DDTHH:MM" as UtcTimeText write them, for the years 0 to 9999
    // that the options allow.
    const auto digits = [&text](std::int64_t value, int count) {
        char out[4];
        // Fills from the last digit back, padding with zeros: 7 with a count of 2 gives "07". The
        // value must not be negative, the count must not exceed the 4 characters of out, and
        // digits beyond the count are dropped.
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[i] = static_cast<char>('0' + value % 10);
        text.append(out, static_cast<std::size_t>(count));
    };
    const auto date = [&](std::int64_t day) {
        const CivilDate civil = CivilFromDays(day);
        // Other years don't fit four digits, so the slower general function writes them. The cast
        // to void gives this return the same type as the lambda's normal end.
        if (civil.year < 0 || civil.year > 9999) return void(text += common::IsoDateText(day));
        digits(civil.year, 4);
        text += '-';
        digits(civil.month, 2);
        text += '-';
        digits(civil.day, 2);
    };
    const auto minute = [&](std::int64_t utc) {
        // Rounding down keeps in_day between 0 and 86399 before 1970 too: -60 gives day -1 and
        // second 86340, which is 23:59.
        const std::int64_t day = FloorDiv(utc, 86400), in_day = utc - day * 86400;
        date(day);
        text += 'T';
        digits(in_day / 3600, 2);
        text += ':';
        digits(in_day / 60 % 60, 2);
        // Brings its own comma, so the two calls below and the first bias follow without another.
        text += "Z,";
    };
    for (const RuleResult& rule : result.rules) {
        for (const Trade& trade : rule.trades) {
            date(trade.day);
            text += ',';
            text += rule.rule.text;
            text += trade.direction > 0 ? ",buy," : ",sell,";
            minute(trade.entry_utc);
            minute(trade.exit_utc);
            // Each of these ends in a comma, which leaves the net as the last column without one.
            for (const std::int32_t n : {trade.biases.RefBias, trade.biases.BasketBias,
                                         trade.biases.AnchorBias, trade.gross}) {
                text += std::to_string(n);
                text += ',';
            }
            text += Number(trade.net, 2);
            text += "\r\n";
        }
    }
    return text;
}

int RunBacktestCommand(const Options& options) {
    Options absolute = options;
    absolute.out = fs::absolute(options.out).string();
    for (std::string* path : {&absolute.bars, &absolute.grid, &absolute.spreads}) {
        // An empty path stays empty, so code that tests for one still finds it so.
        if (!path->empty()) *path = fs::absolute(*path).string();
    }
    OutFolder out(absolute.out);
    const BacktestResult result = RunBacktest(absolute);
    // Gets the options as they were given, while the run itself uses the absolute paths. The same
    // text goes to the file, the report and standard output.
    const std::string summary = SummaryText(result, options);
    out.Write("summary.txt", summary);
    out.Write("trades.csv", TradesCsv(result));
    out.Write("report.html", BacktestReportHtml(result, summary, options));
    // Comes only after all three files are written; an exception from the run or a write leaves
    // the function before it. The summary is printed after that, so seeing it means the commit
    // returned.
    out.Commit();
    std::fputs(summary.c_str(), stdout);
    return 0;
}

}  // namespace halyard::study

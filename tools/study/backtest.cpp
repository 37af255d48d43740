// The backtest. Every pair's bar file is streamed once: the bars before the
// first session only feed its daily closes, the bars of the sessions are
// kept as the monitor would store them. Each trading day then starts the
// headless monitor on history files written as --import-m1 writes them (the
// closes up to the day before), ticks the session minute by minute through
// the core, and keeps the biases and quotes of every minute; the rules and
// the baseline's seeds read those, so a day is ticked once for all of them.
#include "study/backtest.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "analysis/basket.h"
#include "app/tick.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/headless_monitor.h"
#include "common/history.h"
#include "common/market_time.h"
#include "common/minute_bars.h"
#include "common/walk.h"
#include "market/market_state.h"
#include "market/quotes.h"
#include "market/text_rules.h"
#include "shared/calendar.h"
#include "shared/numbers.h"
#include "study/large_pages.h"
#include "study/out_folder.h"
#include "study/report.h"
#include "study/rule_files.h"
#include "study/workers.h"

namespace halyard::study {

namespace {

namespace fs = std::filesystem;

// A worker ticks a day in a few milliseconds, and a fork (the bars in large
// pages) costs about one: the days are shared among as many workers as
// there are cores.
constexpr std::size_t kMostTickingWorkers = 16;

// Shorter than any bar line (a time stamp of 15 characters and four prices
// with a point): a file holds at most its size over this many bars.
constexpr std::uintmax_t kShortestBarLine = 24;

struct Bar {
    std::int64_t utc_seconds;
    float price;  // as the monitor stores the quote file's reading
};

struct PairData {
    common::DailyCloses closes;
    std::vector<Bar, LargePages<Bar>> bars;  // from the first session on, in time order
    // Every daily close, newest first, and the history file of them all:
    // a day's history file is the run of its lines from the first close
    // before that day, line k starting at line_starts[k].
    std::vector<common::DayClose> newest_first;
    std::string history;
    std::vector<std::size_t> line_starts;  // and the end of the last line
};

std::int64_t MomentIn(std::int64_t day, int clock_minutes) {
    return common::SessionEnd(day) - std::int64_t{MinutesBeforeEnd(clock_minutes)} * 60;
}

// One pair's bars: its daily closes, and the bars from the first session on.
void ReadPairBars(const Options& options, const PairSlot& pair, PairData& into) {
    const std::optional<std::string> path = common::FindBarFile(options.bars, pair.symbol);
    if (!path) {
        throw common::InputError{options.bars + ": no minute-bar file for " +
                                 std::string(pair.symbol) + " (" + std::string(pair.symbol) +
                                 ".csv or .txt)"};
    }
    const std::int64_t first_start = common::SessionStart(*options.from_day);
    const std::int64_t last_end = common::SessionEnd(*options.to_day);
    const int decimals = common::DecimalsOf(pair.index);
    // Room for a bar a minute of the sessions (as many as the file could
    // hold, at most), so that a year of bars is not copied as it grows.
    std::error_code size_error;
    const std::uintmax_t size = fs::file_size(*path, size_error);
    if (!size_error) {
        const auto minutes = static_cast<std::uintmax_t>((last_end - first_start) / 60 + 1);
        into.bars.reserve(static_cast<std::size_t>(std::min(minutes, size / kShortestBarLine + 1)));
    }
    std::string text;
    common::ReadBarFile(*path, [&](common::MinuteBar& bar) {
        if (bar.utc_seconds >= last_end) return false;
        if (bar.utc_seconds >= first_start) {
            // The recording and the history both carry the price in the
            // pair's decimals, and the monitor reads that text.
            // A close already in those decimals is read as the reader read it.
            if (!common::PriceInDecimalsInto(bar.close, decimals, text)) text = "0";
            const double value = text == bar.close ? bar.prices[common::kClose] : ParseNumber(text);
            into.bars.push_back({bar.utc_seconds, NarrowToFloat(value)});
        }
        into.closes.AddOnDay(bar.day, bar.close);
        return true;
    });
    into.newest_first = into.closes.NewestFirstBefore(INT64_MAX);
    into.history = common::HistoryFileText(pair.index, into.newest_first);
    into.line_starts.push_back(0);
    for (std::size_t at = 0; (at = into.history.find('\n', at)) != std::string::npos;) {
        into.line_starts.push_back(++at);
    }
    // A close's text is one line, as the bar reader took it from one.
    if (into.line_starts.size() != into.newest_first.size() + 1) {
        throw std::logic_error{"the history lines do not match the daily closes"};
    }
}

// The 14 files are read side by side, each by a thread of its own that
// touches only its pair's data (the core's records are not used here). A
// mistake is reported for the first such pair in PairTable order, as a
// reading one by one would.
std::array<PairData, kPairCount> ReadAllBars(const Options& options) {
    std::array<PairData, kPairCount> data;
    std::array<std::optional<std::string>, kPairCount> errors;
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    if (progress) {
        std::fprintf(stderr, "halyard-study: reading the 14 bar files of %s ...",
                     options.bars.c_str());
    }
    {
        std::vector<std::thread> readers;
        readers.reserve(kPairCount);
        for (const PairSlot& pair : PairTable) {
            readers.emplace_back([&options, &pair, &data, &errors] {
                try {
                    ReadPairBars(options, pair, data[pair.index]);
                } catch (const common::InputError& error) {
                    errors[pair.index] = error.message;
                } catch (const std::exception& error) {
                    errors[pair.index] = std::string(pair.symbol) + ": " + error.what();
                }
            });
        }
        for (std::thread& reader : readers) reader.join();
    }
    if (progress) std::fprintf(stderr, "\r\033[K");
    for (const std::optional<std::string>& error : errors) {
        if (error) throw common::InputError{*error};
    }
    return data;
}

enum class DayStatus : std::int32_t { Ran, MissingPair, ShortHistory };

struct DayTicks {
    DayStatus status = DayStatus::Ran;
    int missing_pair = -1;   // with MissingPair: the first pair without bars
    std::int64_t start = 0;  // UTC second of the first tick
    std::vector<BiasSnapshot> biases;
    std::vector<Quotes> quotes;
};

// Runs the monitor over the session of `day`, unless a pair has no bar in
// it or the history is too short (ticks.status says which).
void TickDay(std::int64_t day, const std::array<PairData, kPairCount>& data, const Options& options,
             DayTicks& ticks) {
    ticks.biases.clear();
    ticks.quotes.clear();
    const std::int64_t start = common::SessionStart(day), end = common::SessionEnd(day);
    std::array<std::size_t, kPairCount> next{};
    std::array<std::string_view, kPairCount> texts;
    Quotes opening{};
    for (const PairSlot& pair : PairTable) {
        const PairData& pair_data = data[pair.index];
        const auto& bars = pair_data.bars;
        next[pair.index] = static_cast<std::size_t>(
            std::lower_bound(bars.begin(), bars.end(), start,
                             [](const Bar& bar, std::int64_t t) { return bar.utc_seconds < t; }) -
            bars.begin());
        // The closes before the day: they follow the day's own, newest first.
        const std::vector<common::DayClose>& closes = pair_data.newest_first;
        const std::size_t first = static_cast<std::size_t>(
            std::find_if(closes.begin(), closes.end(),
                         [day](const common::DayClose& close) { return close.day < day; }) -
            closes.begin());
        const bool has_bar =
            next[pair.index] < bars.size() && bars[next[pair.index]].utc_seconds < end;
        if (!has_bar || first == closes.size()) {
            ticks.status = DayStatus::MissingPair;
            ticks.missing_pair = pair.index;
            return;
        }
        // The monitor starts on the history file as the import writes it
        // (read from memory, with the core's history reader), and on the
        // quotes at the previous closes, which open the session until each
        // pair's first bar.
        const std::size_t last =
            std::min(closes.size(), first + static_cast<std::size_t>(kHistoryLinesRead));
        const std::size_t from = pair_data.line_starts[first], to = pair_data.line_starts[last];
        texts[pair.index] = std::string_view(pair_data.history).substr(from, to - from);
        const std::string price =
            common::PriceInDecimals(closes[first].price, common::DecimalsOf(pair.index))
                .value_or("0");
        opening[pair.index] = NarrowToFloat(ParseNumber(price));
    }
    common::StartHeadlessMonitorOn(texts, opening);
    if (Market.CommonDepth < options.reference) {
        ticks.status = DayStatus::ShortHistory;
        return;
    }
    common::ChooseDayAndGoLive(options.reference, options.bars);

    const std::size_t minutes = static_cast<std::size_t>((end - start) / 60);
    ticks.start = start;
    ticks.biases.resize(minutes);
    ticks.quotes.resize(minutes);
    for (std::size_t m = 0; m < minutes; ++m) {
        const std::int64_t now = start + static_cast<std::int64_t>(m) * 60;
        for (int p = 0; p < kPairCount; ++p) {
            const auto& bars = data[p].bars;
            std::size_t& i = next[p];
            for (; i < bars.size() && bars[i].utc_seconds <= now; ++i) {
                if (AcceptQuote(bars[i].price)) Market.quotes[p] = bars[i].price;
            }
        }
        RunTickAfterRefresh();
        ticks.biases[m] = Biases;
        ticks.quotes[m] = Market.quotes;
    }
    ticks.status = DayStatus::Ran;
}

// The ticks of a day that the rules read, as bytes, to hand them from a
// worker to the parent: the day, its status, and the biases and quotes of
// the minutes the rules enter and exit at.
struct DayHeader {
    std::int64_t day;
    DayStatus status;
    std::int32_t missing_pair;
    std::int64_t start;
    std::uint64_t minutes;  // of the whole session
    std::uint64_t kept;     // minutes that follow
};

struct KeptMinute {
    std::uint64_t index;
    BiasSnapshot biases;
    Quotes quotes;
};

void AppendDay(std::string& bytes, std::int64_t day, const DayTicks& ticks,
               const std::vector<int>& clock_minutes) {
    std::vector<KeptMinute> kept;
    for (const int clock : clock_minutes) {
        if (ticks.status != DayStatus::Ran) break;
        const std::int64_t i = (MomentIn(day, clock) - ticks.start) / 60;
        if (i < 0 || i >= static_cast<std::int64_t>(ticks.biases.size())) continue;
        const auto at = static_cast<std::size_t>(i);
        kept.push_back({at, ticks.biases[at], ticks.quotes[at]});
    }
    const DayHeader header{day,         ticks.status,        ticks.missing_pair,
                           ticks.start, ticks.biases.size(), kept.size()};
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(kept.data()), kept.size() * sizeof(KeptMinute));
}

// The next day out of `bytes` from `at`; false at the end or where the
// bytes are not a whole day. Only the kept minutes of `ticks` are filled;
// with no `ticks`, the day is passed over.
bool TakeDay(const std::string& bytes, std::size_t& at, std::int64_t& day, DayTicks* ticks) {
    DayHeader header{};
    if (bytes.size() - at < sizeof header) return false;
    std::memcpy(&header, bytes.data() + at, sizeof header);
    // A Monday's session holds the weekend: about 4,320 minutes.
    const std::size_t n = static_cast<std::size_t>(header.minutes);
    const std::size_t kept = static_cast<std::size_t>(header.kept);
    if (n > 10000 || kept > n || bytes.size() - at - sizeof header < kept * sizeof(KeptMinute)) {
        return false;
    }
    at += sizeof header;
    day = header.day;
    if (!ticks) {
        at += kept * sizeof(KeptMinute);
        return true;
    }
    ticks->status = header.status;
    ticks->missing_pair = header.missing_pair;
    ticks->start = header.start;
    ticks->biases.resize(n);
    ticks->quotes.resize(n);
    for (std::size_t k = 0; k < kept; ++k) {
        KeptMinute minute{};
        std::memcpy(&minute, bytes.data() + at, sizeof minute);
        at += sizeof minute;
        if (minute.index >= n) return false;
        ticks->biases[minute.index] = minute.biases;
        ticks->quotes[minute.index] = minute.quotes;
    }
    return true;
}

// The trading days from --from to --to.
std::vector<std::int64_t> TradingDays(const Options& options) {
    std::vector<std::int64_t> days;
    for (std::int64_t day = *options.from_day; day <= *options.to_day; ++day) {
        if (!common::IsWeekend(day)) days.push_back(day);
    }
    return days;
}

// Where each day's ticks lie in the workers' bytes, in day order; a
// Failure when a day is missing, comes twice or is no day of the run.
struct DayPlace {
    std::size_t worker = SIZE_MAX;
    std::size_t at = 0;
};
std::vector<DayPlace> PlaceDays(const std::vector<std::string>& received,
                                const std::vector<std::int64_t>& days) {
    std::vector<DayPlace> places(days.size());
    for (std::size_t w = 0; w < received.size(); ++w) {
        for (std::size_t at = 0; at < received[w].size();) {
            const std::size_t start = at;
            std::int64_t day = 0;
            if (!TakeDay(received[w], at, day, nullptr)) {
                throw common::Failure{"a worker's ticks came back incomplete"};
            }
            const auto it = std::lower_bound(days.begin(), days.end(), day);
            if (it == days.end() || *it != day || places[it - days.begin()].worker != SIZE_MAX) {
                throw common::Failure{"a worker's ticks of " + common::IsoDateText(day) +
                                      " came back twice or for no day of the run"};
            }
            places[it - days.begin()] = {w, start};
        }
    }
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (places[i].worker == SIZE_MAX) {
            throw common::Failure{"a worker's ticks of " + common::IsoDateText(days[i]) +
                                  " came back incomplete"};
        }
    }
    return places;
}

// Ticks every day and hands each day's ticks to `each` in day order (of a
// day ticked by a worker, only the minutes at `clock_minutes`). The
// core keeps its state in process-wide records, so the days are ticked by
// worker processes (forked, each with a copy of the bars), each taking the
// next day not yet taken until none is left, and sending the ticks back
// through a pipe; with few days, or when a worker cannot be started, this
// process ticks them.
template <typename EachDay>
void TickAllDays(const std::array<PairData, kPairCount>& data, const Options& options,
                 const std::vector<int>& clock_minutes, EachDay each) {
    const std::vector<std::int64_t> days = TradingDays(options);
    const std::size_t workers = WorkersFor(days.size(), 8, kMostTickingWorkers);
    DayTicks ticks;
    const auto tick_here = [&] {
        for (const std::int64_t day : days) {
            TickDay(day, data, options, ticks);
            each(day, ticks);
        }
    };
    SharedCounter next_day;
    if (workers < 2 || !next_day.Works()) return tick_here();
    const std::optional<std::vector<std::string>> received =
        RunInWorkers(workers, [&](std::size_t) {
            std::string bytes;
            for (std::size_t i; (i = next_day.Take()) < days.size();) {
                TickDay(days[i], data, options, ticks);
                AppendDay(bytes, days[i], ticks, clock_minutes);
            }
            return bytes;
        });
    // A worker that could not start or failed: this process ticks every day.
    if (!received) return tick_here();
    const std::vector<DayPlace> places = PlaceDays(*received, days);
    for (std::size_t i = 0; i < days.size(); ++i) {
        std::size_t at = places[i].at;
        std::int64_t day = 0;
        if (!TakeDay((*received)[places[i].worker], at, day, &ticks)) {
            throw common::Failure{"a worker's ticks of " + common::IsoDateText(days[i]) +
                                  " came back incomplete"};
        }
        each(day, ticks);
    }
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
    return biases.BasketBias;
}

}  // namespace

Figures FiguresOf(const std::vector<double>& nets) {
    Figures f;
    double won = 0, lost = 0, running = 0, peak = 0;
    for (const double net : nets) {
        ++f.trades;
        if (net > 0) {
            ++f.wins;
            won += net;
        } else {
            lost -= net;
        }
        f.net += net;
        running += net;
        peak = std::max(peak, running);
        f.drawdown = std::max(f.drawdown, peak - running);
    }
    if (f.trades > 0) {
        f.average = f.net / f.trades;
        f.profit_factor = lost > 0 ? won / lost : std::numeric_limits<double>::infinity();
    }
    return f;
}

Baseline BaselineOf(std::vector<double> totals, double rule_total) {
    Baseline baseline;
    baseline.totals = std::move(totals);
    const std::size_t n = baseline.totals.size();
    if (n == 0) return baseline;
    int beaten = 0;
    for (const double total : baseline.totals) beaten += rule_total > total;
    std::vector<double> sorted = baseline.totals;
    std::sort(sorted.begin(), sorted.end());
    baseline.median = (sorted[(n - 1) / 2] + sorted[n / 2]) / 2;
    // Nearest rank: the smallest total with at least p of the runs at or below it.
    auto rank = [&](double p) {
        std::size_t k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(n)));
        return sorted[std::clamp<std::size_t>(k, 1, n) - 1];
    };
    baseline.low = rank(0.05);
    baseline.high = rank(0.95);
    baseline.beaten = static_cast<double>(beaten) / static_cast<double>(n);
    return baseline;
}

namespace {

std::int64_t FirstOutOfSampleDay(const Options& options) {
    return options.in_sample_to ? DaysFromCivil(*options.in_sample_to + 1, 1, 1) : INT64_MAX;
}

void JudgeRules(BacktestResult& result, const Options& options) {
    std::sort(result.days.begin(), result.days.end());
    std::vector<RuleTrades> rules;
    for (const RuleResult& rule : result.rules) {
        RuleTrades trades;
        for (const Trade& trade : rule.trades) {
            trades.trades.push_back({trade.day, trade.buy_gross});
            trades.nets.push_back(trade.net);
        }
        rules.push_back(std::move(trades));
    }
    const RandomDirections directions(*options.from_day, *options.to_day, options.seeds);
    const std::int64_t split = FirstOutOfSampleDay(options);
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

BacktestResult RunBacktest(const Options& options) {
    BacktestResult result;
    std::vector<Rule> rules = ReadRules(options);
    result.spreads = ReadSpreads(options);
    for (const double spread : result.spreads) result.cost += spread;
    for (Rule& rule : rules) result.rules.push_back(RuleResult{rule, {}, {}, {}});

    const std::array<PairData, kPairCount> data = ReadAllBars(options);
    std::vector<int> clock_minutes;  // the moments the rules read
    for (const RuleResult& rule : result.rules) {
        for (const int clock : {rule.rule.enter_minute, rule.rule.exit_minute}) {
            if (std::find(clock_minutes.begin(), clock_minutes.end(), clock) ==
                clock_minutes.end()) {
                clock_minutes.push_back(clock);
            }
        }
    }
    TickAllDays(data, options, clock_minutes, [&](std::int64_t day, const DayTicks& ticks) {
        if (ticks.status == DayStatus::MissingPair) {
            ++result.days_missing_a_pair;
            if (result.missing_examples.size() < 5) {
                result.missing_examples.push_back(
                    common::IsoDateText(day) + ": " +
                    std::string(PairTable[ticks.missing_pair].symbol));
            }
            return;
        }
        if (ticks.status == DayStatus::ShortHistory) {
            ++result.days_short_history;
            return;
        }
        ++result.days_run;
        result.days.push_back(day);
        for (RuleResult& rule : result.rules) {
            const std::int64_t entry = MomentIn(day, rule.rule.enter_minute);
            const std::int64_t exit = MomentIn(day, rule.rule.exit_minute);
            const std::int64_t i = (entry - ticks.start) / 60, j = (exit - ticks.start) / 60;
            const std::int64_t count = static_cast<std::int64_t>(ticks.biases.size());
            if (i < 0 || j <= i || j >= count) continue;  // a time the clock change skipped
            const BiasSnapshot& at = ticks.biases[static_cast<std::size_t>(i)];
            const std::int32_t bias = SignalOf(at, rule.rule.signal);
            const int direction = bias >= rule.rule.threshold    ? 1
                                  : bias <= -rule.rule.threshold ? -1
                                                                 : 0;
            if (direction == 0) continue;
            const Quotes& in = ticks.quotes[static_cast<std::size_t>(i)];
            const Quotes& out = ticks.quotes[static_cast<std::size_t>(j)];
            Trade trade;
            trade.day = day;
            trade.direction = direction;
            trade.entry_utc = entry;
            trade.exit_utc = exit;
            trade.biases = at;
            trade.gross = ComputeBasketProfit(direction, in, out);
            trade.buy_gross = ComputeBasketProfit(1, in, out);
            trade.net = trade.gross - result.cost;
            rule.trades.push_back(trade);
        }
    });
    JudgeRules(result, options);
    return result;
}

namespace {

int YearOf(std::int64_t day) {
    return static_cast<int>(CivilFromDays(day).year);
}

std::string Number(double x, int decimals = 1) {
    if (std::isinf(x)) return "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

std::string FiguresRow(const std::string& label, const Figures& f) {
    char text[256];
    std::snprintf(text, sizeof text, "  %-14s %7d %6d %10s %9s %8s %10s\n", label.c_str(), f.trades,
                  f.wins, Number(f.net).c_str(), f.trades ? Number(f.average, 2).c_str() : "-",
                  f.trades ? Number(f.profit_factor, 2).c_str() : "-", Number(f.drawdown).c_str());
    return text;
}

std::vector<double> NetsOf(const std::vector<Trade>& trades, int low_year, int high_year) {
    std::vector<double> nets;
    for (const Trade& trade : trades) {
        const int year = YearOf(trade.day);
        if (year >= low_year && year <= high_year) nets.push_back(trade.net);
    }
    return nets;
}

}  // namespace

std::vector<std::string> VerdictLines(const BacktestResult& result, const Options& options) {
    const PeriodVerdict& in = result.headline;
    std::vector<std::string> lines;
    if (result.out_of_sample) {
        lines.push_back("Verdict: " +
                        SplitVerdict(in.test.adjusted, in.nets, result.out_of_sample->test.plain));
        const PeriodVerdict& out = *result.out_of_sample;
        lines.push_back("Out of sample, from " + std::to_string(*options.in_sample_to + 1) +
                        " on its own baseline: " + RunVerdict(out.test.adjusted, out.nets));
    } else {
        lines.push_back("Verdict: " + RunVerdict(in.test.adjusted, in.nets));
    }
    if (result.rules.empty()) return lines;
    const std::size_t best = BestRule(in.test.adjusted, in.nets);
    std::string beside = "  beside it";
    if (result.out_of_sample) beside += ", in sample";
    beside += ": ";
    if (result.rules.size() > 1)
        beside += "rule " + std::to_string(best + 1) + "'s";
    else
        beside += "the";
    beside += " deflated Sharpe ratio " + DeflatedText(in.deflated[best]);
    // Overfitting is a property of a grid: it needs a few rules to rank.
    if (result.rules.size() >= 4) {
        beside += "; the Probability of Backtest Overfitting ";
        beside += in.overfit ? Number(*in.overfit, 2)
                             : "too few days (" + std::to_string(in.days) + " of " +
                                   std::to_string(kOverfitLeastDays) + ")";
    }
    lines.push_back(beside);
    return lines;
}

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
        text += result.days_missing_a_pair > static_cast<int>(result.missing_examples.size())
                    ? ", ...)"
                    : ")";
    }
    text +=
        "\n  skipped, history too short:    " + std::to_string(result.days_short_history) + "\n";
    text += "Baseline: " + std::to_string(options.seeds) +
            " runs of random directions (splitmix64, seeds 1 to " + std::to_string(options.seeds) +
            "), one direction a day for every rule, the same days, moments and costs\n";
    text += "Rules tried: " + std::to_string(result.rules.size()) +
            " (the more rules tried, the likelier one beats chance by luck alone)\n";

    const std::size_t tried = result.rules.size();
    const auto headline = [](const char* label, double net, const Baseline& b) {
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
                                    PText(in.test.plain[r]) + ", deflated Sharpe ratio " +
                                    DeflatedText(in.deflated[r]);
        if (result.out_of_sample) {
            const PeriodVerdict& out = *result.out_of_sample;
            text += "  " + RuleSplitVerdict(in.test.adjusted[r], out.test.adjusted[r]) + "\n";
            text += headline("in sample: ", in.nets[r], rule.baseline);
            text += "    " + figures + "\n";
            text += headline("out of sample: ", out.nets[r], rule.out_baseline);
            text += "    adjusted p " + PText(out.test.adjusted[r]) + ", plain p " +
                    PText(out.test.plain[r]) + ", deflated Sharpe ratio " +
                    DeflatedText(out.deflated[r]) + "\n";
        } else {
            text += "  " + RuleVerdict(in.test.adjusted[r], tried) + " (" + figures + ")\n";
            text += headline("", overall.net, rule.baseline);
        }
        text += "  period          trades   wins   net pips   average  pf       drawdown\n";
        std::vector<int> years;
        for (const Trade& trade : rule.trades) {
            if (years.empty() || years.back() != YearOf(trade.day))
                years.push_back(YearOf(trade.day));
        }
        for (const int year : years) {
            std::string label = std::to_string(year);
            if (options.in_sample_to && year > *options.in_sample_to) label += " (out)";
            text += FiguresRow(label, FiguresOf(NetsOf(rule.trades, year, year)));
        }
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

std::string TradesCsv(const BacktestResult& result) {
    std::string text =
        "day,rule,direction,entry,exit,ref_bias,basket_bias,anchor_bias,gross_pips,net_pips\r\n";
    // Appended piece by piece, the dates and times digit by digit: a grid's
    // run has tens of thousands of rows. "YYYY-MM-DD" as IsoDateText and
    // "YYYY-MM-DDTHH:MM" as UtcTimeText write them, for the years 0 to 9999
    // that the options allow.
    const auto digits = [&text](std::int64_t value, int count) {
        char out[4];
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[i] = static_cast<char>('0' + value % 10);
        text.append(out, static_cast<std::size_t>(count));
    };
    const auto date = [&](std::int64_t day) {
        const CivilDate civil = CivilFromDays(day);
        if (civil.year < 0 || civil.year > 9999) return void(text += common::IsoDateText(day));
        digits(civil.year, 4);
        text += '-';
        digits(civil.month, 2);
        text += '-';
        digits(civil.day, 2);
    };
    const auto minute = [&](std::int64_t utc) {
        const std::int64_t day = FloorDiv(utc, 86400), in_day = utc - day * 86400;
        date(day);
        text += 'T';
        digits(in_day / 3600, 2);
        text += ':';
        digits(in_day / 60 % 60, 2);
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
        if (!path->empty()) *path = fs::absolute(*path).string();
    }
    OutFolder out(absolute.out);
    const BacktestResult result = RunBacktest(absolute);
    out.Write("summary.txt", SummaryText(result, options));
    out.Write("trades.csv", TradesCsv(result));
    out.Write("report.html", BacktestReportHtml(result, options));
    out.Commit();
    std::fputs(SummaryText(result, options).c_str(), stdout);
    return 0;
}

}  // namespace halyard::study

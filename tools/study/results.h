// The results the study's commands hand to their reports: plain records,
// filled by the backtest and by day.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ranking.h"
#include "log/event_log.h"
#include "market/pairs.h"
#include "study/options.h"
#include "study/verdict.h"

namespace halyard::study {

struct Trade {
    std::int64_t day;  // days since 1970
    int direction;     // +1 bought, -1 sold
    std::int64_t entry_utc, exit_utc;
    BiasSnapshot biases;     // at entry
    std::int32_t gross;      // the simulator's profit at the close, in pips
    std::int32_t buy_gross;  // what a bought basket made: the baseline's figure
    double net;              // gross less the round trip's cost
};

// Trades, wins, net pips, average, profit factor and largest drawdown of a
// run of trades in time order.
struct Figures {
    int trades = 0;
    int wins = 0;
    double net = 0;
    double average = 0;
    double profit_factor = 0;  // infinity when nothing was lost, 0 with no trade
    double drawdown = 0;       // the largest fall of the running net from a peak
};

// The baseline of a rule: one net total per seed, its median and band, and
// the share of the seeds the rule's net beats.
struct Baseline {
    std::vector<double> totals;            // seed 1 first
    double median = 0, low = 0, high = 0;  // median, 5 % and 95 %
    double beaten = 0;                     // the share of runs the rule beats
};

struct RuleResult {
    Rule rule;
    std::vector<Trade> trades;
    Baseline baseline;      // over the headline's days: the in-sample ones with --in-sample-to
    Baseline out_baseline;  // over the later days, with --in-sample-to
};

struct BacktestResult {
    std::vector<RuleResult> rules;
    std::array<double, kPairCount> spreads{};
    double cost = 0;
    int days_run = 0;
    std::vector<std::int64_t> days;  // the days run, in order
    // The verdict over the headline's days (all, or the in-sample ones), and
    // with --in-sample-to over the later days on their own.
    PeriodVerdict headline;
    std::optional<PeriodVerdict> out_of_sample;
    int days_missing_a_pair = 0;
    int days_short_history = 0;
    std::vector<std::string> missing_examples;  // "2025-01-14: GBPCHF"
    // Ticked days on which a pair's last bar came more than 15 minutes
    // before 17:00 New York: its quote at a later moment is an older price.
    int days_stopping_early = 0;
    std::vector<std::string> early_examples;  // "2025-01-14: GBPCHF's last bar 2025-01-14 13:00"
};

struct DayTick {
    std::int64_t second;  // UTC
    BiasSnapshot biases;
    std::array<std::int32_t, kPairCount> moves;  // PairTable order
    std::array<int, kPairCount> ranking;         // the pair of each row, top first
    std::string profit;                          // the profit box's text
};

// A row the anchor tracker added, at the tick that added it.
struct AnchorMark {
    std::int64_t second;
    std::int32_t anchor_bias;
    std::string row;
};

struct DayRun {
    std::vector<DayTick> ticks;
    std::vector<AnchorMark> anchors;
    std::vector<LogRow> rows;        // newest first, as Save Log writes them
    std::int64_t open_second = -1;   // the Buy or Sell, -1 when none
    std::int64_t close_second = -1;  // the Close, -1 when none
    int direction = 0;               // +1 bought, -1 sold
    std::string reference_date;      // the chosen Reference Day's date, as its history line has it
};

}  // namespace halyard::study

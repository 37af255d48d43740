// halyard-study backtest's verdict, the program run on bars written here:
// on random walks a grid of 50 rules finds no rule that beats chance once
// the rules tried are counted, and on bars with a planted edge it finds the
// rule that trades it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/ranking.h"
#include "child_process.h"
#include "common/walk.h"
#include "market/pairs.h"
#include "support.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace test;

Outcome RunStudy(const std::vector<std::string>& args) {
    return Run(HALYARD_STUDY, args);
}

// The walks draw from the walk's own splitmix64 generator.
using Draws = common::Random;

std::string UtcMinuteText(std::int64_t utc) {
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

// 2025-01-01 00:00 UTC.
constexpr std::int64_t kYearStart = 1735689600;

// Hourly bars of 2025 for the 14 pairs, each a random walk of about 30 pips
// a day (an hour's step 30 / sqrt(24) pips), from Sunday 22:00 to Friday
// 21:00 UTC. With `edge`, the seven pairs of the first group also drift 40
// pips over each day (22:00 to 22:00 UTC) in a direction drawn for the day,
// so that a move seen at the entry goes on to the exit.
void WriteWalkBars(const TempWorkDir& dir, const std::string& folder, std::uint64_t seed,
                   bool edge) {
    fs::create_directories(dir.Path() / folder);
    Draws draws{seed};
    std::vector<std::string> texts(kPairCount, "Date,Open,High,Low,Close\r\n");
    std::vector<double> pips(kPairCount, 0);
    int direction = 1;
    const double step = 30 / std::sqrt(24.0);
    for (std::int64_t t = kYearStart; t < kYearStart + 365 * 86400LL; t += 3600) {
        const std::int64_t hour = t / 3600 % 24;
        if (hour == 22) direction = (draws.Next() >> 63) == 0 ? 1 : -1;
        const std::int64_t weekday = (t / 86400 + 4) % 7;  // 0 Sunday
        const bool open =
            !(weekday == 6 || (weekday == 5 && hour >= 22) || (weekday == 0 && hour < 22));
        for (const PairSlot& pair : PairTable) {
            pips[pair.index] += step * draws.Normal();
            const bool first_group = InFirstGroup(pair.index);
            // A first-group pair's move counts as its price rises.
            if (edge && first_group) pips[pair.index] += direction * 40.0 / 24;
            if (!open) continue;
            char price[32];
            const double level = kLevels[pair.index] + pips[pair.index] / pair.pip_factor;
            std::snprintf(price, sizeof price, pair.pip_factor == 100 ? "%.3f" : "%.5f", level);
            texts[pair.index] +=
                UtcMinuteText(t) + "," + price + "," + price + "," + price + "," + price + "\r\n";
        }
    }
    for (const PairSlot& pair : PairTable)
        dir.Write(folder + "/" + std::string(pair.symbol) + ".csv", texts[pair.index]);
}

// 50 rules: the Basket and the Ref. Bias, five thresholds, five windows.
std::string FiftyRules() {
    std::string grid;
    for (const char* signal : {"basket", "ref"}) {
        for (const char* threshold : {"0", "25", "50", "100", "200"}) {
            for (const char* window :
                 {"02:00 09:00", "03:00 11:00", "06:00 14:00", "08:00 16:00", "10:00 15:00"}) {
                grid += std::string(signal) + " " + threshold + " " + window + "\n";
            }
        }
    }
    return grid;
}

// The line after "Rule N: TEXT" that holds its verdict.
std::string RuleVerdictLine(const std::string& summary, const std::string& rule) {
    const std::size_t at = summary.find(": " + rule + "\n");
    if (at == std::string::npos) return "";
    const std::size_t start = summary.find('\n', at) + 1;
    return summary.substr(start, summary.find('\n', start) - start);
}

TEST(StudyVerdict, FindsNoRuleOnRandomWalksAndThePlantedOneOnAnEdge) {
    TempWorkDir dir;
    dir.Write("grid.txt", FiftyRules());
    const auto backtest = [&](const char* bars, const char* out) {
        const Outcome study =
            RunStudy({"backtest", "--bars", bars, "--from", "2025-01-13", "--to", "2025-12-30",
                      "--grid", "grid.txt", "--spread-pips", "0.1", "--out", out});
        EXPECT_EQ(study.exit_code, 0) << study.err;
        return dir.Read(std::string(out) + "/summary.txt");
    };
    for (const std::uint64_t seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        const std::string bars = "walk" + std::to_string(seed);
        WriteWalkBars(dir, bars, seed, false);
        const std::string summary = backtest(bars.c_str(), "out");
        EXPECT_NE(summary.find("Verdict: No rule beats chance once the 50 rules tried are counted"),
                  std::string::npos)
            << summary.substr(0, 2000);
        EXPECT_NE(summary.find("runs of random directions (splitmix64, seeds 1 to 1000)"),
                  std::string::npos);
    }
    WriteWalkBars(dir, "edge", 13, true);
    const std::string summary = backtest("edge", "edge-out");
    EXPECT_EQ(summary.find("Verdict: No rule"), std::string::npos) << summary.substr(0, 2000);
    EXPECT_EQ(RuleVerdictLine(summary, "basket 50 08:00 16:00")
                  .rfind("  beats chance after the 50 rules tried (adjusted p \u2264 1/1001", 0),
              0U)
        << summary;
}

// ------------------------------------------------ a fixture with a known answer

// A fixture day: New York is UTC-5 in winter, UTC-4 from the second Sunday
// of March to the first Sunday of November. Every pair has a bar at 01:00
// New York at its level; EURUSD stands `entry` pips off its level at 08:00
// (3 more at 09:00), `exit` pips off at 15:00 (4 more at 16:00), and is back
// at its level at 16:30, so every day closes at the level.
struct FixtureDay {
    const char* date;
    int utc_minus_new_york;  // hours
    int entry, exit;
    int number;  // the day's draw: days since 2025-03-07, plus 1
};
// 2025-03-06 only gives the first day its previous close.
constexpr FixtureDay kDays[] = {
    {"2025-03-06", 5, 0, 0, 0},
    {"2025-03-07", 5, 30, 46, 1},       // Friday before the March change
    {"2025-03-10", 4, -30, -62, 4},     // Monday after it
    {"2025-07-15", 4, 0, 64, 131},      // July
    {"2025-10-31", 4, 40, 47, 239},     // Friday before the November change
    {"2025-11-03", 5, 35, -93, 242},    // Monday after it
    {"2026-01-06", 5, -50, -306, 306},  // out of sample
    {"2026-01-07", 5, 30, 542, 307},
};

std::string FixtureBar(const FixtureDay& day, int hour, int minute, int pair, int pips) {
    char price[32];
    const double level = kLevels[pair] + static_cast<double>(pips) / PairTable[pair].pip_factor;
    std::snprintf(price, sizeof price, PairTable[pair].pip_factor == 100 ? "%.3f" : "%.5f", level);
    char line[200];
    std::snprintf(line, sizeof line, "%s %02d:%02d,%s,%s,%s,%s\r\n", day.date,
                  hour + day.utc_minus_new_york, minute, price, price, price, price);
    return line;
}

void WriteFixtureBars(const TempWorkDir& dir) {
    fs::create_directories(dir.Path() / "bars");
    for (const PairSlot& pair : PairTable) {
        std::string text = "Date,Open,High,Low,Close\r\n";
        for (const FixtureDay& day : kDays) {
            text += FixtureBar(day, 1, 0, pair.index, 0);
            if (pair.index != EURUSD) continue;
            text += FixtureBar(day, 8, 0, EURUSD, day.entry);
            text += FixtureBar(day, 9, 0, EURUSD, day.entry + 3);
            text += FixtureBar(day, 15, 0, EURUSD, day.exit);
            text += FixtureBar(day, 16, 0, EURUSD, day.exit + 4);
            text += FixtureBar(day, 16, 30, EURUSD, 0);
        }
        dir.Write("bars/" + std::string(pair.symbol) + ".csv", text);
    }
}

// The baseline line of a rule over the fixture days `first` to `last`
// (indices into kDays) whose bias reaches `threshold`, worked out here from
// the published generator: seed k's draw n decides day n, a bought basket
// made exit - entry, each trade costs 7 pips. Nearest-rank band edges.
struct ExpectedBaseline {
    std::vector<double> totals;
    std::string line;
};
ExpectedBaseline BaselineOver(int first, int last, int threshold, double net, int seeds) {
    ExpectedBaseline expected;
    for (int seed = 1; seed <= seeds; ++seed) {
        double total = 0;
        for (int d = first; d <= last; ++d) {
            if (std::abs(kDays[d].entry) < threshold) continue;
            Draws draws{static_cast<std::uint64_t>(seed) +
                        static_cast<std::uint64_t>(kDays[d].number - 1) * 0x9E3779B97F4A7C15ULL};
            const int direction = (draws.Next() >> 63) == 0 ? 1 : -1;
            total += direction * (kDays[d].exit - kDays[d].entry) - 7.0;
        }
        expected.totals.push_back(total);
    }
    std::vector<double> sorted = expected.totals;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const auto rank = [&](double p) {
        return sorted[static_cast<std::size_t>(std::ceil(p * static_cast<double>(n))) - 1];
    };
    int beaten = 0;
    for (const double total : expected.totals) beaten += net > total;
    char text[200];
    std::snprintf(
        text, sizeof text,
        "net %.1f pips; baseline median %.1f, 5 %%-95 %% band %.1f to %.1f; beats %.0f %%", net,
        (sorted[(n - 1) / 2] + sorted[n / 2]) / 2, rank(0.05), rank(0.95),
        100.0 * beaten / static_cast<double>(n));
    expected.line = text;
    return expected;
}

TEST(StudyVerdict, GivesAFixturesKnownAnswerAcrossClockChangesAndTheSampleSplit) {
    TempWorkDir dir;
    WriteFixtureBars(dir);
    // A trades at a bias of exactly 30 or -30; B at T = 0 also on a bias of 0.
    dir.Write("grid.txt", "basket 30 08:00 15:00\nbasket 0 08:00 15:00\n");
    const std::vector<std::string> common = {"backtest",   "--bars",        "bars",       "--from",
                                             "2025-03-07", "--to",          "2026-01-07", "--grid",
                                             "grid.txt",   "--spread-pips", "0.5"};
    const auto run = [&](std::vector<std::string> more, const std::string& out) {
        std::vector<std::string> args = common;
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--out", out});
        const Outcome study = RunStudy(args);
        EXPECT_EQ(study.exit_code, 0) << study.err;
    };
    run({"--seeds", "23", "--in-sample-to", "2025"}, "split");

    // Entries at 08:00 New York: 13:00 UTC in winter, 12:00 in summer; the
    // bars stamped on the entry and exit minutes are the ones read. Gross is
    // exit - entry for a buy; net takes off 14 x 0.5 pips.
    const char* a = ",basket 30 08:00 15:00,";
    const char* b = ",basket 0 08:00 15:00,";
    const std::vector<std::string> trades = {
        "day,rule,direction,entry,exit,ref_bias,basket_bias,anchor_bias,gross_pips,net_pips",
        std::string("2025-03-07") + a + "buy,2025-03-07T13:00Z,2025-03-07T20:00Z,30,30,30,16,9.00",
        std::string("2025-03-10") + a +
            "sell,2025-03-10T12:00Z,2025-03-10T19:00Z,-30,-30,-30,32,25.00",
        std::string("2025-10-31") + a + "buy,2025-10-31T12:00Z,2025-10-31T19:00Z,40,40,40,7,0.00",
        std::string("2025-11-03") + a +
            "buy,2025-11-03T13:00Z,2025-11-03T20:00Z,35,35,35,-128,-135.00",
        std::string("2026-01-06") + a +
            "sell,2026-01-06T13:00Z,2026-01-06T20:00Z,-50,-50,-50,256,249.00",
        std::string("2026-01-07") + a +
            "buy,2026-01-07T13:00Z,2026-01-07T20:00Z,30,30,30,512,505.00",
        std::string("2025-03-07") + b + "buy,2025-03-07T13:00Z,2025-03-07T20:00Z,30,30,30,16,9.00",
        std::string("2025-03-10") + b +
            "sell,2025-03-10T12:00Z,2025-03-10T19:00Z,-30,-30,-30,32,25.00",
        std::string("2025-07-15") + b + "buy,2025-07-15T12:00Z,2025-07-15T19:00Z,0,0,0,64,57.00",
        std::string("2025-10-31") + b + "buy,2025-10-31T12:00Z,2025-10-31T19:00Z,40,40,40,7,0.00",
        std::string("2025-11-03") + b +
            "buy,2025-11-03T13:00Z,2025-11-03T20:00Z,35,35,35,-128,-135.00",
        std::string("2026-01-06") + b +
            "sell,2026-01-06T13:00Z,2026-01-06T20:00Z,-50,-50,-50,256,249.00",
        std::string("2026-01-07") + b +
            "buy,2026-01-07T13:00Z,2026-01-07T20:00Z,30,30,30,512,505.00",
    };
    std::vector<std::string> written;
    {
        const std::string csv = dir.Read("split/trades.csv");
        for (std::size_t at = 0; at < csv.size();) {
            const std::size_t end = csv.find("\r\n", at);
            written.push_back(csv.substr(at, end - at));
            at = end == std::string::npos ? csv.size() : end + 2;
        }
    }
    EXPECT_EQ(written, trades);

    // A in sample: 9, 25, 0 (gross = cost: no win), -135; out of sample 249
    // and 505, no loss: profit factor inf.
    const std::string split = dir.Read("split/summary.txt");
    for (const char* row : {
             "  2025                 4      2     -101.0    -25.25     0.25      135.0",
             "  2026 (out)           2      2      754.0    377.00      inf        0.0",
             "  in sample            4      2     -101.0    -25.25     0.25      135.0",
             "  out of sample        2      2      754.0    377.00      inf        0.0",
             "  overall              6      4      653.0    108.83     5.84      135.0",
             // B: 9, 25, 57, 0, -135 in 2025.
             "  in sample            5      3      -44.0     -8.80     0.67      135.0",
         }) {
        EXPECT_NE(split.find(row), std::string::npos) << row << "\n" << split;
    }
    // The cost in the first lines; each baseline over its own days only.
    EXPECT_LT(split.find("Round trip's cost: 7.00 pips"), split.find("Days: ")) << split;
    EXPECT_NE(split.find("  in sample: " + BaselineOver(1, 5, 30, -101, 23).line),
              std::string::npos)
        << BaselineOver(1, 5, 30, -101, 23).line << "\n"
        << split;
    EXPECT_NE(split.find("  out of sample: " + BaselineOver(6, 7, 30, 754, 23).line),
              std::string::npos)
        << BaselineOver(6, 7, 30, 754, 23).line << "\n"
        << split;

    // The whole run with 23 seeds, whose totals for B all differ: the band's
    // edges are the 2nd and the 22nd of them.
    run({"--seeds", "23"}, "whole");
    const ExpectedBaseline whole = BaselineOver(1, 7, 0, 710, 23);
    std::vector<double> distinct = whole.totals;
    std::sort(distinct.begin(), distinct.end());
    ASSERT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const std::string summary = dir.Read("whole/summary.txt");
    EXPECT_NE(
        summary.find("  overall              7      5      710.0    101.43     6.26      135.0"),
        std::string::npos)
        << summary;
    EXPECT_NE(summary.find("  " + whole.line), std::string::npos) << whole.line << "\n" << summary;
    // The report's table gives the same band.
    const std::size_t band = whole.line.find("band ") + 5;
    const std::string edges = whole.line.substr(band, whole.line.find(';', band) - band);
    EXPECT_NE(dir.Read("whole/report.html").find("<td class=n>" + edges + "</td>"),
              std::string::npos)
        << edges;

    // The default: 1000 seeds.
    run({}, "default");
    const std::string by_default = dir.Read("default/summary.txt");
    EXPECT_NE(by_default.find("seeds 1 to 1000)"), std::string::npos) << by_default;
    EXPECT_NE(by_default.find("  " + BaselineOver(1, 7, 0, 710, 1000).line), std::string::npos)
        << BaselineOver(1, 7, 0, 710, 1000).line << "\n"
        << by_default;
}

}  // namespace
}  // namespace halyard

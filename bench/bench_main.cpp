// Runs the benchmarks inside one QApplication on the offscreen platform and,
// with --table, prints each figure beside its floor and its target.
//
//   halyard_bench                 the benchmarks, reported as usual
//   halyard_bench --table FILE    the usual report into FILE, the table on
//                                 standard output
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "day_bench.h"
#include "study_bench.h"

namespace halyard::bench {
namespace {

// Keeps the figure of every benchmark as the console reporter prints it.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    // What the table keeps of one benchmark: its real time per iteration in nanoseconds whatever
    // unit it reports in, and its counters by name, with the values the library finished
    // computing.
    struct Figure {
        double real_ns = 0;
        std::map<std::string, double> counters;
    };

    // Decides which of the reported runs stands for its benchmark in the table, then hands all of
    // them on to the base class. The choice rests on ranks remembered between calls, so it does
    // not depend on the order in which the aggregates arrive.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The fastest repetition where there is one, else the median,
            // else the one run.
            int rank = 0;
            // With repetitions the single runs keep rank 0 and are skipped, as are the mean and
            // the deviation; the median (2) gives way to the minimum (3). The minimum exists where
            // FastestRepetition was applied.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") rank = 3;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") rank = 2;
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) rank = 1;
            if (run.error_occurred || rank == 0) continue;
            // The key is the function name and its arguments, as in
            // BM_AddLogRow/rows:1000/shown:1. BuildTable looks figures up by exactly this text, so
            // renaming a benchmark or an argument turns its rows into "missing".
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            // A name not seen before starts at 0 and so accepts rank 1. An equal rank replaces the
            // earlier figure.
            if (ranks[name] > rank) continue;
            ranks[name] = rank;
            Figure figure;
            // The adjusted time is in the benchmark's own unit; dividing by that unit's multiplier
            // gives seconds, and 1e9 makes nanoseconds. 2.5 us becomes 2.5 * 1e9 / 1e6 = 2500.
            figure.real_ns =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [key, counter] : run.counters) figure.counters[key] = counter.value;
            figures[name] = figure;
        }
        // The base class still prints the full report, to the stream main() has set.
        ConsoleReporter::ReportRuns(runs);
    }

    // Read by main() once the benchmarks have run; a benchmark that was filtered out or failed has
    // no entry.
    std::map<std::string, Figure> figures;

  private:
    // The rank of the run now held in `figures`, under the same key.
    std::map<std::string, int> ranks;
};

// One line of the table, with its cells already turned into text. Rows are built by position, so
// the order of the fields must match that of every initializer and of the header in PrintTable.
struct Row {
    std::string figure, ours, floor, ratio, target, met;
};

// A row of the table and, when it misses its target for a known reason,
// that reason, printed under the table.
struct Table {
    std::vector<Row> rows;
    // PrintTable puts "Not met, " before each note, so a note has to read on from there.
    std::vector<std::string> notes;
    std::vector<std::string> remarks;  // printed under the table as they are
};

// The format must take exactly one double. Text beyond 63 characters is cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Three states: an empty optional means that a figure was missing and nothing could be judged,
// which must not read as a missed target.
std::string YesNo(std::optional<bool> met) {
    return !met ? "?" : *met ? "yes" : "no";
}

// The table of figures, floors and targets.
Table BuildTable(const std::map<std::string, TableReporter::Figure>& figures) {
    // Lookups return an empty optional instead of 0, so that a benchmark left out of the run shows
    // as "missing" and cannot pass a "less than" target by accident.
    auto ns = [&](const std::string& name) -> std::optional<double> {
        const auto found = figures.find(name);
        if (found == figures.end()) return std::nullopt;
        return found->second.real_ns;
    };
    auto counter = [&](const std::string& name, const std::string& key) -> std::optional<double> {
        const auto found = figures.find(name);
        if (found == figures.end()) return std::nullopt;
        const auto value = found->second.counters.find(key);
        if (value == found->second.counters.end()) return std::nullopt;
        return value->second;
    };
    // The scale divides the stored figure into the unit of the label: 1e3 for ns to us, 1e6 for ns
    // to ms, 1 for counters already in their unit.
    auto shown = [](std::optional<double> value, const char* format, double scale) {
        return value ? Format(format, *value / scale) : std::string("missing");
    };
    Table table;
    std::vector<Row>& rows = table.rows;

    // A figure against a floor, met when ours / floor is at most `limit`.
    auto ratio_row = [&](const std::string& label, std::optional<double> ours,
                         std::optional<double> floor, const char* format, double scale,
                         double limit) {
        std::optional<bool> met;
        std::string ratio = "missing";
        // A floor of zero leaves the ratio "missing" and the verdict "?", which also keeps the
        // division defined.
        if (ours && floor && *floor > 0) {
            ratio = Format("%.2f", *ours / *floor);
            // The verdict uses the unrounded ratio: 1.304 against a limit of 1.3 prints as 1.30
            // and is still "no".
            met = *ours / *floor <= limit;
        }
        rows.push_back(Row{label, shown(ours, format, scale), shown(floor, format, scale), ratio,
                           Format("<= %.1f", limit), YesNo(met)});
    };
    // An absolute figure, met when it is below `limit` (in the figure's unit).
    auto absolute_row = [&](const std::string& label, std::optional<double> ours,
                            const char* format, double scale, double limit, const char* unit) {
        std::optional<bool> met;
        // The limit is in the printed unit, so the figure is scaled before the comparison; with
        // scale 1e3 and limit 2000, anything from 2,000,000 ns up fails.
        if (ours) met = *ours / scale < limit;
        rows.push_back(Row{label, shown(ours, format, scale), "-", "-",
                           "< " + Format("%g", limit) + " " + unit, YesNo(met)});
    };
    // Memory against a floor, met when ours is at most `limit` MiB above it.
    auto memory_row = [&](const std::string& label, std::optional<double> ours,
                          std::optional<double> floor, double limit) {
        std::optional<bool> met;
        std::string above = "missing";
        if (ours && floor) {
            // The ratio column carries a signed difference here. Memory that shrank gives a
            // negative value and meets the target.
            above = Format("%+.2f MiB", *ours - *floor);
            met = *ours - *floor <= limit;
        }
        rows.push_back(Row{label, shown(ours, "%.2f MiB", 1), shown(floor, "%.2f MiB", 1), above,
                           "<= +" + Format("%g", limit) + " MiB", YesNo(met)});
    };

    ratio_row("1 RefreshQuotes (us) / 14 open+read+close", ns("BM_RefreshQuotes"),
              ns("BM_QuoteFilesFloor"), "%.2f", 1e3, 1.3);
    ratio_row("1 RefreshQuotes (us) / 14 open+read+fstat+close", ns("BM_RefreshQuotes"),
              ns("BM_QuoteFilesFstatFloor"), "%.2f", 1e3, 1.1);
    ratio_row("1 RefreshQuotes (us) / the same, the 14 closed together", ns("BM_RefreshQuotes"),
              ns("BM_QuoteFilesClosedTogetherFloor"), "%.2f", 1e3, 1.1);
    absolute_row("2 ComputeRanking with 3 biases (ns)", ns("BM_ComputeRanking"), "%.1f", 1, 1000,
                 "ns");
    absolute_row("2 ComputeBasketProfit (ns)", ns("BM_ComputeBasketProfit"), "%.1f", 1, 1000, "ns");
    ratio_row("3 RunTimerTick, Real-Time Mode on (us) / honest floor", ns("BM_RunTimerTick"),
              ns("BM_TickFloor"), "%.1f", 1e3, 1.2);
    ratio_row("3 RunTimerTick + repaint (us) / floor + stock-style repaint",
              ns("BM_RunTimerTickAndRepaint"), ns("BM_TickFloorAndRepaint"), "%.1f", 1e3, 1.2);
    absolute_row("3 RunTimerTick, absolute (us)", ns("BM_RunTimerTick"), "%.1f", 1e3, 2000, "us");
    absolute_row("3 RunTimerTick + repaint, absolute (us)", ns("BM_RunTimerTickAndRepaint"), "%.1f",
                 1e3, 5000, "us");
    // Start-up as pairs of runs: the median of the pairs' ratios, with its
    // quartiles, and the median of what ours adds in each pair.
    auto paired_rows = [&](const std::string& label, const std::string& name, const char* format,
                           const char* unit, double ratio_limit, double extra_limit) {
        // All start-up figures are counters of the one benchmark BM_StartUp. `name` is part of
        // their keys: "ms" reads ms_ratio, ms_ratio_p25, ms_extra, ours_ms and bare_ms.
        const auto value = [&](const std::string& key) { return counter("BM_StartUp", key); };
        const auto ratio = value(name + "_ratio");
        const auto p25 = value(name + "_ratio_p25");
        const auto p75 = value(name + "_ratio_p75");
        const auto extra = value(name + "_extra");
        const auto pairs = value("pairs");
        std::string ratio_text = "missing";
        std::optional<bool> met;
        // The quartiles are only shown, but without them the ratio is not judged either. The
        // median of the paired ratios need not equal the two shown figures divided by each other.
        if (ratio && p25 && p75) {
            ratio_text = Format("%.3f", *ratio) + " [" + Format("%.3f", *p25) + "-" +
                         Format("%.3f", *p75) + "]";
            met = *ratio <= ratio_limit;
        }
        rows.push_back(Row{label + ", median of " + (pairs ? Format("%.0f", *pairs) : "?") +
                               " paired ratios [quartiles]",
                           shown(value("ours_" + name), format, 1),
                           shown(value("bare_" + name), format, 1), ratio_text,
                           Format("<= %.1f", ratio_limit), YesNo(met)});
        // A separate verdict on the added amount, so a start-up can meet the ratio and miss this
        // limit, or the other way round.
        std::optional<bool> small;
        if (extra) small = *extra <= extra_limit;
        rows.push_back(Row{label + ", ours minus bare, median of the pairs",
                           shown(extra, ("%+" + std::string(format + 1)).c_str(), 1), "-", "-",
                           "<= +" + Format("%g", extra_limit) + " " + unit, YesNo(small)});
    };
    paired_rows("4 start-up to first paint (ms) / bare widgets", "ms", "%.1f", "ms", 1.1, 20);
    paired_rows("5 start-up peak RSS (MiB) / bare widgets", "rss_mib", "%.2f", "MiB", 1.2, 4);
    // Kept in variables because the 1k figure is the floor of the next two rows and both are
    // needed again for the slope in the note.
    const std::optional<double> add_1k = ns("BM_AddLogRow/rows:1000/shown:1");
    const std::optional<double> add_100k = ns("BM_AddLogRow/rows:100000/shown:1");
    // The base of the comparison has no target of its own, hence the dashes.
    rows.push_back(Row{"6 AddLogRow + relayout + repaint, 1k rows (us)", shown(add_1k, "%.1f", 1e3),
                       "-", "-", "-", "-"});
    ratio_row("6 AddLogRow + relayout + repaint, 10k rows / 1k",
              ns("BM_AddLogRow/rows:10000/shown:1"), add_1k, "%.1f", 1e3, 2.0);
    ratio_row("6 AddLogRow + relayout + repaint, 100k rows / 1k", add_100k, add_1k, "%.1f", 1e3,
              2.0);
    const std::optional<double> call_1k = ns("BM_AddLogRow/rows:1000/shown:0");
    const std::optional<double> call_100k = ns("BM_AddLogRow/rows:100000/shown:0");
    // The call alone does not grow with the log.
    ratio_row("6 AddLogRow call alone, 100k rows (us) / 1k", call_100k, call_1k, "%.2f", 1e3, 1.5);
    // The second row from the end is the 100k / 1k row with relayout and repaint, since the
    // call-alone row was pushed last. A row added between them would make this test, and the words
    // "the row below", point at the wrong row.
    if (rows[rows.size() - 2].met == "no" && add_1k && add_100k) {
        table.notes.push_back(rows[rows.size() - 2].figure + ": " +
                              Format("%.0f ns", (*add_100k - *add_1k) / 99000) +
                              " more for every row already in the list, in the list view's "
                              "relayout after each row inserted at the top; the call alone "
                              "stays flat (the row below).");
    }
    absolute_row("6 SaveLog of 100k rows (ms)", ns("BM_SaveLog/100000"), "%.1f", 1e6, 200, "ms");
    memory_row("7 RSS after 86,400 ticks / after 1,000",
               counter("BM_DayFastForward", "rss_end_mib"),
               counter("BM_DayFastForward", "rss_early_mib"), 2);
    // Row 8: CPU time on one thread, each the median of 5 pairs of runs.
    const auto study = [&](const std::string& name, const std::string& key) {
        return counter(name, key);
    };
    // A figure of the study against a floor, from the counters of `name`.
    auto study_row = [&](const std::string& label, const std::string& name, const std::string& key,
                         std::optional<double> limit, const std::string& floor_key = "_floor_ms",
                         const std::string& ratio_key = "_ratio") {
        // The keys are joined from the prefix: "year" reads year_ours_ms, year_floor_ms and
        // year_ratio. The ratio comes from the benchmark and is not recomputed from the two times
        // shown.
        const auto ours = study(name, key + "_ours_ms");
        const auto floor = study(name, key + floor_key);
        const auto ratio = study(name, key + ratio_key);
        std::optional<bool> met;
        if (ratio && limit) met = *ratio <= *limit;
        // Without a limit the row is there for comparison: its target is "-" and its last cell
        // "info", even when the ratio is missing.
        rows.push_back(Row{label, shown(ours, "%.0f", 1), shown(floor, "%.0f", 1),
                           ratio ? Format("%.2f", *ratio) : "missing",
                           limit ? Format("<= %.2f", *limit) : "-", limit ? YesNo(met) : "info"});
    };
    study_row("8 a year, one rule, CPU ms / plain one-pass reader", "BM_StudyYearOneRule", "year",
              2.0);
    study_row("8 a year, one rule, CPU ms / memchr line count (the limit)", "BM_StudyYearOneRule",
              "year", std::nullopt, "_count_ms", "_count_ratio");
    // A limit below 1 asks for a speed-up: at most a tenth of the script's CPU time.
    study_row("8 five years, one rule, CPU ms / the pandas script's process",
              "BM_StudyFiveYearsPeer", "five", 0.1);
    study_row("8 twenty years, one rule, CPU ms / plain one-pass reader", "BM_StudyTwentyYears",
              "twenty", 2.0);
    study_row("8 twenty years, one rule, CPU ms / memchr line count (the limit)",
              "BM_StudyTwentyYears", "twenty", std::nullopt, "_count_ms", "_count_ratio");
    {
        const auto one = study("BM_StudyTwentyYears", "twenty_wall_s");
        const auto on_k = study("BM_StudyTwentyYears", "twenty_wall_k_s");
        const auto on_8 = study("BM_StudyTwentyYears", "twenty_wall_8_s");
        const auto k = study("BM_StudyTwentyYears", "twenty_k");
        std::optional<bool> met;
        if (on_8) met = *on_8 <= 1.5;
        rows.push_back(Row{"8 twenty years, --jobs 8, wall s (8 cores free)",
                           shown(on_8, "%.2f", 1), "-", "-", "<= 1.5 s", YesNo(met)});
        std::optional<double> ratio;
        // Compares with perfect scaling: 4 s on one job and K = 4 would ideally take 1 s, so 1.2 s
        // gives 1.20 and meets 1.40.
        if (one && on_k && k && *one > 0) ratio = *on_k / (*one / *k);
        // `met` is shared by the three rows of this block; without the reset a missing counter
        // would inherit the verdict of the row before.
        met.reset();
        if (ratio) met = *ratio <= 1.4;
        rows.push_back(Row{"8 twenty years, --jobs K wall s / (--jobs 1 wall / K), K = " +
                               (k ? Format("%.0f", *k) : "?"),
                           shown(on_k, "%.2f", 1), shown(one, "%.2f", 1),
                           ratio ? Format("%.2f", *ratio) : "missing", "<= 1.40", YesNo(met)});
        const auto rss = study("BM_StudyTwentyYears", "twenty_most_rss_mb");
        met.reset();
        if (rss) met = *rss <= 150;
        rows.push_back(Row{"8 twenty years, peak RSS MB at --jobs 1, K and 8",
                           shown(rss, "%.1f", 1), "-", "-", "<= 150 MB", YesNo(met)});
    }
    study_row("8 100 rules x 1000 seeds, CPU ms / one rule's whole run", "BM_StudyBacktestGrid",
              "grid", 1.5);
    study_row("8 day over 86,400 s, CPU ms / recording + headless ticks", "BM_StudyDay", "day",
              2.0);
    // Printed only when the study benchmark ran and left its counter.
    if (const auto load = study("BM_StudyYearOneRule", "load")) {
        table.remarks.push_back(Format("Row 8 was measured at a load average of %.1f", *load) +
                                " (one minute).");
    }
    return table;
}

// Writes the table to standard output in Markdown form, in two passes: the first finds the widest
// cell of each column, the second pads to it.
void PrintTable(const Table& table) {
    const std::vector<Row>& rows = table.rows;
    const Row header{"figure", "ours", "floor", "ratio", "target", "met"};
    std::size_t width[6] = {};
    auto widen = [&](const Row& row) {
        const std::string* cells[6] = {&row.figure, &row.ours,   &row.floor,
                                       &row.ratio,  &row.target, &row.met};
        for (int c = 0; c < 6; ++c) width[c] = std::max(width[c], cells[c]->size());
    };
    widen(header);
    for (const Row& row : rows) widen(row);
    auto print = [&](const Row& row) {
        std::printf("| %-*s | %*s | %*s | %*s | %-*s | %-*s |\n", int(width[0]), row.figure.c_str(),
                    int(width[1]), row.ours.c_str(), int(width[2]), row.floor.c_str(),
                    int(width[3]), row.ratio.c_str(), int(width[4]), row.target.c_str(),
                    int(width[5]), row.met.c_str());
    };
    print(header);
    // Two more dashes than the width, for the space on each side of a cell.
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(width[0] + 2, '-').c_str(),
                std::string(width[1] + 2, '-').c_str(), std::string(width[2] + 2, '-').c_str(),
                std::string(width[3] + 2, '-').c_str(), std::string(width[4] + 2, '-').c_str(),
                std::string(width[5] + 2, '-').c_str());
    for (const Row& row : rows) print(row);
    for (const std::string& note : table.notes) std::printf("\nNot met, %s\n", note.c_str());
    for (const std::string& remark : table.remarks) std::printf("\n%s\n", remark.c_str());
}
}  // namespace
}  // namespace halyard::bench

int main(int argc, char** argv) {
    // The last argument 0 keeps a value the caller has already set. Both variables must be in
    // place before the QApplication is built, since it picks its platform and locale from the
    // environment then.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 0);
    std::fesetround(FE_TONEAREST);
    QApplication application(argc, argv);
    // The two child modes return before the benchmark library sees the arguments, which would
    // otherwise reject them as unknown.
    if (argc > 1 && std::strcmp(argv[1], halyard::bench::kDayArgument) == 0) {
        return halyard::bench::RunDay();
    }
    if (argc > 2 && std::strcmp(argv[1], halyard::bench::kWriteWalkBarsArgument) == 0) {
        return halyard::bench::WriteWalkBars(argv[2]);
    }

    // --table FILE is ours; everything else goes to Google Benchmark.
    const char* report_file = nullptr;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        // A --table with no file after it falls through to the library, is reported as
        // unrecognized and ends the program with 1. Given twice, the last file counts.
        if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
            report_file = argv[++i];
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    // Initialize takes out the flags it knows and lowers `count`; what is left besides the program
    // name is an error.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    halyard::bench::TableReporter reporter;
    std::ofstream report;
    if (report_file) {
        // The library's report goes to the file, which leaves standard output to the table alone.
        report.open(report_file);
        reporter.SetOutputStream(&report);
        reporter.SetErrorStream(&report);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    halyard::bench::StopProgram();
    benchmark::Shutdown();
    // Works from the figures copied into the reporter, so it can run after the program and the
    // library have shut down. A missed target shows in the table and not in the exit code.
    if (report_file) halyard::bench::PrintTable(halyard::bench::BuildTable(reporter.figures));
    return 0;
}

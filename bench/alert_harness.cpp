// The helper of alert.sh: a recorded day to run halyard-alert over, the
// floor of its instructions (the same ticking of the headless core with no
// rule), and its memory through a day.
//
//   halyard_alert_harness write-day HISTORY_DIR RECORDING
//       a recording of one day (86,400 s) whose quotes walk from the quote
//       files of HISTORY_DIR (as the feeder leaves them), a few pairs a second
//   halyard_alert_harness core HISTORY_DIR RECORDING
//       the recording ticked through the headless core, nothing else
//   halyard_alert_harness memory HISTORY_DIR RECORDING RULES
//       halyard-alert's run over the recording; prints the resident memory
//       (VmRSS, kB) after tick 1,000 and after the last tick (a day has
//       whole hundreds of ticks), and VmHWM
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "alert/options.h"
#include "alert/run.h"
#include "common/files.h"
#include "common/recording.h"
#include "common/session_ticks.h"
#include "market/pairs.h"
#include "market/quote_file.h"
#include "market/text_rules.h"

using namespace halyard;

namespace {

// 2026-12-16 00:00:00 UTC, a Wednesday: the market is open all day.
constexpr std::int64_t kDayStart = 1797379200;
constexpr std::int64_t kDaySeconds = 86400;

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

int WriteDay(const std::string& history, const std::string& recording) {
    std::array<double, kPairCount> price{};
    for (const PairSlot& pair : PairTable) {
        FileReader file =
            *FileReader::Open(common::PathIn(history, std::string(pair.symbol) + "_RT.csv"), 4096);
        std::string line;
        ReadLine(file, line);
        price[pair.index] = ParseNumber(line);
    }
    std::string text;
    std::uint64_t state = 1;
    auto next = [&] {  // splitmix64
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    std::FILE* out = std::fopen(recording.c_str(), "wb");
    if (!out) return 1;
    for (std::int64_t s = 0; s < kDaySeconds; ++s) {
        for (const PairSlot& pair : PairTable) {
            const std::uint64_t draw = next();
            if (s > 0 && draw % 3 != 0) continue;  // about a third of the pairs each second
            const double pip = 1.0 / pair.pip_factor;
            price[pair.index] += (static_cast<int>((draw >> 8) % 5) - 2) * pip;
            char quote[32];
            std::snprintf(quote, sizeof quote, pair.pip_factor == 100 ? "%.3f" : "%.5f",
                          price[pair.index]);
            // Each pair at its own millisecond, so the times never go back.
            const std::string line = common::RecordingLine(
                (kDayStart + s) * 1000 + 50 + 60 * pair.index, pair.index, quote);
            std::fputs(line.c_str(), out);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "write-day") return WriteDay(args[1], args[2]);
        if (args.size() == 3 && args[0] == "core") {
            const std::vector<common::SessionQuote> quotes =
                common::ReadSession(args[2], nullptr, true);
            long ticks = 0;
            common::TickSession(quotes, {args[1], 0}, [&](const common::SessionTick&) { ++ticks; });
            std::printf("%ld ticks\n", ticks);
            return 0;
        }
        if (args.size() == 4 && args[0] == "memory") {
            alert::Options options;
            options.recorded = true;
            options.history = args[1];
            options.session = args[2];
            options.rules = args[3];
            std::FILE* sink = std::fopen("/dev/null", "w");
            long ticks = 0;
            long at_thousand = -1;
            long last = -1;
            // Sampled within the run, every 100 ticks: the day's 86,400th
            // tick is the last sample, taken before the run frees the
            // recording it holds.
            alert::RunRecorded(options, sink, [&](std::int64_t) {
                ++ticks;
                if (ticks % 100 != 0) return;
                last = StatusKb("VmRSS:");
                if (ticks == 1000) at_thousand = last;
            });
            std::fclose(sink);
            std::printf(
                "%ld ticks, VmRSS after 1000: %ld kB, after the last: %ld kB, VmHWM %ld kB\n",
                ticks, at_thousand, last, StatusKb("VmHWM:"));
            return 0;
        }
    } catch (const common::InputError& error) {
        std::fprintf(stderr, "%s\n", error.message.c_str());
        return 2;
    }
    std::fputs("usage: see the head of bench/alert_harness.cpp\n", stderr);
    return 2;
}

// halyard-feeder: a demo quote feeder for halyard-monitor.
//
// It writes the 14 history files SYMBOL.csv into a folder (unless they are
// there already) and then keeps the 14 quote files SYMBOL_RT.csv fresh,
// rewriting each one every interval with a price that moves by a small
// random step. Every rewrite goes to a temporary file in the same folder
// that is renamed over the quote file, so a reader never meets a
// half-written price.
//
// The prices come from six currencies valued in dollars that follow random
// walks with a shared dollar factor; each pair is the ratio of its two
// currencies, so the crosses stay consistent with the dollar pairs. The
// walks use their own generator and only +, -, * and /, and prices are
// kept as whole numbers of their last decimal, so a seed gives the same
// bytes with any compiler or C library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/file_writer.h"
#include "market/file_names.h"
#include "market/pairs.h"

namespace {

using halyard::FileSync;
using halyard::HistoryFileName;
using halyard::kPairCount;
using halyard::PairTable;
using halyard::QuoteFileName;
using halyard::WriteFileAtomically;

constexpr std::string_view kProgram = "halyard-feeder";

// ---------------------------------------------------------------- options

struct Options {
    std::string dir;
    std::uint64_t days = 300;
    std::uint64_t seed = 1;
    std::uint64_t interval_ms = 1000;
    std::optional<std::uint64_t> ticks;  // none: until stopped
    bool force_history = false;
};

constexpr const char* kUsage =
    "Usage: halyard-feeder --dir DIR [--days N] [--seed S] [--interval-ms MS] [--ticks N]\n"
    "                      [--force-history]\n"
    "\n"
    "Writes the 14 history files SYMBOL.csv into DIR (N trading days, default 300,\n"
    "newest first; files already there are kept unless --force-history is given),\n"
    "then the 14 quote files SYMBOL_RT.csv, and rewrites the quote files every MS\n"
    "milliseconds (default 1000) until stopped by SIGINT or SIGTERM, or after N ticks\n"
    "(--ticks 0 writes the files once and ends). The same seed (default 1) gives the\n"
    "same prices.\n";

// Thrown out of the parser with the one line that explains the mistake.
struct UsageError {
    std::string message;
};

std::uint64_t ParseCount(std::string_view name, std::string_view text, std::uint64_t lowest,
                         std::uint64_t highest) {
    const std::string expected = "--" + std::string(name) + " expects a whole number from " +
                                 std::to_string(lowest) + " to " + std::to_string(highest);
    if (text.empty()) throw UsageError{expected + ", not an empty text"};
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{expected + ", not '" + std::string(text) + "'"};
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (highest - digit) / 10) {
            throw UsageError{expected + ", not '" + std::string(text) + "'"};
        }
        value = value * 10 + digit;
    }
    if (value < lowest) throw UsageError{expected + ", not '" + std::string(text) + "'"};
    return value;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    bool have_dir = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            throw UsageError{"unexpected argument '" + std::string(arg) + "' (see --help)"};
        }
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> value;
        if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "force-history") {
            if (value) throw UsageError{"--force-history takes no value"};
            options.force_history = true;
            continue;
        }
        if (name != "dir" && name != "days" && name != "seed" && name != "interval-ms" &&
            name != "ticks") {
            throw UsageError{"unknown option '--" + std::string(name) + "' (see --help)"};
        }
        if (!value) {
            if (i + 1 >= argc) throw UsageError{"--" + std::string(name) + " needs a value"};
            value = argv[++i];
        }
        if (name == "dir") {
            options.dir = std::string(*value);
            have_dir = true;
        } else if (name == "days") {
            options.days = ParseCount(name, *value, 1, 10000);
        } else if (name == "seed") {
            options.seed = ParseCount(name, *value, 0, UINT64_MAX);
        } else if (name == "interval-ms") {
            options.interval_ms = ParseCount(name, *value, 1, 3600000);
        } else {
            options.ticks = ParseCount(name, *value, 0, UINT64_MAX);
        }
    }
    if (!have_dir) throw UsageError{"--dir DIR is required (see --help)"};
    struct stat info {};
    if (options.dir.empty() || ::stat(options.dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw UsageError{"--dir '" + options.dir + "' is not an existing folder"};
    }
    if (::access(options.dir.c_str(), W_OK | X_OK) != 0) {
        throw UsageError{"cannot write in the folder '" + options.dir +
                         "': " + std::strerror(errno)};
    }
    return options;
}

// ---------------------------------------------------------------- numbers

// splitmix64: tiny, fast, and the same sequence everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Close to a standard normal: the sum of 12 uniforms has mean 6 and
    // variance 1, and needs no log or sqrt from the C library.
    double Normal() {
        double sum = 0;
        for (int i = 0; i < 12; ++i) sum += Uniform();
        return sum - 6.0;
    }

  private:
    std::uint64_t state_;
};

// ---------------------------------------------------------------- market

enum Currency { USD, EUR, GBP, JPY, CHF, CAD, AUD, kCurrencyCount };
constexpr std::string_view kCurrencyCodes[kCurrencyCount] = {"USD", "EUR", "GBP", "JPY",
                                                             "CHF", "CAD", "AUD"};

// Dollars per unit: EURUSD 1.09, GBPUSD 1.27, USDJPY 149, USDCHF 0.88,
// USDCAD 1.36, AUDUSD 0.66; the crosses follow (EURGBP 0.858, GBPJPY 189...).
constexpr double kStartValue[kCurrencyCount] = {1.0,        1.09,       1.27, 1.0 / 149.0,
                                                1.0 / 0.88, 1.0 / 1.36, 0.66};
// Daily volatility of the shared dollar factor and of each currency's own
// part. Against the dollar that makes 0.45 to 0.57 %, and 0.32 to 0.53 %
// for the crosses (EURCHF and EURGBP calmest, AUDJPY liveliest).
constexpr double kDollarVolatility = 0.0040;
constexpr double kOwnVolatility[kCurrencyCount] = {0,      0.0020, 0.0028, 0.0035,
                                                   0.0025, 0.0025, 0.0040};
// A weak pull back to the anchor keeps the levels realistic over long runs.
constexpr double kDailyPull = 0.005;
// A currency's history stays within these factors of its start value, so
// the highest pair, GBPJPY near 190, stays below 300 ...
constexpr double kHistoryLow = 0.8;
constexpr double kHistoryHigh = 1.25;
// ... and the live quotes within these of the latest close: below 370.
constexpr double kLiveLow = 0.9;
constexpr double kLiveHigh = 1.11;
// One tick moves a price by about 2 % of a day's move (about one pip on
// EURUSD), so the ranking visibly moves from second to second.
constexpr double kTickScale = 0.02;
// How far the latest closes lie from the start values, in days' moves.
constexpr double kLatestOffsetScale = 2.0;
// The opening gap between yesterday's close and the first quote.
constexpr double kOpeningScale = 0.3;

struct PairLegs {
    Currency base;
    Currency quote;
};

Currency CurrencyOf(std::string_view code) {
    for (int c = 0; c < kCurrencyCount; ++c) {
        if (kCurrencyCodes[c] == code) return static_cast<Currency>(c);
    }
    return USD;  // every symbol of PairTable is made of the seven above
}

PairLegs LegsOf(int pair) {
    const std::string_view symbol = PairTable[pair].symbol;
    return {CurrencyOf(symbol.substr(0, 3)), CurrencyOf(symbol.substr(3, 3))};
}

// Yen pairs are quoted with 3 decimals, the others with 5.
int DecimalsOf(int pair) {
    return PairTable[pair].pip_factor == 100 ? 3 : 5;
}

struct Walk {
    double value[kCurrencyCount];
    double anchor[kCurrencyCount];  // what the pull draws the value back to
    double low[kCurrencyCount];     // the value never leaves [low, high]
    double high[kCurrencyCount];
};

Walk StartWalk(const double (&start)[kCurrencyCount], double low, double high) {
    Walk walk{};
    for (int c = 0; c < kCurrencyCount; ++c) {
        walk.value[c] = walk.anchor[c] = start[c];
        walk.low[c] = start[c] * low;
        walk.high[c] = start[c] * high;
    }
    return walk;
}

// One step of every currency: `scale` times a day's volatility, pulled back
// towards the anchor by `pull`.
void Step(Walk& walk, Random& random, double scale, double pull) {
    const double dollar = kDollarVolatility * random.Normal();
    for (int c = EUR; c < kCurrencyCount; ++c) {
        const double change = scale * (dollar + kOwnVolatility[c] * random.Normal());
        double v = walk.value[c] * (1.0 + change);
        v = v + pull * (walk.anchor[c] - v);
        walk.value[c] = v < walk.low[c] ? walk.low[c] : (v > walk.high[c] ? walk.high[c] : v);
    }
}

// A pair's price in whole units of its last decimal.
std::int64_t PricePoints(const Walk& walk, int pair) {
    const PairLegs legs = LegsOf(pair);
    double price = walk.value[legs.base] / walk.value[legs.quote];
    for (int d = 0; d < DecimalsOf(pair); ++d) price = price * 10.0;
    const double rounded = price + 0.5;  // prices are positive: round half up
    const std::int64_t points = static_cast<std::int64_t>(rounded);
    return points < 1 ? 1 : points;
}

std::string PriceText(std::int64_t points, int decimals) {
    std::int64_t unit = 1;
    for (int d = 0; d < decimals; ++d) unit *= 10;
    std::string fraction = std::to_string(points % unit);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return std::to_string(points / unit) + "." + fraction;
}

// ---------------------------------------------------------------- dates

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "MM-DD-YYYY", as the monitor writes its own dates.
std::string DateText(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%04lld", m, d, static_cast<long long>(y));
    return text;
}

bool IsWeekend(std::int64_t days) {
    const std::int64_t weekday = ((days % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
    return weekday == 0 || weekday == 6;
}

std::int64_t PreviousTradingDay(std::int64_t days) {
    do --days;
    while (IsWeekend(days));
    return days;
}

std::int64_t Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

// ---------------------------------------------------------------- files

std::string PathIn(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.back() != '/') path += '/';
    return path + std::string(name);
}

// Every file goes through the core's atomic writer: a reader sees either
// the old bytes or the new ones, never a mix. No flush to disk: the rename
// is what readers need, and the quotes are rewritten anyway.
bool ReplaceFile(const std::string& dir, std::string_view name, std::string_view bytes) {
    return WriteFileAtomically(PathIn(dir, name), bytes, FileSync::None);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The latest close of a history file: its first line from the 12th
// character on, when that makes a usable price.
std::optional<double> LatestClose(const std::string& dir, int pair) {
    std::FILE* file = std::fopen(PathIn(dir, HistoryFileName(pair)).c_str(), "rb");
    if (!file) return std::nullopt;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read || std::strlen(line) < 12) return std::nullopt;
    char* end = nullptr;
    const double close = std::strtod(line + 11, &end);
    if (end == line + 11 || !(close > 0.0 && close < 500.0)) return std::nullopt;
    return close;
}

// The live walk starts from the latest closes of the six dollar pairs in
// the history files of the folder, when they all hold one, so that the
// quotes follow on from files that were already there; otherwise from the
// end of the history just made.
Walk StartLiveWalk(const std::string& dir, const Walk& latest) {
    double start[kCurrencyCount];
    for (int c = 0; c < kCurrencyCount; ++c) start[c] = latest.value[c];
    double from_files[kCurrencyCount] = {1.0};
    bool complete = true;
    for (int p = 0; p < kPairCount; ++p) {
        const PairLegs legs = LegsOf(p);
        if (legs.base != USD && legs.quote != USD) continue;
        const std::optional<double> close = LatestClose(dir, p);
        complete = close.has_value();
        if (!complete) break;
        if (legs.quote == USD) {
            from_files[legs.base] = *close;
        } else {
            from_files[legs.quote] = 1.0 / *close;
        }
    }
    if (complete) {
        for (int c = 0; c < kCurrencyCount; ++c) start[c] = from_files[c];
    }
    return StartWalk(start, kLiveLow, kLiveHigh);
}

struct Failure {
    std::string message;
};

[[noreturn]] void FailWriting(const std::string& dir, std::string_view name) {
    throw Failure{"cannot write '" + PathIn(dir, name) + "': " + std::strerror(errno)};
}

// Generates the history of every pair and writes the files that are
// missing (or all of them when forced). The walk runs from the latest day
// back in time, so the latest closes sit near the usual levels whatever the
// number of days; it returns the walk as it stood on the latest day.
Walk WriteHistory(const Options& options, Random& random) {
    Walk walk = StartWalk(kStartValue, kHistoryLow, kHistoryHigh);
    Step(walk, random, kLatestOffsetScale, 0.0);
    const Walk latest = walk;

    const std::size_t days = static_cast<std::size_t>(options.days);
    std::vector<std::int64_t> dates(days);  // record 0: the latest trading day
    std::vector<std::array<std::int64_t, kPairCount>> closes(days);
    std::int64_t date = PreviousTradingDay(Today());
    for (std::size_t k = 0; k < days; ++k) {
        dates[k] = date;
        date = PreviousTradingDay(date);
        for (int p = 0; p < kPairCount; ++p) closes[k][p] = PricePoints(walk, p);
        Step(walk, random, 1.0, kDailyPull);
    }
    for (int p = 0; p < kPairCount; ++p) {
        if (!options.force_history && Exists(PathIn(options.dir, HistoryFileName(p)))) continue;
        std::string text;
        text.reserve(days * 20);
        for (std::size_t k = 0; k < days; ++k) {
            text += DateText(dates[k]);
            text += ',';
            text += PriceText(closes[k][p], DecimalsOf(p));
            text += "\r\n";
        }
        if (!ReplaceFile(options.dir, HistoryFileName(p), text)) {
            FailWriting(options.dir, HistoryFileName(p));
        }
    }
    return latest;
}

void WriteQuotes(const std::string& dir, const Walk& walk) {
    for (int p = 0; p < kPairCount; ++p) {
        const std::string text = PriceText(PricePoints(walk, p), DecimalsOf(p)) + "\r\n";
        if (!ReplaceFile(dir, QuoteFileName(p), text)) FailWriting(dir, QuoteFileName(p));
    }
}

// ---------------------------------------------------------------- ticks

timespec Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

std::int64_t Nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Waits until `deadline` (monotonic nanoseconds); false when SIGINT or
// SIGTERM came first. The two signals are blocked and taken here, so one
// that arrives while the files are being written is seen at the next wait.
bool WaitUntil(std::int64_t deadline, const sigset_t& stop_signals) {
    for (;;) {
        const std::int64_t left = deadline - Nanoseconds(Now());
        timespec timeout{};
        if (left > 0) {
            timeout.tv_sec = static_cast<time_t>(left / 1000000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000000);
        }
        const int signal = ::sigtimedwait(&stop_signals, nullptr, &timeout);
        if (signal > 0) return false;
        if (errno == EAGAIN) return true;
        // EINTR: another signal woke us; wait for the rest of the interval.
    }
}

int Run(const Options& options, const sigset_t& stop_signals) {
    // Two streams, so that the quotes of a seed do not depend on --days.
    Random history_random(options.seed);
    Random live_random(options.seed ^ 0x5155f7e5c0ffee11ULL);
    const Walk latest = WriteHistory(options, history_random);
    Walk walk = StartLiveWalk(options.dir, latest);
    const double tick_pull = kDailyPull * kTickScale * kTickScale;
    Step(walk, live_random, kOpeningScale, 0.0);
    WriteQuotes(options.dir, walk);
    if (options.ticks && *options.ticks == 0) return 0;

    std::printf("%s: quotes in %s every %llu ms; Ctrl+C stops\n", kProgram.data(),
                options.dir.c_str(), static_cast<unsigned long long>(options.interval_ms));
    std::fflush(stdout);
    const std::int64_t interval = static_cast<std::int64_t>(options.interval_ms) * 1000000;
    std::int64_t deadline = Nanoseconds(Now());
    for (std::uint64_t tick = 0; !options.ticks || tick < *options.ticks; ++tick) {
        deadline += interval;
        if (!WaitUntil(deadline, stop_signals)) break;
        // After a long stall (a suspended machine) start the beat afresh
        // instead of catching up in a burst.
        const std::int64_t now = Nanoseconds(Now());
        if (now - deadline > interval) deadline = now;
        Step(walk, live_random, kTickScale, tick_pull);
        WriteQuotes(options.dir, walk);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram.data(), error.message.c_str());
        return 2;
    }

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        return Run(options, stop_signals);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s: %s\n", kProgram.data(), failure.message.c_str());
        return 1;
    }
}

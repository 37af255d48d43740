// halyard-alert: over a short recording, a known answer for every kind of
// rule; live, the watch driven tick by tick on the headless core in this
// process, with the core's clock set (stale episodes, the grouping of
// pairs); the notifications on a private session bus to a service the
// test owns; and the program itself: its timer, its stop, its refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "alert/alert_log.h"
#include "alert/announce.h"
#include "alert/live.h"
#include "alert/rules.h"
#include "alert/watch.h"
#include "common/files.h"
#include "feeder_program.h"
#include "headless/display_headless.h"
#include "log/event_log.h"
#include "market/pairs.h"
#include "shared/clock.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Lines;
using test::Outcome;
using test::ReadAll;
using test::WriteAll;

// 2026-12-16 14:30:00 UTC, a Wednesday: 09:30 in New York.
constexpr std::int64_t kStart = 1797431400;
// 2026-12-19 14:30:00 UTC, a Saturday: the market is closed.
constexpr std::int64_t kSaturday = kStart + 3 * 86400;

constexpr std::array<double, kPairCount> kLevels = {1.27, 0.86,  190.0, 0.88, 108.0, 97.0,  162.0,
                                                    1.09, 149.0, 0.66,  1.36, 1.11,  170.0, 0.95};

bool FirstGroup(int pair) {
    for (const int p : {CADJPY, AUDUSD, USDJPY, EURUSD, EURCHF, GBPJPY, USDCAD}) {
        if (p == pair) return true;
    }
    return false;
}

// The price at which `pair` shows a move of `pips` against the reference
// close (its level), signed as the ranking signs it.
std::string PriceAt(int pair, int pips) {
    const double factor = PairTable[pair].pip_factor;
    const double price = kLevels[pair] + (FirstGroup(pair) ? pips : -pips) / factor;
    char text[32];
    std::snprintf(text, sizeof text, factor == 100 ? "%.3f" : "%.5f", price);
    return text;
}

// 10 days of history at each pair's level, newest first, and the quote
// files at the level.
void WriteMarket(const fs::path& dir) {
    for (const PairSlot& pair : PairTable) {
        std::string history;
        for (int day = 0; day < 10; ++day) {
            char line[64];
            std::snprintf(line, sizeof line, "12-%02d-2026,%s\r\n", 15 - day,
                          PriceAt(pair.index, 0).c_str());
            history += line;
        }
        WriteAll(dir / (std::string(pair.symbol) + ".csv"), history);
        WriteAll(dir / (std::string(pair.symbol) + "_RT.csv"), PriceAt(pair.index, 0) + "\r\n");
    }
}

std::string UtcText(std::int64_t second) {
    return alert::UtcSecondText(second);
}

std::string RecordingLine(std::int64_t second, int pair, const std::string& price) {
    return UtcText(second).substr(0, 19) + ".250Z," + std::string(PairTable[pair].symbol) + "," +
           price + "\r\n";
}

Outcome RunAlert(const std::vector<std::string>& args) {
    return test::Run(HALYARD_ALERT, args);
}

// ---------------------------------------------------------------------------
// Over a recording: the known answer.

// EURUSD's move second by second; USDCHF (second group) falls 30 pips at
// second 12 and GBPUSD 40 at 26; AUDJPY reads 0.0 from 7 to 8; EURGBP and
// CHFJPY read 600.5 from 22 to 23.
int EurusdAt(int t) {
    if (t < 5) return 0;
    if (t < 8) return 25;
    if (t < 10) return 10;
    if (t < 16) return 22;
    if (t < 18) return 0;
    if (t < 20) return 30;
    if (t < 21) return 8;
    return 24;
}

std::string KnownRecording() {
    std::string text;
    for (const PairSlot& pair : PairTable)
        text += RecordingLine(kStart, pair.index, PriceAt(pair.index, 0));
    for (int t = 1; t <= 30; ++t) {
        const std::int64_t second = kStart + t;
        text += RecordingLine(second, EURUSD, PriceAt(EURUSD, EurusdAt(t)));
        if (t == 12) text += RecordingLine(second, USDCHF, PriceAt(USDCHF, -30));
        if (t == 26) text += RecordingLine(second, GBPUSD, PriceAt(GBPUSD, -40));
        if (t == 7) text += RecordingLine(second, AUDJPY, "0.0");
        if (t == 9) text += RecordingLine(second, AUDJPY, PriceAt(AUDJPY, 0));
        for (const int pair : {EURGBP, CHFJPY}) {
            if (t == 22) text += RecordingLine(second, pair, "600.5");
            if (t == 24) text += RecordingLine(second, pair, PriceAt(pair, 0));
        }
    }
    return text;
}

constexpr const char* kKnownRules =
    "# every kind of rule, over a recording\n"
    "EURUSD >= 20\n"
    "EURUSD >= 20 rearm 15\n"
    "EURUSD >= 20 cooldown 10s\n"
    "AUDUSD <= 5          # already true at the first tick\n"
    "\n"
    "USDCHF <= -25\n"
    "anchor-change\n"
    "refused\n"
    "stale 5              # live only\n";

struct Expected {
    int second;  // after kStart
    const char* rule;
    const char* figure;
    const char* value;
    const char* text;  // before " at " and the New York time
};

TEST(AlertOverARecording, RaisesEachAlertAtItsSecond) {
    const support::TempFolder dir("alert");
    WriteMarket(dir.Path());
    WriteAll(dir.Path() / "s.rec", KnownRecording());
    WriteAll(dir.Path() / "rules", kKnownRules);
    const Expected expected[] = {
        {0, "AUDUSD <= 5", "AUDUSD", "0", "AUDUSD 0"},     // beyond the level at the first tick
        {5, "EURUSD >= 20", "EURUSD", "25", "EURUSD 25"},  // the crossing
        {5, "EURUSD >= 20 rearm 15", "EURUSD", "25", "EURUSD 25"},
        {5, "EURUSD >= 20 cooldown 10s", "EURUSD", "25", "EURUSD 25"},
        {5, "anchor-change", "+anchor", "EURUSD", "New +anchor: EURUSD"},
        {7, "refused", "AUDJPY", "refused", "AUDJPY refused"},
        {9, "refused", "AUDJPY", "back", "AUDJPY back"},
        {10, "EURUSD >= 20", "EURUSD", "22", "EURUSD 22"},  // re-armed at 8, below 20
        {12, "USDCHF <= -25", "USDCHF", "-30", "USDCHF -30"},
        {15, "EURUSD >= 20 cooldown 10s", "EURUSD", "22", "EURUSD 22"},  // 10 s after 5
        {16, "anchor-change", "+anchor", "CADJPY", "New +anchor: CADJPY"},
        {18, "EURUSD >= 20", "EURUSD", "30", "EURUSD 30"},
        // re-armed at 16, 0 being more than 15 below 20; 10 at 8 and 8 at 20 are not
        {18, "EURUSD >= 20 rearm 15", "EURUSD", "30", "EURUSD 30"},
        {18, "anchor-change", "+anchor", "EURUSD", "New +anchor: EURUSD"},
        {21, "EURUSD >= 20", "EURUSD", "24", "EURUSD 24"},
        {22, "refused", "EURGBP CHFJPY", "refused", "EURGBP CHFJPY refused"},
        {24, "refused", "EURGBP CHFJPY", "back", "EURGBP CHFJPY back"},
        // armed since 16, held from 18 on: 10 s after its firing at 15
        {25, "EURUSD >= 20 cooldown 10s", "EURUSD", "24", "EURUSD 24"},
        {26, "anchor-change", "-anchor", "GBPUSD", "New -anchor: GBPUSD"},
    };
    const Outcome run =
        RunAlert({"--history", dir.Path().string(), "--session", (dir.Path() / "s.rec").string(),
                  "--rules", (dir.Path() / "rules").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "time,rule,figure,value,text");
    std::vector<std::string> want;
    for (const Expected& e : expected) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "09:30:%02d", e.second);
        want.push_back(UtcText(kStart + e.second) + "," + e.rule + "," + e.figure + "," + e.value +
                       "," + e.text + " at 2026-12-16 " + clock + " New York (EST)");
    }
    const std::vector<std::string> got(lines.begin() + 1, lines.end());
    EXPECT_EQ(got, want);
}

// The window's own start-up failures: its message, exit code 1.
TEST(AlertOverARecording, StopsWithTheMonitorsMessageWhereItCouldNotStart) {
    const support::TempFolder dir("alert");
    WriteMarket(dir.Path());
    WriteAll(dir.Path() / "s.rec", KnownRecording());
    WriteAll(dir.Path() / "rules", "basket >= 10\n");
    const std::string rules = (dir.Path() / "rules").string();
    const std::string folder = dir.Path().string();
    {
        SCOPED_TRACE("entry past the list");
        const Outcome run =
            RunAlert({"--history", folder, "--session", (dir.Path() / "s.rec").string(), "--rules",
                      rules, "--reference", "10"});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, "halyard-alert: --reference 10: the Reference Day list of " + folder +
                               " has the entries 0 to 9\n");
    }
    fs::remove(dir.Path() / "GBPCHF.csv");
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "over a recording");
        const Outcome run = live ? RunAlert({"--dir", folder, "--rules", rules, "--no-notify",
                                             "--log", (dir.Path() / "log.csv").string()})
                                 : RunAlert({"--history", folder, "--session",
                                             (dir.Path() / "s.rec").string(), "--rules", rules});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, "halyard-alert: GBPCHF.csv history file could not be opened.\n");
        EXPECT_FALSE(fs::exists(dir.Path() / "log.csv"));
    }
}

// ---------------------------------------------------------------------------
// Bad rules files: one line naming the file and line, exit code 2, before
// anything is watched (the folder here does not even exist).

TEST(AlertRules, RefusesEachMistakeWithOneLineNamingTheLine) {
    struct Case {
        const char* rules;
        const char* where;  // after the file's name
        const char* says;
    };
    const Case cases[] = {
        {"basket > 30\n", ":1: ", "expected basket >= LEVEL or basket <= LEVEL"},
        {"# levels\n\nbasket >= 1.5\n", ":3: ", "a level is a whole number of pips"},
        {"\xEF\xBB\xBF"
         "basket >= 1.5\n",
         ":1: ", "a level is a whole number of pips"},
        {"basket >= 12345678901\n", ":1: ", "a level is a whole number of pips"},
        {"basket >=\n", ":1: ", "expected basket >= LEVEL"},
        {"eurusd >= 10\n", ":1: ", "'eurusd': not a rule"},
        {"EURUSD >= 10 rearm\n", ":1: ", "'rearm' needs a number of pips"},
        {"EURUSD >= 10 rearm -3\n", ":1: ", "rearm takes a whole number of pips"},
        {"ref <= -5\nEURUSD >= 10 cooldown 10d\n", ":2: ", "a cool-down is a whole number with s"},
        {"EURUSD >= 10 cooldown m\n", ":1: ", "a cool-down is a whole number with s"},
        {"EURUSD >= 10 cooldown 5m cooldown 1m\n", ":1: ", "'cooldown' given twice"},
        {"EURUSD >= 10 wait 5\n", ":1: ", "after the level come only"},
        {"stale\n", ":1: ", "'stale' takes one number of seconds"},
        {"stale 0\n", ":1: ", "seconds are a whole number above 0"},
        {"stale 30s\n", ":1: ", "seconds are a whole number above 0"},
        {"anchor-change now\n", ":1: ", "'anchor-change' takes nothing after it"},
        {"refused\r\nrefused 3\r\n", ":2: ", "'refused' takes nothing after it"},
        {"# nothing but a comment\n", ": ", "holds no rule"},
    };
    const support::TempFolder dir("alert");
    const std::string rules = (dir.Path() / "rules.txt").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        WriteAll(rules, c.rules);
        for (const bool live : {true, false}) {
            const Outcome run =
                live ? RunAlert({"--dir", (dir.Path() / "none").string(), "--rules", rules,
                                 "--no-notify", "--log", (dir.Path() / "log.csv").string()})
                     : RunAlert({"--history", (dir.Path() / "none").string(), "--session",
                                 (dir.Path() / "none.rec").string(), "--rules", rules});
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
            EXPECT_EQ(run.err.rfind("halyard-alert: " + rules + c.where, 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "log.csv"));
}

// The example the package installs holds no mistake.
TEST(AlertRules, ReadsTheExampleRulesFile) {
    const std::vector<alert::Rule> rules = alert::ReadRulesFile(HALYARD_ALERT_EXAMPLE_RULES);
    ASSERT_EQ(rules.size(), 8u);
    EXPECT_EQ(rules[0].text, "basket >= 40 rearm 10 cooldown 15m");
    EXPECT_EQ(rules[0].rearm, 10);
    EXPECT_EQ(rules[0].cooldown, 900);
    EXPECT_EQ(rules[4].level, -30);
    EXPECT_EQ(rules[6].stale_seconds, 60);
}

// ---------------------------------------------------------------------------
// Live, tick by tick in this process, on the core's clock.

// The live watch in a folder of its own; the working folder comes back.
class LiveWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        WriteMarket(dir_.Path());
    }
    void TearDown() override {
        SetTestClock(std::nullopt);
        fs::current_path(previous_);
    }

    void Start(const std::string& rules, std::int64_t second) {
        watch_.emplace(alert::ParseRules(rules, "rules"));
        SetClock(second);
        alert::StartLiveWatch(dir_.Path().string(), 0);
    }
    static void SetClock(std::int64_t second) {
        const std::time_t t = static_cast<std::time_t>(second);
        std::tm utc{};
        gmtime_r(&t, &utc);
        SetTestClock(ClockReading{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                  utc.tm_min, utc.tm_sec},
                     second);
    }
    // Rewrites the quote files of `pairs` as a feeder would (a move of 1 or
    // 2 pips, a new text each second) and then those of `prices`, and ticks
    // at `second`.
    std::vector<alert::Alert> Tick(std::int64_t second, const std::vector<int>& pairs,
                                   const std::vector<std::pair<int, std::string>>& prices = {}) {
        for (const int pair : pairs) {
            common::WriteQuoteFile(dir_.Path().string(), pair, PriceAt(pair, 1 + second % 2));
        }
        for (const auto& [pair, price] : prices) {
            common::WriteQuoteFile(dir_.Path().string(), pair, price);
        }
        SetClock(second);
        std::vector<alert::Alert> alerts;
        watch_->Apply(alert::TickLive(second, watch_->MovesRead()), alerts);
        return alerts;
    }
    static std::vector<int> AllBut(const std::vector<int>& stopped) {
        std::vector<int> pairs;
        for (const PairSlot& pair : PairTable) {
            if (std::find(stopped.begin(), stopped.end(), pair.index) == stopped.end()) {
                pairs.push_back(pair.index);
            }
        }
        return pairs;
    }

    support::TempFolder dir_{"alert"};
    std::optional<alert::RuleWatch> watch_;
    fs::path previous_;
};

std::vector<std::string> Whats(const std::vector<alert::Alert>& alerts) {
    std::vector<std::string> whats;
    for (const alert::Alert& alert : alerts) whats.push_back(alert.what);
    return whats;
}

// A stopped feeder: the pairs whose files stop changing go stale together
// in one alert, once per episode, and come back in one when rewritten.
TEST_F(LiveWatch, TellsStalePairsOnceAnEpisodeAndTogether) {
    Start("stale 30\nrefused\n", kStart);
    const std::vector<int> stopped = {EURUSD, USDJPY, GBPCHF};
    std::vector<std::pair<std::int64_t, std::vector<std::string>>> seen;
    for (std::int64_t t = 1; t <= 50; ++t) {
        std::vector<int> fed = AllBut(stopped);
        if (t >= 41) fed.push_back(EURUSD);
        if (t >= 41) fed.push_back(USDJPY);
        if (t == 47) fed.push_back(GBPCHF);
        std::vector<std::pair<int, std::string>> prices;
        if (t == 45) prices.push_back({GBPCHF, "0.0"});  // refused, and changed
        const std::vector<alert::Alert> alerts = Tick(kStart + t, fed, prices);
        if (!alerts.empty()) seen.push_back({t, Whats(alerts)});
    }
    // The first reading of a file takes its age as now: stale 30 s later.
    const std::vector<std::pair<std::int64_t, std::vector<std::string>>> want = {
        {31, {"EURUSD USDJPY GBPCHF unchanged for 30 s or more"}},
        {41, {"EURUSD USDJPY back"}},
        {45, {"GBPCHF back", "GBPCHF refused"}},
        {47, {"GBPCHF back"}},
    };
    EXPECT_EQ(seen, want);
}

// Nothing is stale while the market is closed, by the window's own rule.
TEST_F(LiveWatch, TellsNoStalePairWhileTheMarketIsClosed) {
    Start("stale 30\n", kSaturday);
    for (std::int64_t t = 1; t <= 40; ++t) {
        EXPECT_TRUE(Tick(kSaturday + t, {}).empty()) << t;
    }
}

// The live figures are the window's: a move of a pair's quote file shows as
// the ranking signs it, and the cool-down runs on the clock handed in.
TEST_F(LiveWatch, FiresOnTheFiguresTheWindowShows) {
    Start("USDCHF <= -25 cooldown 1m\nanchor-change\n", kStart);
    EXPECT_TRUE(Whats(Tick(kStart + 1, {})).empty());
    EXPECT_EQ(Whats(Tick(kStart + 2, {},
                         {{USDCHF, PriceAt(USDCHF, -30)}, {EURUSD, PriceAt(EURUSD, 25)}})),
              std::vector<std::string>({"USDCHF -30", "New +anchor: EURUSD"}));
    EXPECT_TRUE(Whats(Tick(kStart + 3, {}, {{USDCHF, PriceAt(USDCHF, 0)}})).empty());  // re-armed
    std::int64_t fired = 0;
    for (std::int64_t t = 4; t <= 70 && fired == 0; ++t) {
        const std::vector<alert::Alert> alerts =
            Tick(kStart + t, {}, {{USDCHF, PriceAt(USDCHF, -26)}});
        if (!alerts.empty()) fired = t;
    }
    EXPECT_EQ(fired, 62);  // a minute after its firing at 2
}

// Every pair swinging on its own period, so that the top and the bottom of
// the ranking change hands many times: the anchor alerts are the window's
// own anchor rows, at the same seconds, and no others.
TEST_F(LiveWatch, TellsEachAnchorTheWindowLogsWhenItLogsIt) {
    Start("anchor-change\n", kStart);
    std::vector<std::string> alerted;
    for (int t = 1; t <= 240; ++t) {
        std::vector<std::pair<int, std::string>> prices;
        for (const PairSlot& pair : PairTable) {
            const int p = pair.index;
            if ((t + p) % 3 == 1) continue;
            prices.push_back(
                {p, PriceAt(p, static_cast<int>(40 * std::sin(t * (p + 2) / 41.0 + p)))});
        }
        for (const alert::Alert& alert : Tick(kStart + t, {}, prices)) {
            alerted.push_back(UtcText(kStart + t).substr(11, 8) + " " + alert.what);
        }
    }
    std::vector<std::string> logged;
    const std::vector<LogRow> rows = headless::LogRows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (row->description.rfind("New +anchor: ", 0) == 0 ||
            row->description.rfind("New -anchor: ", 0) == 0) {
            logged.push_back(row->time + " " + row->description);
        }
    }
    EXPECT_GT(logged.size(), 10u);
    EXPECT_EQ(alerted, logged);
}

// ---------------------------------------------------------------------------
// Notifications on a private session bus, to a service the test owns.

class SessionBus {
  public:
    SessionBus() {
        // No service files anywhere: a name nobody owns is not started.
        fs::create_directories(dir_.Path() / "data");
        setenv("XDG_DATA_DIRS", (dir_.Path() / "data").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_.Path() / "data").c_str(), 1);
        daemon_.emplace("/usr/bin/dbus-daemon",
                        std::vector<std::string>{"--session", "--nofork", "--print-address=1"});
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (daemon_->Out().find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(5ms);
        }
        const std::string out = daemon_->Out();
        address_ = out.substr(0, out.find('\n'));
        // Before this process first asks for the session bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    const std::string& Address() const { return address_; }

    void StartServer() {
        server_.emplace(HALYARD_NOTIFICATION_SERVER, std::vector<std::string>{Record().string()});
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (server_->Out().find("ready") == std::string::npos && !server_->Ended() &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_NE(server_->Out().find("ready"), std::string::npos) << server_->Err();
    }
    // Ends the service and waits until the bus has let its name go.
    void StopServer() {
        server_->Signal(SIGTERM);
        server_->Finish();
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                   "org.freedesktop.Notifications") &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(5ms);
        }
    }
    fs::path Record() const { return dir_.Path() / "notifications"; }

  private:
    support::TempFolder dir_{"bus"};
    std::optional<test::ChildProcess> daemon_;
    std::optional<test::ChildProcess> server_;
    std::string address_;
};

class NotifyingWatch : public LiveWatch {};

TEST_F(NotifyingWatch, SendsSummaryBodyAndUrgencyAndSaysOnceWhenNoServiceAnswers) {
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty());
    ASSERT_NO_FATAL_FAILURE(bus.StartServer());
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());

    const fs::path log = dir_.Path() / "state" / "halyard" / "alerts.csv";
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    alert::Announcer announcer(log.string(), true, err);
    Start("EURUSD >= 20\nstale 30\n", kStart);
    auto tick = [&](int t, const std::vector<int>& pairs,
                    const std::vector<std::pair<int, std::string>>& prices = {}) {
        for (const alert::Alert& alert : Tick(kStart + t, pairs, prices)) {
            announcer.Announce(watch_->Rules()[alert.rule], alert, kStart + t);
        }
    };
    const std::vector<int> all_but_eurusd = AllBut({EURUSD});
    tick(1, all_but_eurusd);
    tick(2, {}, {{EURUSD, PriceAt(EURUSD, 25)}});           // EURUSD >= 20
    for (int t = 3; t <= 33; ++t) tick(t, all_but_eurusd);  // EURUSD stale at 32
    EXPECT_EQ(Lines(ReadAll(bus.Record())),
              std::vector<std::string>(
                  {"Halyard: EURUSD >= 20\tEURUSD 25 at 2026-12-16 09:30:02 New York (EST)\ty\t1",
                   "Halyard: stale 30\tEURUSD unchanged for 30 s or more at 2026-12-16 09:30:32"
                   " New York (EST)\ty\t2"}));

    bus.StopServer();
    tick(34, {}, {{EURUSD, PriceAt(EURUSD, 0)}});   // back: re-armed, and the file changed
    tick(35, {}, {{EURUSD, PriceAt(EURUSD, 21)}});  // fires again, to nobody
    EXPECT_EQ(Lines(ReadAll(bus.Record())).size(), 2u);
    EXPECT_EQ(Lines(ReadAll(log)),
              std::vector<std::string>(
                  {"time,rule,figure,value,text",
                   "2026-12-16T14:30:02Z,EURUSD >= 20,EURUSD,25,EURUSD 25 at 2026-12-16 09:30:02"
                   " New York (EST)",
                   "2026-12-16T14:30:32Z,stale 30,EURUSD,stale,EURUSD unchanged for 30 s or more"
                   " at 2026-12-16 09:30:32 New York (EST)",
                   "2026-12-16T14:30:34Z,stale 30,EURUSD,back,EURUSD back at 2026-12-16 09:30:34"
                   " New York (EST)",
                   "2026-12-16T14:30:35Z,EURUSD >= 20,EURUSD,21,EURUSD 21 at 2026-12-16 09:30:35"
                   " New York (EST)"}));
    std::rewind(err);
    std::string said;
    for (int c; (c = std::fgetc(err)) != EOF;) said += static_cast<char>(c);
    std::fclose(err);
    EXPECT_EQ(Lines(said),
              std::vector<std::string>(
                  {"halyard-alert: no notification service answered on the session bus; alerts"
                   " go to the log and here only",
                   "halyard-alert: Halyard: stale 30: EURUSD back at 2026-12-16 09:30:34 New York"
                   " (EST)",
                   "halyard-alert: Halyard: EURUSD >= 20: EURUSD 21 at 2026-12-16 09:30:35 New"
                   " York (EST)"}));
}

// ---------------------------------------------------------------------------
// The program itself, on its real timer: the one test that waits for
// seconds. It fires at its first tick, then SIGTERM ends it with exit 0.

TEST(AlertProgram, TicksOnItsOwnTimerAndEndsOnSigterm) {
    const support::TempFolder dir("alert");
    WriteMarket(dir.Path());
    WriteAll(dir.Path() / "rules", "AUDUSD <= 5\n");
    const fs::path log = dir.Path() / "alerts.csv";
    test::ChildProcess alert(
        HALYARD_ALERT, {"--dir", dir.Path().string(), "--rules", (dir.Path() / "rules").string(),
                        "--log", log.string(), "--no-notify"});
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (Lines(ReadAll(log)).size() < 2 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(10ms);
    }
    alert.Signal(SIGTERM);
    const Outcome end = alert.Finish();
    EXPECT_EQ(end.exit_code, 0) << end.err;
    const std::vector<std::string> lines = Lines(ReadAll(log));
    ASSERT_EQ(lines.size(), 2u) << ReadAll(log);
    EXPECT_EQ(lines[0], "time,rule,figure,value,text");
    EXPECT_NE(lines[1].find(",AUDUSD <= 5,AUDUSD,0,AUDUSD 0 at "), std::string::npos) << lines[1];
    // With --no-notify no service is asked, so none is missed.
    EXPECT_EQ(Lines(end.err).size(), 1u) << end.err;
    EXPECT_EQ(end.err.rfind("halyard-alert: Halyard: AUDUSD <= 5: AUDUSD 0 at ", 0), 0u);
}

TEST(AlertProgram, PrintsItsUsageAndVersion) {
    const Outcome help = RunAlert({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    for (const char* text : {"Usage: halyard-alert --dir DIR --rules FILE",
                             "halyard-alert --history DIR --session RECORDING --rules FILE",
                             "--no-notify", "--log FILE"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
    }
    const Outcome bad = RunAlert({"--dir", "x", "--session", "s.rec", "--rules", "r"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(Lines(bad.err).size(), 1u) << bad.err;
}

}  // namespace
}  // namespace halyard

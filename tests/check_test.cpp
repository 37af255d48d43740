// halyard-check, run as the separate program it is on folders made by the
// demo feeder and then broken one way each: the finding it names and its
// exit code, a watch of a live feeder and of one that writes in place, the
// JSON form, and mistakes in the arguments. The checks that depend on the
// time of day are also called directly.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "check/checks.h"
#include "check/folder.h"
#include "check/watch.h"
#include "child_process.h"
#include "market/file_names.h"
#include "market/freshness.h"
#include "market/history.h"
#include "market/market_hours.h"
#include "market/pairs.h"
#include "market/text_rules.h"
#include "shared/version.h"
#include "support.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using test::TempWorkDir;

// ------------------------------------------------------------ programs

using test::Outcome;
using Process = test::ChildProcess;

// Opened in binary so CR LF, byte-order marks and NUL bytes come back as they are on disk. A file
// that cannot be opened gives an empty string, the same as an empty file, so a caller that must
// tell the two apart has to look at the folder itself. A plain open also waits on a FIFO that has
// no writer, so this must not be used on one.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs the check as its own process and gives its exit code, standard output and standard error
// together. No folder is added to the arguments: a caller that passes an empty list is testing the
// check on the current working directory, which is how the clean-folder test uses it.
Outcome RunCheck(const std::vector<std::string>& args) {
    return Process(HALYARD_CHECK, args).Finish();
}

// The demo feeder's folder: 300 trading days of history and the quotes.
void WriteDemoFolder(const fs::path& dir) {
    const Outcome outcome =
        Process(HALYARD_FEEDER, {"--dir", dir.string(), "--ticks", "0"}).Finish();
    // ASSERT_EQ may only be used in a function that returns void, and on failure it leaves this
    // helper, not the test that called it. The test then carries on with whatever is in the
    // folder, so its later failures should be read after this one.
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
}

// The findings of the text report: its lines indented by two spaces.
std::vector<std::string> Findings(const std::string& out) {
    std::vector<std::string> findings;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // Exactly two spaces are cut off: a line indented further would keep its extra spaces and
        // fail the comparison with an expected finding.
        if (line.rfind("  ", 0) == 0) findings.push_back(line.substr(2));
    }
    return findings;
}

std::string LastLine(const std::string& out) {
    // Skips the line ends that close the text, then looks back for the one before the last line.
    // For "a\nbc\n" end is 3 and start is 1, so two characters from position 2 give "bc". With a
    // single line start is npos, and end - npos wraps round to end + 1, the right length; for
    // empty text both are npos and the length is 0.
    const std::size_t end = out.find_last_not_of('\n');
    const std::size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// A file's lines, as the monitor cuts them, and back with CR LF.
std::vector<std::string> LinesOf(const TempWorkDir& dir, const std::string& name) {
    const std::string bytes = dir.Read(name);
    // Uses the monitor's own reader, so the tests count lines as the program does. The loop stops
    // at the first status that is not Line. The tests that cut a file short rely on a last line
    // without a line end still being returned, as they take it with back().
    FileReader file = FileReader::FromBytes(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(file, line) == LineStatus::Line) lines.push_back(line);
    return lines;
}

void WriteLines(const TempWorkDir& dir, const std::string& name,
                const std::vector<std::string>& lines) {
    std::string bytes;
    // Each line gets a CR LF, the last one included, so a file written here cannot end inside a
    // line. The tests of files cut short therefore cut the raw bytes with Read and Write instead.
    // An empty list gives an empty file.
    for (const std::string& line : lines) bytes += line + "\r\n";
    dir.Write(name, bytes);
}

// Every file of a folder with its bytes and modification time, to show
// that nothing was written.
std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const fs::path& dir) {
    // Keyed by file name, so the order in which the folder is listed does not matter when two
    // snapshots are compared. Take one only of a folder of ordinary files: ReadFile would wait for
    // a writer on a FIFO, and would not come to an end on a link to /dev/zero.
    std::map<std::string, std::pair<std::string, std::int64_t>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        struct stat info {};
        stat(entry.path().c_str(), &info);
        files[entry.path().filename()] = {
            ReadFile(entry.path()),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    return files;
}

// Moves the file's times into the past instead of making the test wait. The check measures the age
// from its own clock a moment later, so the age it sees can be a little more than the seconds
// given here, and callers must leave room for that.
void SetAge(const TempWorkDir& dir, const std::string& name, int seconds) {
    const timespec now{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {now, now};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir.Path() / name).c_str(), times, 0), 0);
}

// Whether the market is closed now, by the window's New York hours.
bool WeekendHere() {
    return !ForexMarketOpen(std::time(nullptr));
}

// ASCII text as UTF-16 with its mark, little- or big-endian.
std::string Utf16(const std::string& text, bool big_endian) {
    // The mark comes first, in the byte order of the text after it. A caller that wants UTF-16
    // without a mark cuts off these two bytes with substr(2).
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        // ASCII needs only one byte of each UTF-16 unit and the other is zero: "A" becomes 00 41
        // in big-endian order and 41 00 in little-endian. The braces build a string of two
        // characters; a string literal starting with a NUL would be taken as empty.
        bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

// An MM-DD-YYYY text a number of days before another.
std::string DaysBefore(const std::string& date, int count, bool saturday) {
    using namespace std::chrono;
    // The text is cut at fixed places: month at 0, day at 3, year at 6. Counting is done on
    // sys_days, a plain number of days, so steps across the end of a month or a year need no
    // special care.
    sys_days day = sys_days(year(std::stoi(date.substr(6, 4))) /
                            month(static_cast<unsigned>(std::stoi(date.substr(0, 2)))) /
                            std::chrono::day(static_cast<unsigned>(std::stoi(date.substr(3, 2)))));
    // The count is taken off first and the search for a Saturday starts from there, so the result
    // is at least that many days earlier. From 12-16-2026, a Wednesday, one day back is Tuesday
    // the 15th, and the loop goes on to Saturday, 12-12-2026.
    day -= days(count);
    while (saturday && weekday(day) != Saturday) day -= days(1);
    const year_month_day ymd(day);
    char text[16];
    // Two digits, two digits and four digits with their dashes make 10 characters, the width the
    // history reader takes for a date. A month or day without its leading zero would shift the
    // comma and turn the line into a different kind of broken case.
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
    return text;
}

// ------------------------------------------------------------ the clean folder

TEST(CheckFolder, TheDemoFeedersFolderHasNoFindings) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    // Taken before the first run and compared after the last, so it covers both ways of naming the
    // folder. Bytes and modification times must both be unchanged: the check only reads.
    const auto before = Snapshot(dir.Path());
    // The first 10 characters of a history line are its date. The files run newest first, so the
    // front line holds the newest day and the back line the oldest, the order in which the summary
    // names them.
    const std::string first_date = LinesOf(dir, "EURUSD.csv").front().substr(0, 10);
    const std::string last_date = LinesOf(dir, "EURUSD.csv").back().substr(0, 10);

    // Given the folder, and from inside it with no folder named.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{dir.Path().string()}, std::vector<std::string>{}}) {
        const Outcome outcome = RunCheck(args);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(Findings(outcome.out), std::vector<std::string>{}) << outcome.out;
        EXPECT_NE(outcome.out.find("\nNo findings: the monitor will read this folder as meant.\n"),
                  std::string::npos)
            << outcome.out;
        EXPECT_EQ(LastLine(outcome.out), "Common depth: 300 days; the list will offer " +
                                             first_date + " back to " + last_date);
        // One row per pair, each with its 300 lines and a verdict of ok.
        for (const PairSlot& pair : PairTable) {
            // The line end before the symbol and the space after it tie the match to the start of
            // a table row, so a symbol inside a heading or a file name is not taken for the row.
            // The text is then cut at the next line end, so the checks below cannot match in
            // another pair's row.
            const std::size_t row = outcome.out.find("\n" + std::string(pair.symbol) + " ");
            ASSERT_NE(row, std::string::npos) << pair.symbol;
            const std::string text =
                outcome.out.substr(row + 1, outcome.out.find('\n', row + 1) - row - 1);
            EXPECT_NE(text.find(" 300  " + first_date + "  " + last_date), std::string::npos)
                << text;
            EXPECT_EQ(text.substr(text.size() - 3), " ok") << text;
        }
    }
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

// ------------------------------------------------------------ broken folders

struct BrokenCase {
    const char* what;
    // Breaks the demo folder and gives the one finding expected ("" for none).
    std::function<std::string(const TempWorkDir&)> breaks;
    // The program's exit code: 1 when the break leads to an error, 0 when it gives only a warning
    // or no finding at all. A case thus fixes the severity of its finding as well as its text.
    int exit_code;
};

// Each case starts from a new copy of one demo folder, breaks it in one way and works out the
// finding from the lines it changed, since the demo's dates and prices are not fixed here. The
// whole list of findings is compared, so a break that also set off a second finding would fail.
TEST(CheckFolder, EachBrokenFolderNamesItsFileLineAndEffect) {
    // Read once and used for both the text and the exit code of the last case, so these two cannot
    // disagree with each other. The other cases do not depend on the time of day.
    const bool weekend = WeekendHere();
    const BrokenCase cases[] = {
        {"history file missing",
         [](const TempWorkDir& dir) {
             dir.Remove("GBPUSD.csv");
             return std::string(
                 "GBPUSD.csv cannot be opened: the monitor shows \"GBPUSD.csv "
                 "history file could not be opened.\" and ends after start-up");
         },
         1},
        {"history file empty",
         [](const TempWorkDir& dir) {
             dir.Write("EURGBP.csv", "");
             return std::string("EURGBP.csv is empty: the Reference Day list will be empty");
         },
         1},
        {"header line",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "AUDUSD.csv");
             lines.insert(lines.begin(), "Date,Close");
             WriteLines(dir, "AUDUSD.csv", lines);
             return std::string(
                 "AUDUSD.csv line 1: \"Date,Close\" is not a price: the Reference Day list will "
                 "be empty");
         },
         1},
        {"blank line",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "CHFJPY.csv");
             lines[100] = "";
             WriteLines(dir, "CHFJPY.csv", lines);
             return std::string(
                 "CHFJPY.csv line 101 is blank: the Reference Day list stops at 100 days");
         },
         1},
        {"close that is no number",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "GBPCHF.csv");
             lines[9] = lines[9].substr(0, 11) + "n/a";
             WriteLines(dir, "GBPCHF.csv", lines);
             return "GBPCHF.csv line 10: \"" + lines[9] +
                    "\" is not a price: the Reference Day list stops at 9 days";
         },
         1},
        {"two-digit year",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "EURGBP.csv");
             // Shows that a line is cut by position and not at its comma. The first 10 characters
             // are "12-16-26,0", the point falls where the comma should be and is skipped, and
             // "85857" is left as the close. The line still gives a number, so reading does not
             // stop there.
             lines[4] = "12-16-26,0.85857";
             WriteLines(dir, "EURGBP.csv", lines);
             return std::string(
                 "EURGBP.csv line 5: \"12-16-26,0.85857\" is read as the date \"12-16-26,0\" and "
                 "the close 85857 (a line must be a 10-character date, a comma and the close)");
         },
         1},
        {"a single common day",
         [](const TempWorkDir& dir) {
             const std::vector<std::string> lines = LinesOf(dir, "EURUSD.csv");
             // Only EURUSD is shortened. The common depth is that of the shortest history, so one
             // file with a single line brings the list for all pairs down to one day.
             WriteLines(dir, "EURUSD.csv", {lines[0]});
             return "Common depth: 1 day: the Reference Day list offers only " +
                    lines[0].substr(0, 10);
         },
         1},
        {"blank line past the common depth",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "CHFJPY.csv");
             lines.push_back("");
             lines.push_back(lines[298]);
             WriteLines(dir, "CHFJPY.csv", lines);
             return std::string(
                 "CHFJPY.csv line 301 is blank: past the common depth, so no figure changes");
         },
         0},
        {"blank lines at the end change nothing",
         [](const TempWorkDir& dir) {
             dir.Write("CHFJPY.csv", dir.Read("CHFJPY.csv") + "\r\n \r\n");
             return std::string();
         },
         0},
        {"date in another form",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "USDCHF.csv");
             // The date still has 10 characters, so the comma and the close are where the reader
             // expects them and only the form of the date is odd.
             lines.push_back("2025/01/06,0.88000");
             WriteLines(dir, "USDCHF.csv", lines);
             return std::string(
                 "USDCHF.csv line 301: \"2025/01/06\" is not a date in MM-DD-YYYY form: the "
                 "monitor shows it as it stands");
         },
         0},
        {"same day twice",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "USDCHF.csv");
             lines.push_back(lines.back());
             WriteLines(dir, "USDCHF.csv", lines);
             return "USDCHF.csv line 301: " + lines.back().substr(0, 10) +
                    " is also on line 300 (the same day twice)";
         },
         0},
        {"not newest first",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "USDCHF.csv");
             lines.push_back(lines[290]);
             WriteLines(dir, "USDCHF.csv", lines);
             return "USDCHF.csv line 301: " + lines[290].substr(0, 10) + " is newer than " +
                    lines[299].substr(0, 10) + " on line 300 (the lines must run newest first)";
         },
         0},
        {"weekend date",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "AUDJPY.csv");
             // Starting one day before the oldest line keeps the new date older than all the
             // others. Without that the line would also break the newest-first order and give a
             // different finding.
             const std::string saturday = DaysBefore(lines.back().substr(0, 10), 1, true);
             lines.push_back(saturday + ",98.000");
             WriteLines(dir, "AUDJPY.csv", lines);
             return "AUDJPY.csv line 301: " + saturday + " is a Saturday";
         },
         0},
        {"quote file missing",
         [](const TempWorkDir& dir) {
             dir.Remove("USDJPY_RT.csv");
             return std::string(
                 "USDJPY_RT.csv cannot be opened: USDJPY has no quote until it can be read");
         },
         1},
        {"quote file empty",
         [](const TempWorkDir& dir) {
             // The quote is taken from the first line alone. The second line holds text to show
             // that the reader does not look further for a price.
             dir.Write("EURUSD_RT.csv", "\r\n12:00:00\r\n");
             return std::string(
                 "EURUSD_RT.csv: the first line is empty: EURUSD starts with the quote 0");
         },
         1},
        {"quote without a price",
         [](const TempWorkDir& dir) {
             dir.Write("GBPUSD_RT.csv", "GBPUSD 1.27012\r\n");
             return std::string(
                 "GBPUSD_RT.csv: \"GBPUSD 1.27012\" is not a price: the monitor reads 0");
         },
         1},
        {"quote after a date",
         [](const TempWorkDir& dir) {
             // Reading the number stops at the dash after 12. That 12 lies within the range 0 to
             // 500, so the range rule would let it pass; the finding has to come from what stands
             // after the number.
             dir.Write("USDCAD_RT.csv", "12-23-2026 1.3601\r\n");
             return std::string(
                 "USDCAD_RT.csv: \"12-23-2026 1.3601\" is read as the price 12 (the price must "
                 "come first on the line)");
         },
         1},
        {"quote out of range",
         [](const TempWorkDir& dir) {
             dir.Write("CADJPY_RT.csv", "612.5\r\n");
             return std::string(
                 "CADJPY_RT.csv: 612.5 is outside the range 0 to 500: the monitor takes it at "
                 "start-up and ignores it afterwards");
         },
         1},
        {"quote far from the newest close",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "EURCHF.csv");
             // The newest close is set to 1 so that the distance can be read off: 0.94 is 6.0 %
             // below it, past the limit of 5 %. The next case uses 1.049, which is 4.9 % away, and
             // expects silence; it also shows that a time after the price does no harm.
             lines[0] = lines[0].substr(0, 11) + "1.00000";
             WriteLines(dir, "EURCHF.csv", lines);
             dir.Write("EURCHF_RT.csv", "0.94\r\n");
             return std::string(
                 "EURCHF_RT.csv: 0.94 is 6.0 % away from its newest close 1: check the symbol");
         },
         1},
        {"quote just within 5 % of the newest close",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "EURCHF.csv");
             lines[0] = lines[0].substr(0, 11) + "1.00000";
             WriteLines(dir, "EURCHF.csv", lines);
             dir.Write("EURCHF_RT.csv", "1.049 12:00:00\r\n");
             return std::string();
         },
         0},
        {"quote file with a byte-order mark",
         [](const TempWorkDir& dir) {
             dir.Write("GBPUSD_RT.csv", "\xEF\xBB\xBF" + dir.Read("GBPUSD_RT.csv"));
             return std::string(
                 "GBPUSD_RT.csv starts with a byte-order mark; the monitor skips it");
         },
         0},
        {"history file in UTF-16",
         [](const TempWorkDir& dir) {
             dir.Write("AUDUSD.csv", Utf16(dir.Read("AUDUSD.csv"), false));
             return std::string("AUDUSD.csv: UTF-16 text: save it as plain ASCII");
         },
         1},
        {"quote file in big-endian UTF-16",
         [](const TempWorkDir& dir) {
             dir.Write("USDJPY_RT.csv", Utf16(dir.Read("USDJPY_RT.csv"), true));
             return std::string("USDJPY_RT.csv: UTF-16 text: save it as plain ASCII");
         },
         1},
        {"quote file with NUL bytes and no mark",
         [](const TempWorkDir& dir) {
             // Without the two bytes of the mark, only the NUL bytes between the characters show
             // that this is UTF-16. The finding must be the same as with a mark.
             dir.Write("USDJPY_RT.csv", Utf16(dir.Read("USDJPY_RT.csv"), false).substr(2));
             return std::string("USDJPY_RT.csv: UTF-16 text: save it as plain ASCII");
         },
         1},
        {"quote with a decimal comma",
         [](const TempWorkDir& dir) {
             // Reading stops at the comma, so the price becomes a plausible 1 and not a failure.
             // In the next case 0,85955 becomes 0 in the same way.
             dir.Write("EURUSD_RT.csv", "1,09962\r\n");
             return std::string(
                 "EURUSD_RT.csv: \"1,09962\" is read as the price 1 (decimal comma: the price must "
                 "use a point)");
         },
         1},
        {"quote below 1 with a decimal comma",
         [](const TempWorkDir& dir) {
             dir.Write("EURGBP_RT.csv", "0,85955 12:00:00\r\n");
             return std::string(
                 "EURGBP_RT.csv: \"0,85955 12:00:00\" is read as the price 0 (decimal comma: the "
                 "price must use a point)");
         },
         1},
        {"quote with a point and further fields",
         [](const TempWorkDir& dir) {
             // Keeps the 7 characters of the price, such as 1.09962, and adds more fields. As the
             // price already has its point, the comma after it separates fields and must not be
             // reported as a decimal comma.
             dir.Write("EURUSD_RT.csv", dir.Read("EURUSD_RT.csv").substr(0, 7) + ",12,5\r\n");
             return std::string();
         },
         0},
        {"history file beside a .txt one",
         [](const TempWorkDir& dir) {
             dir.Write("EURJPY.txt", dir.Read("EURJPY.csv"));
             return std::string("EURJPY.txt is there too: the monitor reads only EURJPY.csv");
         },
         0},
        {"quote file beside a .txt one",
         [](const TempWorkDir& dir) {
             dir.Write("EURJPY_RT.txt", dir.Read("EURJPY_RT.csv"));
             return std::string("EURJPY_RT.txt is there too: the monitor reads only EURJPY_RT.csv");
         },
         0},
        {"quote file written as .txt only",
         [](const TempWorkDir& dir) {
             // With only the .txt file there, the hint about it belongs inside the finding on the
             // missing file. The separate "is there too" finding is for folders that hold both.
             dir.Write("CHFJPY_RT.txt", dir.Read("CHFJPY_RT.csv"));
             dir.Remove("CHFJPY_RT.csv");
             return std::string(
                 "CHFJPY_RT.csv cannot be opened: CHFJPY has no quote until it can be read "
                 "(CHFJPY_RT.txt is there, but the monitor reads only CHFJPY_RT.csv)");
         },
         1},
        {"no feed file at all",
         [](const TempWorkDir& dir) {
             // All 28 files are gone, 14 histories and 14 quotes, and one finding must stand for
             // them in place of 28 lines that say the same.
             for (const std::string& name : dir.Files()) dir.Remove(name);
             return std::string("no feed files here: is this the feed folder?");
         },
         1},
        {"other files only",
         [](const TempWorkDir& dir) {
             for (const std::string& name : dir.Files()) dir.Remove(name);
             dir.Write("notes.txt", "EURUSD 1.09962\n");
             return std::string("no feed files here: is this the feed folder?");
         },
         1},
        {"quote file not rewritten",
         [weekend](const TempWorkDir& dir) {
             // 725 seconds is 12 minutes and 5 seconds, so the check has 55 seconds to run before
             // a thirteenth minute is full and the text could change.
             SetAge(dir, "USDJPY_RT.csv", 12 * 60 + 5);
             return std::string("USDJPY_RT.csv: not rewritten for 12 min") +
                    (weekend ? " (the market is closed at the weekend)" : "");
         },
         weekend ? 0 : 1},
    };

    TempWorkDir demo;
    WriteDemoFolder(demo.Path());
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        for (const auto& entry : fs::directory_iterator(demo.Path())) {
            // Each copy is a new file written just now, so its quotes are fresh. The demo folder
            // itself grows older while the cases run, and checking it directly could add findings
            // about its age.
            fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
        }
        // The break must run before the snapshot: it changes files itself, and the snapshot is
        // there to show that the check leaves the broken folder as it found it.
        const std::string expected = c.breaks(dir);
        const auto before = Snapshot(dir.Path());
        const Outcome outcome = RunCheck({dir.Path().string()});
        EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.out << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(Findings(outcome.out), expected.empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{expected})
            << outcome.out;
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}

// The history reader skips a byte-order mark at the very start, as the
// quote reader does: the check warns of it and reads the same dates and
// closes as the monitor.
TEST(CheckFolder, AByteOrderMarkInAHistoryFileIsReadAsTheMonitorReadsIt) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    dir.Write("EURUSD.csv", "\xEF\xBB\xBF" + dir.Read("EURUSD.csv"));
    // The monitor skips the mark, so its dates and closes are those of the
    // file without it: a warning only.
    const Outcome outcome = RunCheck({dir.Path().string()});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
    EXPECT_EQ(Findings(outcome.out),
              std::vector<std::string>{"EURUSD.csv starts with a byte-order mark; the monitor "
                                       "skips it"})
        << outcome.out;
}

// However many marks a history file starts with, the check's records of
// it are the monitor's: only the first mark is skipped, and a second one
// is the first three characters of line 1 (found by fuzzing: the check
// once skipped a second mark as well).
TEST(CheckFolder, AHistoryFileStartingWithMarksGivesTheMonitorsRecords) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    const std::string demo = dir.Read("EURUSD.csv");
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& marks : {std::string(), mark, mark + mark, mark + mark + mark}) {
        SCOPED_TRACE(marks.size() / 3);
        dir.Write("EURUSD.csv", marks + demo);
        // The name is relative, and so are the names LoadFolder reads, so this test needs the
        // temporary folder to be the working directory. The same bytes go once through the
        // monitor's ReadHistory and once through the check's own loader.
        std::optional<FileReader> file = FileReader::Open("EURUSD.csv");
        ASSERT_TRUE(file);
        HistorySeries monitor{};
        ReadHistory(*file, monitor);
        const check::Folder folder = check::LoadFolder(std::time(nullptr));
        const HistorySeries& checked = folder.histories[EURUSD].series;
        // Compares the whole series, not only the 300 lines in the file. The monitor's series is
        // value-initialized above, so records that were not read are compared too, and one record
        // more or less on either side would show.
        for (int n = 0; n < kHistoryLinesRead; ++n) {
            ASSERT_EQ(checked[n].date, monitor[n].date) << n;
            ASSERT_EQ(checked[n].close, monitor[n].close) << n;
        }
        // What follows the first mark, as it stands.
        const std::string after_first = (marks.empty() ? marks : marks.substr(3)) + demo;
        // With one mark the first date is the plain one. With two, the second mark takes 3 of the
        // 10 characters, so the date is the mark and the first 7 characters of the real date, such
        // as "12-16-2" for 12-16-2026.
        EXPECT_EQ(checked[0].date, after_first.substr(0, 10));
    }
}

// Taking out one line moves all later lines up by one, so from there on the same line number means
// different days in different files. The check must name the first line where they differ, not
// each of the lines after it.
TEST(CheckFolder, ADayMissingFromOneFileIsFoundWhereTheDatesPartWays) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    const std::vector<std::string> eurusd = LinesOf(dir, "EURUSD.csv");
    std::vector<std::string> gbpjpy = LinesOf(dir, "GBPJPY.csv");
    gbpjpy.erase(gbpjpy.begin() + 37);  // the 38th line: a trading day the feed skipped
    WriteLines(dir, "GBPJPY.csv", gbpjpy);

    const Outcome outcome = RunCheck({dir.Path().string()});
    EXPECT_EQ(outcome.exit_code, 1) << outcome.out;
    EXPECT_EQ(Findings(outcome.out),
              std::vector<std::string>{"GBPJPY.csv line 38: " + gbpjpy[37].substr(0, 10) +
                                       " where EURUSD.csv has " + eurusd[37].substr(0, 10) +
                                       ": from reference day 37 on, GBPJPY is compared with the "
                                       "wrong day's close"})
        << outcome.out;
    EXPECT_EQ(LastLine(outcome.out),
              "Common depth: 299 days (limited by GBPJPY.csv); the list will offer " +
                  eurusd[0].substr(0, 10) + " back to " + eurusd[298].substr(0, 10));

    // The same day missing from EURUSD, whose dates the list shows: it is
    // EURUSD that parts from the other 13.
    WriteLines(dir, "GBPJPY.csv", LinesOf(dir, "GBPUSD.csv"));  // any full file will do
    std::vector<std::string> shifted = eurusd;
    shifted.erase(shifted.begin() + 37);
    WriteLines(dir, "EURUSD.csv", shifted);
    const Outcome second = RunCheck({dir.Path().string()});
    EXPECT_EQ(second.exit_code, 1);
    // GBPJPY.csv now holds the closes of another pair, which can give findings of its own. Only
    // the first finding is therefore compared, and the exit code says no more than that there is
    // an error.
    const std::vector<std::string> findings = Findings(second.out);
    ASSERT_FALSE(findings.empty()) << second.out;
    EXPECT_EQ(findings[0], "EURUSD.csv line 38: " + shifted[37].substr(0, 10) +
                               " where GBPUSD.csv has " + eurusd[37].substr(0, 10) +
                               ": from reference day 37 on, EURUSD is compared with the wrong "
                               "day's close");
}

// The age of a quote file counts as an error on a weekday and only as a
// warning at the weekend, when the market rests; when all 14 are old, one
// finding says the feeder has stopped.
TEST(CheckFolder, AnOldQuoteFileIsAnErrorOnlyOnAWeekday) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    const std::int64_t now = std::time(nullptr);
    check::Folder folder = check::LoadFolder(now);
    // Changes the age in the loaded data and leaves the file alone, so one pair is old while the
    // other 13 stay fresh. The same folder then serves for both the weekday and the weekend.
    folder.quotes[USDJPY].age_s = 12 * 60 + 5;
    const std::int64_t later = now + 3 * 3600 + 30;
    // The ages follow from the time passed in, so loading the folder with a time 3 hours and 30
    // seconds ahead makes all 14 quote files old without waiting or touching them.
    const check::Folder all_old = check::LoadFolder(later);
    const std::string closed = " (the market is closed at the weekend)";
    for (const bool weekend : {false, true}) {
        SCOPED_TRACE(weekend ? "weekend" : "weekday");
        const check::Severity severity =
            weekend ? check::Severity::Warning : check::Severity::Error;
        const std::string verdict = weekend ? "warning" : "error";

        // The second value says whether the market is open. Passing it by hand lets the test cover
        // weekday and weekend on whatever day it runs.
        const check::Report one = check::CheckFolder(folder, {now, !weekend});
        ASSERT_EQ(one.findings.size(), 1u);
        EXPECT_EQ(one.findings[0].text,
                  "USDJPY_RT.csv: not rewritten for 12 min" + (weekend ? closed : ""));
        EXPECT_EQ(one.findings[0].severity, severity);
        EXPECT_EQ(one.rows[USDJPY].verdict, verdict);
        EXPECT_EQ(one.rows[EURUSD].verdict, "ok");
        EXPECT_EQ(check::ExitCode(one), weekend ? 0 : 1);

        const check::Report all = check::CheckFolder(all_old, {later, !weekend});
        ASSERT_EQ(all.findings.size(), 1u);
        EXPECT_EQ(all.findings[0].text,
                  "All 14 quote files: not rewritten for 3 h or more: is the feeder running?" +
                      (weekend ? closed : ""));
        EXPECT_EQ(all.findings[0].severity, severity);
        // The 14 findings are merged into one, but the verdicts are not: each pair's row must
        // still show that its own quote is old.
        for (const check::PairRow& row : all.rows) EXPECT_EQ(row.verdict, verdict);
        EXPECT_EQ(check::ExitCode(all), weekend ? 0 : 1);
    }
    // Two minutes is still fresh.
    const std::int64_t soon = now + kCheckStaleAfterSeconds - 5;
    // The files were written a little before now was read, so their real age is slightly more than
    // the threshold less 5 seconds. Those 5 seconds cover the time in between.
    EXPECT_TRUE(check::CheckFolder(check::LoadFolder(soon), {soon, true}).findings.empty());
}

// The age of the quote files at the check's threshold and the market's
// hours around Friday's and Sunday's 17:00 New York, as the window has them:
// all 14 files exactly as old as the threshold are old, a second younger
// they are not, and while the market is closed old files only warn.
TEST(CheckFolder, QuoteAgesAtTheThresholdAndTheMarketsHours) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    const std::int64_t friday = 1798232400;  // Friday 25 December 2026 21:00 UTC, 16:00 New York
    const std::int64_t sunday = friday + 2 * 86400 + 3600;  // Sunday 27 December, 17:00 New York
    const std::string old =
        "All 14 quote files: not rewritten for 2 min or more: is the feeder running?";
    const std::string closed = " (the market is closed at the weekend)";
    const struct {
        const char* what;
        // Seconds since 1970, like friday and sunday above. The files are given the time now less
        // age, and the check is told that it is now, so the result does not depend on the real
        // clock.
        std::int64_t now;
        std::int64_t age;
        std::string finding;  // "" for none
        int exit_code;
    } cases[] = {
        {"a second younger than the threshold", friday, kCheckStaleAfterSeconds - 1, "", 0},
        {"exactly at the threshold", friday, kCheckStaleAfterSeconds, old, 1},
        {"Friday 16:59:59 New York", friday + 3599, kCheckStaleAfterSeconds, old, 1},
        {"Friday 17:00 New York", friday + 3600, kCheckStaleAfterSeconds, old + closed, 0},
        {"Sunday 16:59:59 New York", sunday - 1, kCheckStaleAfterSeconds, old + closed, 0},
        {"Sunday 17:00 New York", sunday, kCheckStaleAfterSeconds, old, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole seconds with no fraction make the age exactly c.age. That matters at the
        // threshold, where one second decides between no finding and an error.
        const timespec written{static_cast<std::time_t>(c.now - c.age), 0};
        const timespec times[2] = {written, written};
        for (const PairSlot& pair : PairTable) {
            ASSERT_EQ(utimensat(AT_FDCWD, QuoteFileName(pair.index).c_str(), times, 0), 0);
        }
        // The same instant is used for the ages and for the market's hours. Unlike the test above,
        // this one lets CheckTimeAt decide whether the market is open, so the change at 17:00 New
        // York is tested too.
        const check::Report report =
            check::CheckFolder(check::LoadFolder(c.now), check::CheckTimeAt(c.now));
        std::vector<std::string> texts;
        for (const check::Finding& finding : report.findings) texts.push_back(finding.text);
        EXPECT_EQ(texts, c.finding.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.finding});
        EXPECT_EQ(check::ExitCode(report), c.exit_code);
        EXPECT_EQ(report.rows[EURUSD].age_s, c.age);
    }
}

// ------------------------------------------------------------ what the monitor reads wrong

// Each line of a file rewritten by `change`, its line ends kept.
void RewriteLines(const TempWorkDir& dir, const std::string& name,
                  const std::function<std::string(const std::string&)>& change) {
    std::vector<std::string> lines = LinesOf(dir, name);
    for (std::string& line : lines) line = change(line);
    WriteLines(dir, name, lines);
}

// A close as text with a set number of decimals.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Skips the 10-character date and its comma, then reads up to the first character that cannot
// belong to a number, so further fields are ignored. A line without a number there makes stod
// throw; use this only on lines known to be whole.
double CloseOf(const std::string& line) {
    return std::stod(line.substr(11));
}

// Whether every byte is printable ASCII or a line end: what the terminal
// shows of a report is what it holds.
bool PrintableOnly(const std::string& out) {
    return std::all_of(out.begin(), out.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\n' || (byte >= 0x20 && byte < 0x7f);
    });
}

// Like BrokenCase, but with a list of findings: one fault can have several effects, such as a
// history that also makes a good quote look far off. The order is part of what is tested.
struct MisreadCase {
    const char* what;
    // Breaks the demo folder and gives the findings expected, in order.
    std::function<std::vector<std::string>(const TempWorkDir&)> breaks;
    int exit_code;
};

// Each broken folder is checked twice, as text and as JSON, and both outputs must be printable
// even when a file holds control bytes or NULs. No snapshot is taken here, since some cases put a
// FIFO or a device in a file's place.
TEST(CheckFolder, WhatTheMonitorWouldReadWrongIsNamedWithItsFileAndLine) {
    const MisreadCase cases[] = {
        {"a daily export with open, high, low and close",
         [](const TempWorkDir& dir) {
             // The open 9 pips below the close: the monitor's close is 9 pips off.
             RewriteLines(dir, "EURUSD.csv", [](const std::string& line) {
                 const double close = CloseOf(line);
                 // The four prices fit together as a real day's would: low, open, close, high from
                 // the lowest up, at 15 and 9 pips below the close and 12 above it. The last field
                 // is the original text of the close, so it keeps its digits exactly.
                 return line.substr(0, 11) + Fixed(close - 0.0009, 5) + "," +
                        Fixed(close + 0.0012, 5) + "," + Fixed(close - 0.0015, 5) + "," +
                        line.substr(11);
             });
             // Read back after the rewrite, so the expected text quotes the line as it now stands.
             // Its 7 characters from position 11 are the Open, and what follows the last comma is
             // the Close.
             const std::string first = LinesOf(dir, "EURUSD.csv")[0];
             return std::vector<std::string>{
                 "EURUSD.csv line 1: \"" + first +
                 "\" looks like Date,Open,High,Low,Close: the monitor takes the Open, " +
                 first.substr(11, 7) + ", as the close, not the Close, " +
                 first.substr(first.rfind(',') + 1) + " (and 299 more lines like it)"};
         },
         1},
        {"open, high, low, close and volume on a yen pair",
         [](const TempWorkDir& dir) {
             RewriteLines(dir, "USDJPY.csv", [](const std::string& line) {
                 const double close = CloseOf(line);
                 return line.substr(0, 11) + Fixed(close + 0.2, 3) + "," + Fixed(close + 0.5, 3) +
                        "," + Fixed(close - 0.5, 3) + "," + line.substr(11) + ",51234";
             });
             const std::string first = LinesOf(dir, "USDJPY.csv")[0];
             // Here the last field is the Volume, so the Close lies between the last two commas.
             // The inner rfind gives the last comma and the outer one searches from just before
             // it.
             const std::size_t close_at = first.rfind(',', first.rfind(',') - 1) + 1;
             return std::vector<std::string>{
                 "USDJPY.csv line 1: \"" + first +
                 "\" looks like Date,Open,High,Low,Close,Volume: the monitor takes the Open, " +
                 first.substr(11, 7) + ", as the close, not the Close, " +
                 first.substr(close_at, first.rfind(',') - close_at) +
                 " (and 299 more lines like it)"};
         },
         1},
        {"fields of no layout the check knows",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "GBPCHF.csv");
             // One odd line among 300, and its fields match neither of the layouts used above. The
             // finding can therefore only count the extra fields and say which one is taken as the
             // close.
             lines[3] += ",0.5,7";
             WriteLines(dir, "GBPCHF.csv", lines);
             return std::vector<std::string>{
                 "GBPCHF.csv line 4: \"" + lines[3] +
                 "\" has 2 fields after the close: the monitor takes the first field after the "
                 "date, " +
                 lines[3].substr(11, 7) + ", as the close"};
         },
         1},
        {"a close and a volume: read right",
         [](const TempWorkDir& dir) {
             // The first field after the date is the true close, so the monitor reads this layout
             // correctly. That makes it a warning, with exit code 0, where the layouts that start
             // with the Open are errors.
             RewriteLines(dir, "EURGBP.csv", [](const std::string& line) { return line + ",812"; });
             const std::string first = LinesOf(dir, "EURGBP.csv")[0];
             return std::vector<std::string>{
                 "EURGBP.csv line 1: \"" + first +
                 "\" looks like Date,Close,Volume: the monitor takes the Close, " +
                 first.substr(11, 7) + " (and 299 more lines like it)"};
         },
         0},
        {"closes rounded by a spreadsheet to 2 decimals",
         [](const TempWorkDir& dir) {
             RewriteLines(dir, "EURUSD.csv", [](const std::string& line) {
                 // Rounding to 2 decimals moves a close by up to 0.005, which is 50 pips of
                 // 0.0001. In the yen case below, 1 decimal moves it by up to 0.05, which is 5
                 // pips of 0.01.
                 return line.substr(0, 11) + Fixed(CloseOf(line), 2);
             });
             return std::vector<std::string>{
                 "EURUSD.csv: 300 of 300 closes have fewer than the 4 decimals a pip of EURUSD "
                 "needs, such as line 1: \"" +
                 LinesOf(dir, "EURUSD.csv")[0] +
                 "\": rounded, each close can be off by up to 50 pips"};
         },
         1},
        {"a yen pair's closes rounded to 1 decimal",
         [](const TempWorkDir& dir) {
             RewriteLines(dir, "CHFJPY.csv", [](const std::string& line) {
                 return line.substr(0, 11) + Fixed(CloseOf(line), 1);
             });
             return std::vector<std::string>{
                 "CHFJPY.csv: 300 of 300 closes have fewer than the 2 decimals a pip of CHFJPY "
                 "needs, such as line 1: \"" +
                 LinesOf(dir, "CHFJPY.csv")[0] +
                 "\": rounded, each close can be off by up to 5 pips"};
         },
         1},
        {"one close with fewer decimals than its neighbours",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "AUDUSD.csv");
             // The date and comma take 11 characters, so 15 leave a close of 4, such as 0.66, with
             // 2 decimals. A single short close between neighbours with 5 is named by its line,
             // not counted as rounding of the whole file.
             lines[56] = lines[56].substr(0, 15);
             WriteLines(dir, "AUDUSD.csv", lines);
             return std::vector<std::string>{
                 "AUDUSD.csv line 57: \"" + lines[56] +
                 "\" has 2 decimals where the lines before and after it have 5: a close cut "
                 "short or rounded"};
         },
         1},
        {"a file cut inside its last close",
         [](const TempWorkDir& dir) {
             const std::string bytes = dir.Read("EURGBP.csv");
             // Five bytes are the CR LF and the last three decimals, so a close with 5 decimals
             // keeps 2. What is left is still a valid number: only the missing line end and the
             // line before it show that it was cut.
             dir.Write("EURGBP.csv", bytes.substr(0, bytes.size() - 5));
             const std::string last = LinesOf(dir, "EURGBP.csv").back();
             return std::vector<std::string>{
                 "EURGBP.csv line 300, the last: \"" + last +
                 "\" has 2 decimals where line 299 has 5, and the file ends without a line end: "
                 "the close was cut short"};
         },
         1},
        {"a file cut inside its last date",
         [](const TempWorkDir& dir) {
             const std::string bytes = dir.Read("GBPJPY.csv");
             // Fourteen bytes take the CR LF, the whole close and its comma, and end inside the
             // date. Unlike the case above, nothing is left that could be read as a price, so the
             // list loses a day.
             dir.Write("GBPJPY.csv", bytes.substr(0, bytes.size() - 14));
             const std::string last = LinesOf(dir, "GBPJPY.csv").back();
             return std::vector<std::string>{
                 "GBPJPY.csv line 300: \"" + last +
                 "\" is not a price (the file ends inside it, without a line end: cut short): "
                 "the Reference Day list stops at 299 days"};
         },
         1},
        {"a whole last line without a line end",
         [](const TempWorkDir& dir) {
             const std::string bytes = dir.Read("USDCAD.csv");
             // Only the CR LF is removed, so the last close is complete. The missing line end is
             // still mentioned, but as a warning, because the number of decimals matches the line
             // before.
             dir.Write("USDCAD.csv", bytes.substr(0, bytes.size() - 2));
             return std::vector<std::string>{
                 "USDCAD.csv ends without a line end after line 300: its close has as many "
                 "decimals as line 299's, so it reads whole"};
         },
         0},
        {"a decimal comma in a history file",
         [](const TempWorkDir& dir) {
             RewriteLines(dir, "GBPUSD.csv", [](std::string line) {
                 // The date has no point, so the first one in the line is that of the close. The
                 // line is taken by value so that it can be changed and returned.
                 line[line.find('.')] = ',';
                 return line;
             });
             const std::string quote = LinesOf(dir, "GBPUSD_RT.csv")[0];
             char away[32];
             // The misread close is 1, so the distance in percent is the quote less 1, times 100:
             // a quote of 1.27012 would be 27.0 % away. The quote itself is right, which is why
             // the second finding points to the history file and not to the symbol.
             std::snprintf(away, sizeof away, "%.1f", (std::stod(quote) - 1) * 100);
             return std::vector<std::string>{
                 "GBPUSD.csv line 1: \"" + LinesOf(dir, "GBPUSD.csv")[0] +
                     "\" is read as the close 1: a decimal comma, where the close must use a "
                     "point (and 299 more lines like it)",
                 "GBPUSD_RT.csv: " + check::PriceText(std::stod(quote)) + " is " + away +
                     " % away from its newest close 1: GBPUSD.csv line 1 has a decimal comma"};
         },
         1},
        {"a history sorted oldest first",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "USDCAD.csv");
             const std::vector<std::string> eurusd = LinesOf(dir, "EURUSD.csv");
             std::reverse(lines.begin(), lines.end());
             lines[0] = lines[0].substr(0, 11) + "1.00000";
             WriteLines(dir, "USDCAD.csv", lines);
             dir.Write("USDCAD_RT.csv", "1.2\r\n");
             const std::string oldest = lines[0].substr(0, 10), newest = lines[299].substr(0, 10);
             return std::vector<std::string>{
                 "USDCAD.csv runs oldest first (line 1: " + oldest + ", line 300: " + newest +
                     "): the monitor takes line 1 for the newest day, so the Reference Day list "
                     "starts with the oldest and every reference close is another day's",
                 "USDCAD.csv line 1: " + oldest + " where EURUSD.csv has " +
                     eurusd[0].substr(0, 10) +
                     ": from reference day 0 on, USDCAD is compared with the wrong day's close: "
                     "USDCAD.csv runs oldest first",
                 "USDCAD_RT.csv: 1.2 is 20.0 % away from its newest close 1: USDCAD.csv runs "
                 "oldest first, so line 1 holds its oldest close"};
         },
         1},
        {"a history file of NUL bytes",
         [](const TempWorkDir& dir) {
             // The length has to be given: a literal of NULs would be read as an empty string, and
             // the case would test an empty file instead.
             dir.Write("AUDJPY.csv", std::string(4096, '\0'));
             return std::vector<std::string>{
                 "AUDJPY.csv holds NUL bytes only (as a crash or a full disk leaves a file): the "
                 "Reference Day list will be empty"};
         },
         1},
        {"a quote file of NUL bytes",
         [](const TempWorkDir& dir) {
             dir.Write("EURCHF_RT.csv", std::string(64, '\0'));
             return std::vector<std::string>{
                 "EURCHF_RT.csv: the first line holds NUL bytes only (as a crash or a full disk "
                 "leaves a file): EURCHF starts with the quote 0"};
         },
         1},
        {"a history file in UTF-16, its dates shown in the table as bytes",
         [](const TempWorkDir& dir) {
             // The finding is the same as in the earlier UTF-16 case. What counts here is the
             // table: its date columns are filled from bytes with NULs in them, and the printable
             // test after the run must still hold.
             dir.Write("EURJPY.csv", Utf16(dir.Read("EURJPY.csv"), false));
             return std::vector<std::string>{"EURJPY.csv: UTF-16 text: save it as plain ASCII"};
         },
         1},
        {"a FIFO in a history file's place",
         [](const TempWorkDir& dir) {
             dir.Remove("GBPUSD.csv");
             // EXPECT and not ASSERT, because an ASSERT can only be used where the function
             // returns void, and this one returns the findings expected.
             EXPECT_EQ(::mkfifo((dir.Path() / "GBPUSD.csv").c_str(), 0600), 0);
             return std::vector<std::string>{
                 "GBPUSD.csv is a FIFO, not a file: the monitor shows \"GBPUSD.csv history file "
                 "could not be opened.\" and ends after start-up"};
         },
         1},
        {"a folder in a history file's place",
         [](const TempWorkDir& dir) {
             dir.Remove("EURUSD.csv");
             fs::create_directory(dir.Path() / "EURUSD.csv");
             return std::vector<std::string>{
                 "EURUSD.csv is a folder, not a file: the monitor shows \"EURUSD.csv history file "
                 "could not be opened.\" and ends after start-up"};
         },
         1},
        {"a device in a history file's place",
         [](const TempWorkDir& dir) {
             dir.Remove("CADJPY.csv");
             // Reading /dev/zero does not fail and does not end, so a check that opened it like a
             // file would not come back. It must look at the kind of file first, and through the
             // link, as the finding speaks of a device.
             fs::create_symlink("/dev/zero", dir.Path() / "CADJPY.csv");
             return std::vector<std::string>{
                 "CADJPY.csv is a device, not a file: the monitor shows \"CADJPY.csv history file "
                 "could not be opened.\" and ends after start-up"};
         },
         1},
        {"a FIFO in a quote file's place",
         [](const TempWorkDir& dir) {
             dir.Remove("USDJPY_RT.csv");
             EXPECT_EQ(::mkfifo((dir.Path() / "USDJPY_RT.csv").c_str(), 0600), 0);
             return std::vector<std::string>{
                 "USDJPY_RT.csv is a FIFO, not a file: USDJPY has no quote until a file takes "
                 "its place"};
         },
         1},
        {"a folder in a quote file's place",
         [](const TempWorkDir& dir) {
             dir.Remove("AUDUSD_RT.csv");
             fs::create_directory(dir.Path() / "AUDUSD_RT.csv");
             return std::vector<std::string>{
                 "AUDUSD_RT.csv is a folder, not a file: AUDUSD has no quote until a file takes "
                 "its place"};
         },
         1},
        {"a control byte in a date",
         [](const TempWorkDir& dir) {
             std::vector<std::string> lines = LinesOf(dir, "EURCHF.csv");
             // The escape ends at the dash, which is no hex digit, so the date still has 10
             // characters and the close is read as before. The control byte must appear in the
             // report as the four characters \x1B, not as itself.
             lines[10] = "12-0\x1b-2026" + lines[10].substr(10);
             WriteLines(dir, "EURCHF.csv", lines);
             return std::vector<std::string>{
                 "EURCHF.csv line 11: 12-0\\x1B-2026 where EURUSD.csv has " +
                     LinesOf(dir, "EURUSD.csv")[10].substr(0, 10) +
                     ": from reference day 10 on, EURCHF is compared with the wrong day's close",
                 "EURCHF.csv line 11: \"12-0\\x1B-2026\" is not a date in MM-DD-YYYY form: the "
                 "monitor shows it as it stands"};
         },
         1},
    };

    TempWorkDir demo;
    WriteDemoFolder(demo.Path());
    for (const MisreadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        for (const auto& entry : fs::directory_iterator(demo.Path())) {
            fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
        }
        const std::vector<std::string> expected = c.breaks(dir);
        const Outcome outcome = RunCheck({dir.Path().string()});
        EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.out << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(Findings(outcome.out), expected) << outcome.out;
        EXPECT_TRUE(PrintableOnly(outcome.out)) << outcome.out;
        // A second run on the same folder. Its output goes through a different path, so bytes that
        // the text report escapes could still get through here.
        const Outcome json = RunCheck({"--json", dir.Path().string()});
        EXPECT_TRUE(PrintableOnly(json.out)) << json.out;
    }
}

// FIFOs in the files' places are never waited on, not even while the
// quote files are watched: a FIFO with no writer would block a plain open.
TEST(CheckWatch, FifosInTheFilesPlacesAreNamedAndNeverWaitedOn) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    for (const std::string name : {"EURUSD.csv", "EURUSD_RT.csv"}) {
        dir.Remove(name);
        ASSERT_EQ(::mkfifo((dir.Path() / name).c_str(), 0600), 0);
    }
    const Outcome outcome = RunCheck({"--watch", "1", dir.Path().string()});
    EXPECT_EQ(outcome.exit_code, 1) << outcome.out;
    const std::vector<std::string> findings = Findings(outcome.out);
    // Looks for the two findings among the others instead of comparing the whole list. No feeder
    // is running, so the other quote files are reported as not rewritten during the watch.
    for (const char* expected :
         {"EURUSD.csv is a FIFO, not a file: the monitor shows \"EURUSD.csv history file could "
          "not be opened.\" and ends after start-up",
          "EURUSD_RT.csv is a FIFO, not a file: EURUSD has no quote until a file takes its "
          "place"}) {
        EXPECT_NE(std::find(findings.begin(), findings.end(), expected), findings.end())
            << outcome.out;
    }
}

// A file that cannot be read is said to be so, not missing; the check
// runs as a user without root's override of file modes.
TEST(CheckFolder, AFileThatCannotBeReadIsSaidSo) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    fs::permissions(dir.Path() / "GBPUSD.csv", fs::perms::none);
    fs::permissions(dir.Path() / "EURGBP_RT.csv", fs::perms::none);
    std::vector<std::string> texts;
    {
        // The check is called inside this process, so it runs with the rights this object leaves
        // it. The braces end its life before the results are compared, and both loading and
        // checking have to stay within them.
        const test::WithoutFileAccessOverride user;
        const check::Report report =
            check::CheckFolder(check::LoadFolder(std::time(nullptr)), {std::time(nullptr), false});
        for (const check::Finding& finding : report.findings) texts.push_back(finding.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "GBPUSD.csv cannot be read (Permission denied): the monitor shows "
                         "\"GBPUSD.csv history file could not be opened.\" and ends after "
                         "start-up",
                         "EURGBP_RT.csv cannot be read (Permission denied): EURGBP has no quote "
                         "until it can be read"}));
}

// ------------------------------------------------------------ watching

TEST(CheckWatch, SamplesShowRewritesGapsAndTornReads) {
    // A writer that rewrites in place: the file is seen empty, then holding
    // the first bytes of the price, then the whole of it.
    std::vector<check::Sample> samples;
    // One text per look, 100 ms apart. The empty text, "1.0" and "1.0997" are each the beginning
    // of the text after them, as a file being written in place looks. The equal texts from 500 ms
    // on are a file left alone, until the last look catches a new write.
    const char* texts[] = {"1.09962", "1.09962", "",        "1.0",     "1.0997",
                           "1.09971", "1.09971", "1.09971", "1.09971", "1.09"};
    for (int i = 0; i < 10; ++i) {
        check::Sample sample;
        sample.at_ms = i * 100;
        sample.present = true;
        sample.text = texts[i];
        // The inode stays the same: the file is rewritten in place and not replaced. The second
        // half of the test changes this number at each look.
        sample.inode = 7;
        sample.size = static_cast<std::int64_t>(sample.text.size());
        // The times for the ten looks are 0, 0, 1, 2, 3, 4, 4, 4, 4 and 5. They change at looks 2,
        // 3, 4, 5 and 9, which gives the five rewrites expected below.
        sample.mtime_ns = i < 2 ? 0 : (i < 6 ? i - 1 : (i < 9 ? 4 : 5));
        samples.push_back(sample);
    }
    const check::PairWatch watch = check::AnalyseSamples(samples, 1000);
    EXPECT_EQ(watch.rewrites, 5);          // at 200, 300, 400, 500 and 900 ms
    EXPECT_EQ(watch.longest_gap_ms, 400);  // from 500 to 900 ms
    // Three of these are followed by a longer text, which shows what they were cut from. The
    // fourth, "1.09", is the last look and has nothing after it, so it is judged against the text
    // before it.
    ASSERT_EQ(watch.torn.size(), 4u);
    EXPECT_EQ(watch.torn[0].read, "");
    EXPECT_EQ(watch.torn[1].read, "1.0");
    EXPECT_EQ(watch.torn[1].whole, "1.0997");
    EXPECT_EQ(watch.torn[2].read, "1.0997");
    EXPECT_EQ(watch.torn[2].whole, "1.09971");
    EXPECT_EQ(watch.torn[3].read, "1.09");  // a rewrite begun as the watch ends
    EXPECT_EQ(watch.torn[3].whole, "1.09971");

    // Renamed into place: a new file each time, never torn, even when the
    // price stays.
    for (int i = 0; i < 10; ++i) {
        samples[i].text = i < 5 ? "1.09962" : "1.09963";
        samples[i].mtime_ns = i;
        // A new inode at each look means that a whole new file was put in place. Ten looks give
        // nine changes, counted even where the price is the same, and none of them can be a
        // half-written file.
        samples[i].inode = 100 + static_cast<std::uint64_t>(i);
    }
    const check::PairWatch renamed = check::AnalyseSamples(samples, 1000);
    EXPECT_EQ(renamed.rewrites, 9);
    EXPECT_EQ(renamed.longest_gap_ms, 100);
    EXPECT_TRUE(renamed.torn.empty());
}

TEST(CheckWatch, ALiveDemoFeederIsClean) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    // Without --ticks 0 this feeder keeps writing until it gets the signal. It must be running
    // before the watch starts and is stopped only after the check has finished, or the last looks
    // would see files that no longer change.
    Process feeder(HALYARD_FEEDER, {"--dir", dir.Path().string(), "--interval-ms", "50"});
    const Outcome outcome = RunCheck({"--watch", "2", "--json", dir.Path().string()});
    feeder.Signal(SIGTERM);
    EXPECT_EQ(feeder.Finish().exit_code, 0);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    QJsonParseError error{};
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << outcome.out;
    EXPECT_EQ(json["watch_seconds"].toInt(), 2);
    EXPECT_TRUE(json["findings"].toArray().isEmpty()) << outcome.out;
    const QJsonArray pairs = json["pairs"].toArray();
    ASSERT_EQ(pairs.size(), kPairCount);
    for (const QJsonValue& pair : pairs) {
        SCOPED_TRACE(pair["symbol"].toString().toStdString());
        // Every 50 ms, sampled every 100 ms: nearly every look sees a new file.
        EXPECT_GE(pair["rewrites"].toInt(), 5);
        // Two seconds at one look each 100 ms make about 20 looks. At least 5 rewrites and no gap
        // above a second are wide limits, so that a busy machine does not fail the test.
        EXPECT_LE(pair["longest_gap_ms"].toInt(), 1000);
        EXPECT_TRUE(pair["torn_reads"].toArray().isEmpty());
    }
}

TEST(CheckWatch, AWriterThatRewritesInPlaceIsCaughtHalfWay) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    const std::string quote = LinesOf(dir, "EURUSD_RT.csv").front();
    const std::string path = (dir.Path() / "EURUSD_RT.csv").string();
    std::atomic<bool> stop{false};
    // Truncates the file and writes the price a few bytes at a time.
    std::thread writer([&] {
        while (!stop) {
            // O_TRUNC empties the file that readers already see, under the same inode. This is the
            // opposite of writing a temporary file and renaming it.
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0) return;
            const std::string bytes = quote + "\r\n";
            // A price such as 1.09962 with its CR LF is 9 bytes, so it takes three writes. The
            // file holds 3 bytes for 15 ms, then 6 for 15 ms, and is whole for about 30 ms, so
            // about half of the looks can catch it unfinished.
            for (std::size_t at = 0; at < bytes.size() && !stop; at += 3) {
                const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
                if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });
    const Outcome outcome = RunCheck({"--watch", "2", dir.Path().string()});
    // The thread is stopped and joined before the first check of the results. A std::thread
    // destroyed while it can still be joined ends the whole program, so nothing that may leave the
    // test early belongs before this.
    stop = true;
    writer.join();

    EXPECT_EQ(outcome.exit_code, 1) << outcome.out;
    bool found = false;
    for (const std::string& finding : Findings(outcome.out)) {
        // How many torn reads there are and which text is quoted depend on timing. Only the fixed
        // parts are compared: the file name in front, the words in the middle and the advice at
        // the end.
        if (finding.rfind("EURUSD_RT.csv: ", 0) != 0 ||
            finding.find(" torn reads in 2 s, such as ") == std::string::npos) {
            continue;
        }
        found = true;
        const std::string advice =
            ": write a temporary file and rename it over EURUSD_RT.csv, as halyard-feeder does";
        EXPECT_EQ(finding.substr(finding.size() - advice.size()), advice);
    }
    EXPECT_TRUE(found) << outcome.out;
    // The other files were left alone: never rewritten, never torn.
    const std::vector<std::string> findings = Findings(outcome.out);
    // The demo feeder that made the folder has already ended, so during the watch only EURUSD's
    // file changes. One of the other files is looked up here to show that it is reported as still
    // and not as torn.
    EXPECT_NE(std::find(findings.begin(), findings.end(),
                        "GBPUSD_RT.csv: not rewritten during the 2 s watch"),
              findings.end());
}

// ------------------------------------------------------------ JSON

TEST(CheckJson, HoldsTheSameFindingsAsTheText) {
    TempWorkDir dir;
    WriteDemoFolder(dir.Path());
    std::vector<std::string> lines = LinesOf(dir, "AUDUSD.csv");
    lines.insert(lines.begin(), "Date,Close");
    WriteLines(dir, "AUDUSD.csv", lines);
    dir.Remove("USDJPY_RT.csv");
    // Quotes, a backslash, a tab and a byte past ASCII must survive the trip.
    dir.Write("GBPUSD_RT.csv", "\"GBPUSD\"\t\\ \xE9\r\n");
    lines = LinesOf(dir, "USDCHF.csv");
    lines.push_back(lines.back());
    WriteLines(dir, "USDCHF.csv", lines);

    const Outcome text = RunCheck({dir.Path().string()});
    const Outcome json = RunCheck({"--json", dir.Path().string()});
    EXPECT_EQ(text.exit_code, 1);
    EXPECT_EQ(json.exit_code, 1);
    QJsonParseError error{};
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    EXPECT_EQ(root["program"].toString().toStdString(), std::string("halyard-check ") + kVersion);
    EXPECT_EQ(root["exit_code"].toInt(), 1);
    EXPECT_EQ(root["common_days"].toInt(), 0);
    EXPECT_EQ(root["summary"].toString().toStdString(), LastLine(text.out));

    const std::vector<std::string> expected = Findings(text.out);
    // One finding for each of the four changes above: the header, the missing quote file, the
    // quote that is no price and the day given twice. The first three are errors and the last is a
    // warning.
    ASSERT_EQ(expected.size(), 4u) << text.out;
    const QJsonArray findings = root["findings"].toArray();
    ASSERT_EQ(findings.size(), static_cast<qsizetype>(expected.size()));
    for (qsizetype i = 0; i < findings.size(); ++i) {
        // Latin-1 gives one byte for each character up to U+00FF, so the text from the JSON can be
        // compared byte for byte with the text report. UTF-8 would give two bytes for characters
        // past ASCII.
        EXPECT_EQ(findings[i]["text"].toString().toLatin1().toStdString(), expected[i]);
    }
    EXPECT_EQ(findings[0]["file"].toString(), "AUDUSD.csv");
    EXPECT_EQ(findings[0]["line"].toInt(), 1);
    EXPECT_EQ(findings[0]["severity"].toString(), "error");
    EXPECT_EQ(findings[3]["severity"].toString(), "warning");

    const QJsonArray pairs = root["pairs"].toArray();
    ASSERT_EQ(pairs.size(), kPairCount);
    for (const PairSlot& pair : PairTable) {
        // The array is in the order of the pair table, so a pair's index is also its place in the
        // JSON. The lookups below with names such as AUDUSD and USDJPY depend on it.
        EXPECT_EQ(pairs[pair.index]["symbol"].toString().toStdString(), pair.symbol);
    }
    EXPECT_EQ(pairs[AUDUSD]["verdict"].toString(), "error");
    EXPECT_EQ(pairs[AUDUSD]["history_lines"].toInt(), 301);
    EXPECT_EQ(pairs[AUDUSD]["depth"].toInt(), 0);
    // A pair whose quote file is missing has null here and not 0, because 0 is what the monitor
    // reads from a file without a price.
    EXPECT_TRUE(pairs[USDJPY]["quote"].isNull());
    EXPECT_EQ(pairs[USDCHF]["verdict"].toString(), "warning");
    EXPECT_EQ(pairs[EURUSD]["verdict"].toString(), "ok");
}

// ------------------------------------------------------------ arguments

TEST(CheckArguments, MistakesGiveExitCodeTwoAndOneLine) {
    TempWorkDir dir;
    const std::string d = dir.Path().string();
    dir.Write("plain-file", "x");
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"unknown option", {"--speed", d}},
        {"single-dash option", {"-x", d}},
        {"two folders", {d, d}},
        {"missing folder", {d + "/absent"}},
        {"a file, not a folder", {d + "/plain-file"}},
        {"empty folder name", {""}},
        {"watch without a value", {d, "--watch"}},
        {"watch of zero seconds", {"--watch", "0", d}},
        {"watch not a number", {"--watch", "two", d}},
        {"watch too long", {"--watch=99999999999999999999", d}},
        {"json with a value", {"--json=yes", d}},
        // The message quotes the argument: its line end must not split it.
        {"a line end in a value", {"--watch", "1\nx", d}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunCheck(c.args);
        // Exit code 2 is kept for mistakes in the arguments, so a script can tell them from a
        // folder with errors, which gives 1. Standard output stays empty, so nothing there can be
        // taken for a report.
        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_EQ(outcome.out, "");
        ASSERT_FALSE(outcome.err.empty());
        // The first line end must also be the last character, so the message is exactly one line.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("halyard-check: ", 0), 0u) << outcome.err;
    }
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"plain-file"});

    const Outcome help = RunCheck({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("Usage: halyard-check [--json] [--watch SECONDS] [DIR]\n", 0), 0u);
    // The folder holds only plain-file, and checking it would give a finding and exit code 1. Exit
    // code 0 and nothing but the version show that --version wins, even when it comes after a
    // folder.
    const Outcome version = RunCheck({d, "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("halyard-check ") + kVersion + "\n");
}

}  // namespace
}  // namespace halyard

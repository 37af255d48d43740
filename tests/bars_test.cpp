// Minute bars as traders have them: the layouts and their zones, a bar
// checked whole, a file cut short, bars out of time order, a pair's bars
// over several files and zip archives, and the import's histories lined up
// by date with the sessions that stop early named.
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/bar_files.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/minute_bars.h"
#include "common/pair_bars.h"
#include "common/zones.h"
#include "feeder_program.h"
#include "market/file_names.h"
#include "market/market_hours.h"
#include "market/pairs.h"
#include "market/text_rules.h"
#include "support.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace test;

std::int64_t Utc(const char* text) {
    return *common::ParseTimeArgument(text) / 1000;
}

// ------------------------------------------------------------ layouts

// The same minute, 17:00 UTC on 9 March 2026, in every layout, and what a
// zone given for all does to it.
TEST(BarLayouts, EachLayoutReadsItsStampInItsOwnZoneOrTheOneGiven) {
    const std::optional<common::Zone> own;
    const struct {
        const char* line;
        std::optional<common::Zone> zone;
        const char* utc;  // nullptr: refused
        const char* error;
    } cases[] = {
        {"20260309 120000;1.09010;1.09030;1.09000;1.09020;87", own, "2026-03-09T17:00", ""},
        {"20260309 120000;1.09010;1.09030;1.09000;1.09020", own, "2026-03-09T17:00", ""},
        {"20260309 120000.000;1.09010;1.09030;1.09000;1.09020", own, "2026-03-09T17:00", ""},
        {"20260309 120000000;1.09010;1.09030;1.09000;1.09020;5", own, "2026-03-09T17:00", ""},
        {"2026-03-09 17:00,1.09010,1.09030,1.09000,1.09020", own, "2026-03-09T17:00", ""},
        {"2026-03-09 17:00:00.000,1.09010,1.09030,1.09000,1.09020,3", own, "2026-03-09T17:00", ""},
        {"09.03.2026 17:00:00.000,1.09010,1.09030,1.09000,1.09020,87.5", own, "2026-03-09T17:00",
         ""},
        {"09.03.2026 17:00,1.09010,1.09030,1.09000,1.09020", own, "2026-03-09T17:00", ""},
        {"2026.03.09,17:00,1.09010,1.09030,1.09000,1.09020,87", own, "2026-03-09T17:00", ""},
        {"2026.03.09,17:00:00,1.09010,1.09030,1.09000,1.09020", own, "2026-03-09T17:00", ""},
        // A zone given for all: a fixed offset, standard time, New York.
        {"09.03.2026 19:00:00.000,1.09010,1.09030,1.09000,1.09020", common::ParseZone("+02:00"),
         "2026-03-09T17:00", ""},
        {"2026-03-09 12:00,1.09010,1.09030,1.09000,1.09020", common::kEst, "2026-03-09T17:00", ""},
        {"20260309 170000;1.09010;1.09030;1.09000;1.09020", common::kUtc, "2026-03-09T17:00", ""},
        {"20260309 130000;1.09010;1.09030;1.09000;1.09020", common::kNewYork, "2026-03-09T17:00",
         ""},
        // 1 November 2026: 01:30 New York comes twice (the first is
        // daylight time); 8 March 2026: 02:30 never comes.
        {"20261101 013000;1.09010;1.09030;1.09000;1.09020", common::kNewYork, "2026-11-01T05:30",
         ""},
        {"20260308 023000;1.09010;1.09030;1.09000;1.09020", common::kNewYork, nullptr,
         "the time '20260308 023000' is not a New York time: the clocks skip that hour"},
        // Not a layout the reader knows, or not a real time of one.
        {"2026/03/09 17:00,1.09010,1.09030,1.09000,1.09020", own, nullptr,
         "expected 'YYYY-MM-DD HH:MM[:SS[.mmm]],open,high,low,close[,volume]' (UTC), "
         "'DD.MM.YYYY HH:MM[:SS[.mmm]],...' (UTC), 'YYYY.MM.DD,HH:MM[:SS[.mmm]],...' (UTC) or "
         "'YYYYMMDD HHMMSS[.mmm];open;high;low;close[;volume]' (EST, -05:00): the line is in none "
         "of these layouts"},
        {"31.02.2026 17:00,1.09010,1.09030,1.09000,1.09020", own, nullptr,
         "the time '31.02.2026 17:00' is not a real date and time"},
        {"2026.03.09,25:00,1.09010,1.09030,1.09000,1.09020", own, nullptr,
         "the time '2026.03.09,25:00' is not a real date and time"},
        {"2026.03.09,17:00,1.09010,1.09030,1.09000", own, nullptr,
         "expected 'YYYY.MM.DD,HH:MM[:SS[.mmm]],open,high,low,close[,volume]'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = common::ParseBarLine(c.line, c.zone);
        if (!c.utc) {
            const std::string* error = std::get_if<std::string>(&parsed);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(*error, c.error);
            continue;
        }
        const auto* bar = std::get_if<common::MinuteBar>(&parsed);
        ASSERT_NE(bar, nullptr) << std::get<std::string>(parsed);
        EXPECT_EQ(bar->utc_seconds, Utc(c.utc));
        EXPECT_EQ(bar->close, "1.09020");
    }
}

// ------------------------------------------------------------ a bar whole

// The four prices held against each other, and a last line without a line
// end: taken when whole, refused when its close is shorter than the one
// before (a file cut by a crash or a full disk).
TEST(BarFile, ABarIsCheckedWholeAndACutLastLineIsRefused) {
    const std::string a = "2026-03-09 12:00,1.25130,1.25150,1.25120,1.25142\n";
    const struct {
        std::string bytes;
        std::size_t bars;
        std::string error;  // after "EURUSD.csv, line N: "
        std::string note;
    } cases[] = {
        {a + "2026-03-09 12:01,1.25135,1.25150,1.25131,1.25142\n", 2, "", ""},
        {a + "2026-03-09 12:01,1.25130,1.25130,1.25130,1.25130\n", 2, "", ""},
        {a + "2026-03-09 12:01,1.25130,1.25150,1.25140,1.25142\n", 1,
         "line 2: the low '1.25140' is above the open '1.25130': a bar's low is at most its open "
         "and close",
         ""},
        {a + "2026-03-09 12:01,1.25130,1.25150,1.25120,1.25119\n", 1,
         "line 2: the low '1.25120' is above the close '1.25119': a bar's low is at most its open "
         "and close",
         ""},
        {a + "2026-03-09 12:01,1.25151,1.25150,1.25120,1.25142\n", 1,
         "line 2: the open '1.25151' is above the high '1.25150': a bar's high is at least its "
         "open and close",
         ""},
        {a + "2026-03-09 12:01,1.25130,1.25150,1.25120,1.25160\n", 1,
         "line 2: the close '1.25160' is above the high '1.25150': a bar's high is at least its "
         "open and close",
         ""},
        {a + "2026-03-09 12:01,1.25130,1.25150,1.25120,1.25149", 2, "",
         "EURUSD.csv: the file ends without a line end; its last line 2 is a whole bar and is "
         "taken"},
        {a + "2026-03-09 12:01,1.25130,1.25150,1.25120,1.2", 1,
         "line 2: the file ends inside this line: it has no line end, and its close '1.2' has 1 "
         "decimal against 5 on the line before",
         ""},
    };
    TempWorkDir work;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = (work.Path() / "EURUSD.csv").string();
        WriteAll(path, c.bytes);
        common::BarNotes notes;
        std::size_t bars = 0;
        std::string error;
        try {
            common::ReadBarSource({path, "", -1}, std::nullopt, notes,
                                  [&](common::MinuteBar&, std::uint64_t) { return ++bars > 0; });
        } catch (const common::InputError& e) {
            error = e.message;
        }
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(error, c.error.empty() ? "" : path + ", " + c.error);
        EXPECT_EQ(notes.lines.empty() ? "" : notes.lines[0],
                  c.note.empty() ? "" : (work.Path() / "").string() + c.note);
    }
}

// A bar's prices that repeat the text before them on the line, in part or
// whole: each is the value ParseNumber gives its own text, and the close
// is its own text.
TEST(BarFile, EachPriceIsItsOwnTextsValueWhereItRepeatsTheOneBefore) {
    const char* const lines[] = {
        "2026-03-09 12:00,1.2513,1.25131,1.2513,1.2513",
        "2026-03-09 12:00,1.2513,1.2514,1.2513,1.2514",
        "2026-03-09 12:00,1.2513,1.25130,1.2513,1.25130",
        "2026-03-09 12:00,1.25,1.25,1.2,1.2",
        "2026-03-09 12:00,1.2,1.25,1.2,1.2,87",
        "2026-03-09 12:00,1.2,1.2,1.2,1.2,1.2",
        "2026-03-09 12:00,0.5,5,0.5,0.50",
        "2026-03-09 12:00,12.5,125,12.5,125",
        "20260309 120000;1.09010;1.090101;1.09010;1.090100",
        "20260309 120000;.5;.5;.5;.5",
        "2026-03-09 12:00:00,1.000000000000000000000001,1.000000000000000000000001,1,1",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const auto read = common::ParseBarLine(line);
        ASSERT_TRUE(std::holds_alternative<common::MinuteBar>(read)) << std::get<std::string>(read);
        const common::MinuteBar& bar = std::get<common::MinuteBar>(read);
        std::string_view rest = line;
        const char separator = rest.find(';') != std::string_view::npos ? ';' : ',';
        std::vector<std::string_view> fields;
        for (std::size_t cut; (cut = rest.find(separator)) != std::string_view::npos;) {
            fields.push_back(rest.substr(0, cut));
            rest.remove_prefix(cut + 1);
        }
        fields.push_back(rest);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(bar.prices[k], ParseNumber(fields[1 + k])) << k;
        }
        EXPECT_EQ(bar.close, fields[4]);
    }
}

// ------------------------------------------------------------ time order

// The minutes of a pair's files in time order whatever the files' order:
// newest first, a corrected month appended, a minute repeated the same; a
// minute given twice with other prices names both lines.
TEST(BarFile, BarsComeInTimeOrderWhateverTheFilesOrder) {
    const auto line = [](int minute, const char* close) {
        char text[96];
        std::snprintf(text, sizeof text, "2026-03-09 12:%02d,1.10000,1.50000,1.00000,%s\n", minute,
                      close);
        return std::string(text);
    };
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        std::string minutes;  // "minute=close ..." as given
        std::string error;
    } cases[] = {
        {"in order", {{"EURUSD.csv", line(1, "1.1") + line(2, "1.2")}}, "1=1.1 2=1.2 ", ""},
        {"newest first",
         {{"EURUSD.csv", line(3, "1.3") + line(2, "1.2") + line(1, "1.1")}},
         "1=1.1 2=1.2 3=1.3 ",
         ""},
        {"the same minute twice, the same",
         {{"EURUSD.csv", line(1, "1.1") + line(2, "1.2") + line(2, "1.2")}},
         "1=1.1 2=1.2 ",
         ""},
        {"a month appended again",
         {{"EURUSD.csv", line(1, "1.1") + line(2, "1.2") + line(3, "1.3") + line(1, "1.1")}},
         "1=1.1 2=1.2 3=1.3 ",
         ""},
        {"two files, the later named first",
         {{"EURUSD_a.csv", line(3, "1.3")}, {"EURUSD_b.csv", line(1, "1.1") + line(2, "1.2")}},
         "1=1.1 2=1.2 3=1.3 ",
         ""},
        {"a minute again with another close",
         {{"EURUSD.csv", line(1, "1.1") + line(2, "1.2") + line(2, "1.15")}},
         "",
         "EURUSD.csv, line 3: the minute 2026-03-09 12:02 UTC is also on line 2, with other "
         "prices"},
        {"out of order, then another close",
         {{"EURUSD.csv", line(2, "1.2") + line(1, "1.1") + line(2, "1.25")}},
         "",
         "EURUSD.csv, line 3: the minute 2026-03-09 12:02 UTC is also on line 1, with other "
         "prices"},
        {"in two files with other closes",
         {{"EURUSD_a.csv", line(1, "1.1")}, {"EURUSD_b.csv", line(1, "1.12")}},
         "",
         "EURUSD_b.csv, line 1: the minute 2026-03-09 12:01 UTC is also in %EURUSD_a.csv, line 1, "
         "with other prices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        for (const auto& [name, bytes] : c.files) WriteAll(work.Path() / name, bytes);
        common::BarNotes notes;
        std::string minutes, error;
        try {
            common::ReadPairBars(
                work.Path().string(), "EURUSD", std::nullopt, notes, [&] { minutes.clear(); },
                [&](common::MinuteBar& bar) {
                    minutes += std::to_string(bar.utc_seconds / 60 % 60) + "=" +
                               std::string(bar.close) + " ";
                    return true;
                });
        } catch (const common::InputError& e) {
            error = e.message;
        }
        std::string expected = c.error;
        const std::string folder = (work.Path() / "").string();
        if (const std::size_t at = expected.find('%'); at != std::string::npos) {
            expected.replace(at, 1, folder);
        }
        EXPECT_EQ(error, expected.empty() ? "" : folder + expected);
        if (expected.empty()) {
            EXPECT_EQ(minutes, c.minutes);
        }
    }
}

// ------------------------------------------------------------ the import

// Bars every 10 minutes from Thursday 5 March 2026 to Tuesday 10 March
// while the market trades, each pair's price one point higher a bar, in
// the UTC layout; `keep` leaves bars out.
using Keep = bool (*)(int pair, std::int64_t utc);
std::vector<std::pair<std::int64_t, std::string>> BarLines(int pair, Keep keep,
                                                           std::int64_t shift = 0) {
    std::vector<std::pair<std::int64_t, std::string>> lines;
    const std::int64_t from = Utc("2026-03-05T00:00"), to = Utc("2026-03-11T00:00");
    int step = 0;
    for (std::int64_t t = from; t < to; t += 600, ++step) {
        if (!ForexMarketOpen(t) || (keep && !keep(pair, t))) continue;
        const double point = PairTable[pair].pip_factor == 100 ? 1e-3 : 1e-5;
        char price[32];
        std::snprintf(price, sizeof price, "%.5f", test::kLevels[pair] + step * point);
        const std::string time = common::UtcTimeText((t + shift) * 1000);
        lines.emplace_back(t, time.substr(0, 10) + " " + time.substr(11, 5) + "," + price + "," +
                                  price + "," + price + "," + price + "\r\n");
    }
    return lines;
}

void WriteJoined(const fs::path& folder, Keep keep = nullptr, std::int64_t shift = 0) {
    fs::create_directories(folder);
    for (const PairSlot& pair : PairTable) {
        std::string text = "Time,Open,High,Low,Close\r\n";
        for (const auto& [t, line] : BarLines(pair.index, keep, shift)) text += line;
        WriteAll(folder / (std::string(pair.symbol) + ".csv"), text);
    }
}

// A zip archive of entries, written with the archive library (the test's
// own fixture; the import only reads archives).
void WriteZip(const fs::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

struct Imported {
    Result run;
    std::map<std::string, std::string> files;  // the history files and the recording
};

Imported Import(const fs::path& bars, const fs::path& work, const char* day,
                std::vector<std::string> more = {}) {
    const fs::path feed = work / (bars.filename().string() + "-feed");
    fs::create_directories(feed);
    const std::string out = (work / (bars.filename().string() + ".rec")).string();
    std::vector<std::string> args = {"--import-m1", bars.string(), "--dir", feed.string(),
                                     "--day",       day,           "--out", out};
    args.insert(args.end(), more.begin(), more.end());
    Imported imported{RunFeeder(args), {}};
    for (const PairSlot& pair : PairTable) {
        const fs::path path = feed / HistoryFileName(pair.index);
        if (fs::exists(path)) imported.files[HistoryFileName(pair.index)] = ReadAll(path);
    }
    if (fs::exists(out)) imported.files["recording"] = ReadAll(out);
    return imported;
}

// The output's lines after the first, which names the folders.
std::vector<std::string> Notes(const Result& run) {
    std::vector<std::string> lines = Lines(run.out);
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// The same bars as one joined file a pair, and as monthly zip archives,
// files per day (some newest first, a minute repeated), a folder named
// after the pair, beside files that are not the pair's: the same history
// files and recording, byte for byte.
TEST(BarImport, ZipArchivesAndSplitFilesGiveTheBytesOfOneJoinedFile) {
    TempWorkDir work;
    const fs::path joined = work.Path() / "joined", split = work.Path() / "split";
    WriteJoined(joined);
    fs::create_directories(split);
    for (const PairSlot& pair : PairTable) {
        const std::string symbol(pair.symbol);
        std::map<std::string, std::string> days;  // "YYYY-MM-DD" to its lines
        for (const auto& [t, line] : BarLines(pair.index, nullptr)) {
            days[common::UtcTimeText(t * 1000).substr(0, 10)] += line;
        }
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& [date, lines] : days)
            files.emplace_back(symbol + "_" + date + ".csv", lines);
        if (pair.index % 3 == 0) {
            // Two archives, the first holding half the days and resource-fork
            // junk, the second the rest in a folder of its own.
            std::vector<std::pair<std::string, std::string>> first(files.begin(),
                                                                   files.begin() + 3);
            first.emplace_back("__MACOSX/._" + files[0].first, "junk\n");
            first.emplace_back("README.txt", "not bars\n");
            std::vector<std::pair<std::string, std::string>> second;
            for (auto it = files.begin() + 3; it != files.end(); ++it) {
                second.emplace_back("2026-03/" + it->first, it->second);
            }
            WriteZip(split / (symbol + "_2026_03_a.zip"), first);
            WriteZip(split / (symbol + "_2026_03_b.zip"), second);
        } else if (pair.index % 3 == 1) {
            // A folder named after the pair, one file newest first, and a
            // minute repeated as it was.
            fs::create_directories(split / symbol);
            for (std::size_t i = 0; i < files.size(); ++i) {
                std::string bytes = files[i].second;
                if (i == 1) {
                    std::vector<std::string> lines = Lines(bytes);
                    std::reverse(lines.begin(), lines.end());
                    bytes.clear();
                    for (const std::string& l : lines) bytes += l + "\n";
                }
                if (i == 2) bytes += Lines(files[i].second)[0] + "\r\n";
                const std::string name = symbol + "-" + files[i].first.substr(7);
                WriteAll(split / symbol / (name.substr(0, name.size() - 4) + ".txt"), bytes);
            }
        } else {
            for (const auto& [name, bytes] : files) WriteAll(split / name, bytes);
        }
        // Files that are not the pair's bars are left alone.
        WriteAll(split / (symbol + ".csv.bak"), "not bars\n");
        WriteAll(split / (symbol + "_old.csv~"), "not bars\n");
        WriteAll(split / (symbol + "X.csv"), "not bars\n");
    }
    const Imported one = Import(joined, work.Path(), "2026-03-10");
    const Imported many = Import(split, work.Path(), "2026-03-10");
    ASSERT_EQ(one.run.exit_code, 0) << one.run.err;
    ASSERT_EQ(many.run.exit_code, 0) << many.run.err;
    ASSERT_EQ(one.files.size(), 15u);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(Notes(many.run), Notes(one.run));
    EXPECT_EQ(Notes(one.run), std::vector<std::string>{});
    EXPECT_EQ(Lines(one.files.at("EURUSD.csv")).size(), 3u);
}

// An archive's entry that declares another size than it holds (a tiny
// one, a huge one) is read whole from its stream, in little memory: the
// import gives the bytes of the plain file.
TEST(BarImport, AnArchivesDeclaredSizeIsNotTrusted) {
    TempWorkDir work;
    const fs::path plain = work.Path() / "plain";
    WriteJoined(plain);
    const Imported expected = Import(plain, work.Path(), "2026-03-10");
    ASSERT_EQ(expected.run.exit_code, 0) << expected.run.err;
    for (const std::uint32_t declared : {100u, 0x7FFFFFF0u}) {
        SCOPED_TRACE(declared);
        const fs::path zipped = work.Path() / ("zipped-" + std::to_string(declared));
        fs::create_directories(zipped);
        for (const PairSlot& pair : PairTable) {
            const std::string name = std::string(pair.symbol) + ".csv";
            fs::copy_file(plain / name, zipped / name);
        }
        const fs::path archive = zipped / "EURUSD_2026.zip";
        WriteZip(archive, {{"EURUSD.csv", ReadAll(zipped / "EURUSD.csv")}});
        fs::remove(zipped / "EURUSD.csv");
        // The uncompressed size of the entry's local header (at 22) and of
        // its central directory record (24 after its signature).
        std::string bytes = ReadAll(archive);
        const auto put = [&](std::size_t at) {
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(declared >> (8 * i));
        };
        ASSERT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04"));
        put(22);
        const std::size_t central = bytes.find(std::string("PK\x01\x02"));
        ASSERT_NE(central, std::string::npos);
        put(central + 24);
        WriteAll(archive, bytes);
        const Imported imported = Import(zipped, work.Path(), "2026-03-10");
        ASSERT_EQ(imported.run.exit_code, 0) << imported.run.err;
        EXPECT_EQ(imported.files, expected.files);
    }
}

// A date some pair lacks is left out of all 14 history files and named; a
// session that stops more than 15 minutes before 17:00 New York is named
// with its last bar.
TEST(BarImport, HistoriesAreLinedUpByDateAndEarlyStopsNamed) {
    const struct {
        const char* what;
        Keep keep;
        std::vector<std::string> dates;  // of every history file, newest first
        std::vector<std::string> notes;
    } cases[] = {
        {"every pair every day", nullptr, {"03-09-2026", "03-06-2026", "03-05-2026"}, {}},
        {"GBPJPY without Friday",
         [](int pair, std::int64_t t) {
             return !(pair == GBPJPY && t >= Utc("2026-03-05T22:00") &&
                      t < Utc("2026-03-06T22:00"));
         },
         {"03-09-2026", "03-05-2026"},
         {"halyard-feeder: 03-06-2026 is left out of the 14 history files: no bar of GBPJPY in "
          "that day's session"}},
        {"two pairs without Thursday",
         [](int pair, std::int64_t t) {
             return !((pair == EURUSD || pair == CHFJPY) && t < Utc("2026-03-05T22:00"));
         },
         {"03-09-2026", "03-06-2026"},
         {"halyard-feeder: the history files start at 03-06-2026, the first day of EURUSD's "
          "bars; 1 earlier days of the other pairs are left out"}},
        {"EURUSD stopping at 14:00 on Thursday and AUDUSD at 12:00 on Tuesday",
         [](int pair, std::int64_t t) {
             if (pair == EURUSD)
                 return !(t >= Utc("2026-03-05T19:00") && t < Utc("2026-03-05T22:00"));
             if (pair == AUDUSD)
                 return !(t >= Utc("2026-03-10T16:00") && t < Utc("2026-03-10T21:00"));
             return true;
         },
         {"03-09-2026", "03-06-2026", "03-05-2026"},
         {"halyard-feeder: the session of 03-05-2026 stops more than 15 minutes before 17:00 New "
          "York for EURUSD (last bar 13:50); the close is that last bar's",
          "halyard-feeder: the session of 03-10-2026 stops more than 15 minutes before 17:00 New "
          "York for AUDUSD (last bar 11:50); the close is that last bar's"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        WriteJoined(work.Path() / "bars", c.keep);
        const Imported imported = Import(work.Path() / "bars", work.Path(), "2026-03-10");
        ASSERT_EQ(imported.run.exit_code, 0) << imported.run.err;
        EXPECT_EQ(Notes(imported.run), c.notes);
        EXPECT_NE(imported.run.out.find("history of " + std::to_string(c.dates.size()) + " days"),
                  std::string::npos);
        for (const PairSlot& pair : PairTable) {
            std::vector<std::string> dates;
            for (const std::string& line : Lines(imported.files.at(HistoryFileName(pair.index)))) {
                dates.push_back(line.substr(0, 10));
            }
            EXPECT_EQ(dates, c.dates) << pair.symbol;
        }
    }
}

// Stamps two hours ahead of the layout's UTC: the weeks open at 00:00 on
// Monday, and the output says the zone is probably another; --bars-zone
// +02:00 reads them as the unshifted bars.
TEST(BarImport, AFolderInAnotherZoneIsWarnedAboutAndReadWithTheZoneGiven) {
    TempWorkDir work;
    const fs::path plain = work.Path() / "plain", shifted = work.Path() / "shifted";
    WriteJoined(plain);
    WriteJoined(shifted, nullptr, 2 * 3600);
    const Imported wrong = Import(shifted, work.Path(), "2026-03-10");
    ASSERT_EQ(wrong.run.exit_code, 0) << wrong.run.err;
    const std::vector<std::string> notes = Notes(wrong.run);
    ASSERT_FALSE(notes.empty());
    // GBPUSD's first bar of the week, on its line after the header.
    const auto lines = BarLines(GBPUSD, nullptr, 2 * 3600);
    const std::size_t opening = static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [](const auto& l) { return l.first >= Utc("2026-03-08T21:00"); }) -
        lines.begin());
    EXPECT_EQ(notes.back(), "halyard-feeder: " + shifted.string() +
                                ": 14 of the 14 weeks' first bars are more than an hour from "
                                "17:00 New York on Sunday, when the market opens (" +
                                shifted.string() + "/GBPUSD.csv, line " +
                                std::to_string(opening + 2) +
                                ": 2026-03-08 23:00 UTC): the time stamps are probably in another "
                                "zone than their layout's (see --bars-zone)");
    const Imported right = Import(shifted, work.Path(), "2026-03-10", {"--bars-zone", "+02:00"});
    const Imported expected = Import(plain, work.Path(), "2026-03-10");
    ASSERT_EQ(right.run.exit_code, 0) << right.run.err;
    EXPECT_EQ(Notes(right.run), std::vector<std::string>{});
    EXPECT_EQ(right.files, expected.files);
}

// A FIFO, a folder or a device where a bar file belongs is named and never
// waited on.
TEST(BarImport, AFifoFolderOrDeviceInABarFilesPlaceIsNamed) {
    const struct {
        const char* what;
        void (*make)(const fs::path&);
        const char* kind;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "a folder"},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "a device"},
    };
    for (const auto& c : cases) {
        for (const char* name : {"EURUSD.csv", "EURUSD_2026_03.zip"}) {
            SCOPED_TRACE(std::string(c.what) + " as " + name);
            TempWorkDir work;
            const fs::path bars = work.Path() / "bars";
            WriteJoined(bars);
            if (std::string(name) != "EURUSD.csv") fs::remove(bars / "EURUSD.csv");
            fs::remove(bars / name);
            c.make(bars / name);
            Program feeder({"--import-m1", bars.string(), "--dir", work.Path().string(), "--day",
                            "2026-03-10", "--out", (work.Path() / "out.rec").string()});
            const Result run = feeder.Finish(std::chrono::seconds(20));
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_EQ(run.err, "halyard-feeder: " + (bars / name).string() + ": is " + c.kind +
                                   ", not a bar file\n");
            EXPECT_FALSE(fs::exists(work.Path() / "out.rec"));
        }
    }
}

}  // namespace
}  // namespace halyard

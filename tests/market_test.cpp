// The market data readers on real bytes: ParseNumber, ReadLine, the history
// loader with CommonDepth, and the quote range test of the tick.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "market/file_names.h"
#include "market/history.h"
#include "market/market_state.h"
#include "market/quote_file.h"
#include "market/quotes.h"
#include "market/text_rules.h"
#include "shared/numbers.h"
#include "shared/shell_state.h"
#include "support.h"

namespace halyard::test {
namespace {

// The CR LF text with line end i replaced by end(i).
std::string WithLineEnds(const std::string& text, const std::function<std::string(int)>& end) {
    std::string result;
    int line = 0;
    for (std::size_t start = 0, cr; (cr = text.find("\r\n", start)) != std::string::npos;
         start = cr + 2) {
        result += text.substr(start, cr - start) + end(line++);
    }
    return result;
}

// A history text of 300 lines with a blank line inserted as line 101.
std::string WithBlankLine101(const std::string& text) {
    return WithLineEnds(text, [](int i) { return i == 99 ? "\r\n\r\n" : "\r\n"; });
}

TEST(ParseNumber, ReadsEveryTextAsTheRulesSay) {
    struct Case {
        const char* text;
        float value;
        bool negative;
    };
    const Case cases[] = {
        {"", 0.0f, false},      {"abc", 0.0f, false},         {"  1.9876", 1.9876f, false},
        {" -12", -12.0f, true}, {".5", 0.5f, false},          {"12.", 12.0f, false},
        {"1.2.3", 1.2f, false}, {"1e3", 1.0f, false},         {"1,5", 1.0f, false},
        {"+5", 0.0f, false},    {"- 5", -0.0f, true},         {"\t134.50", 134.5f, false},
        {"-", -0.0f, true},     {"1.9876,x", 1.9876f, false},
    };
    for (const Case& c : cases) {
        const float value = NarrowToFloat(ParseNumber(c.text));
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(std::signbit(value), c.negative) << '"' << c.text << '"';
    }
}

// The double that the digit steps give: value * 10 + digit, then
// value + digit * 10^-k with 10^-k the nearest double.
double DigitByDigit(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return 0;
    const bool negative = text[i] == '-';
    if (negative) ++i;
    const auto digit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    double value = 0;
    for (; digit(); ++i) value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (int k = 1; digit(); ++k, ++i) {
            const std::string power = "1e-" + std::to_string(k);
            value += (text[i] - '0') * std::strtod(power.c_str(), nullptr);
        }
    }
    return negative ? -value : value;
}

// Every length around a word's end, before and after the point, gives
// the digit-by-digit double.
TEST(ParseNumber, DigitsAroundAWordsEndGiveTheDigitByDigitDouble) {
    const char* const texts[] = {
        "7",
        "1234567",
        "12345678",
        "123456789",
        "123456789012345",
        "1234567890123456789",
        "1.08345",
        "1.083450,feeder",
        "150.123456,feeder",
        "0.1234567",
        "0.12345678",
        "0.123456789",
        "0.1234567890123456789012345678",
        "  -87654321.87654321x",
        "12345678.5",
        "9.9999999999999999999999999",
        "1:2345678",
        "00000000000000000001.5",
    };
    for (const char* text : texts) {
        const double want = DigitByDigit(text);
        const double got = ParseNumber(text);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << text << '"';
    }
}

// A digit at any place k adds digit x 10^-k with 10^-k the nearest double,
// also where a power made by dividing by 10 would have drifted, and past
// the last place a double can hold.
TEST(ParseNumber, EveryPlaceAddsItsNearestPowerOfTen) {
    for (int k = 1; k <= 330; ++k) {
        for (const char* tail : {"1", "7", "35", "9999"}) {
            const std::string text = "0." + std::string(k - 1, '0') + tail;
            const double want = DigitByDigit(text);
            const double got = ParseNumber(text);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text.size() << " characters";
        }
    }
}

TEST(ParseNumber, FourHundredDigitsGiveInfinityThatStaysDefined) {
    const std::string digits = "9" + std::string(399, '0') + ".5";
    const double value = ParseNumber(digits);
    EXPECT_TRUE(std::isinf(value) && value > 0);
    EXPECT_EQ(NarrowToFloat(value), std::numeric_limits<float>::infinity());
    EXPECT_EQ(NarrowToFloat(ParseNumber("-" + digits)), -std::numeric_limits<float>::infinity());
    // Later arithmetic on such a close saturates instead of overflowing.
    EXPECT_EQ(RoundToInt32(NarrowToFloat(value) * 10000.0f), 2147483647);
    EXPECT_FALSE(AcceptQuote(value));
}

std::vector<std::string> AllLines(FileReader& file) {
    std::vector<std::string> lines;
    std::string text = "left over";
    while (ReadLine(file, text) == LineStatus::Line) lines.push_back(text);
    EXPECT_EQ(text, "");  // end of file gives the empty text
    EXPECT_EQ(ReadLine(file, text), LineStatus::EndOfFile);
    return lines;
}

TEST(ReadLine, CutsLinesAtEveryKindOfLineEndWhateverTheBlockSize) {
    const std::string long_line(300, 'x');
    const std::string huge_line(1 << 20, 'y');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
        {"CR", "a\rbc\r", {"a", "bc"}},
        {"LF", "a\nbc\n", {"a", "bc"}},
        {"LF CR is two line ends", "a\n\rbc", {"a", "", "bc"}},
        {"empty lines", "\r\n\r\n\n", {"", "", ""}},
        {"last line without line end", "a\r\nbc", {"a", "bc"}},
        {"empty file", "", {}},
        {"NUL bytes", std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string(1, '\0')}},
        {"tabs and spaces kept", " \ta \r\n", {" \ta "}},
        {"line over 255", long_line + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"line of a megabyte", huge_line + "\n1.5", {std::string(255, 'y'), "1.5"}},
    };
    TempWorkDir dir;
    for (const Case& c : cases) {
        for (std::size_t block : {1, 2, 3, 7, 4096}) {
            if (c.bytes.size() > 100000 && block < 4096) continue;
            FileReader memory = FileReader::FromBytes(c.bytes, block);
            EXPECT_EQ(AllLines(memory), c.lines) << c.name << ", block " << block;
        }
        dir.Write("lines.csv", c.bytes);
        std::optional<FileReader> file =
            FileReader::Open("lines.csv", c.bytes.size() > 100000 ? 4096 : 3);
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(AllLines(*file), c.lines) << c.name << ", real file";
    }
}

TEST(ReadLine, CrAtTheEndOfOneBlockAndLfAtTheStartOfTheNextAreOneLineEnd) {
    for (std::size_t block = 1; block <= 12; ++block) {
        // The CR is the last byte of the first block.
        const std::string first(block - 1, 'a');
        const std::string bytes = first + "\r\n\nb";  // the reader keeps a view of it
        FileReader file = FileReader::FromBytes(bytes, block);
        EXPECT_EQ(AllLines(file), (std::vector<std::string>{first, "", "b"})) << block;
    }
}

// The first CR or LF wherever it lies, also when the other comes later,
// in texts longer than any stretch the search takes at once.
TEST(LineEndIn, FindsTheFirstCrOrLfAtEveryPlace) {
    const std::string ends[] = {"\r", "\n", "\r\n", "\n\r", "\n\n\r", "\r\r\n"};
    for (std::size_t size : {0, 1, 63, 64, 65, 130, 300}) {
        EXPECT_EQ(LineEndIn(std::string(size, 'x')), size) << "no line end in " << size;
        for (std::size_t at = 0; at < size; ++at) {
            for (const std::string& end : ends) {
                // A later line end of the other kind, past a stretch.
                std::string text(size, 'x');
                text.replace(at, std::min(end.size(), size - at), end, 0, size - at);
                if (at + 70 < size) text[at + 70] = end[0] == '\r' ? '\n' : '\r';
                EXPECT_EQ(LineEndIn(text), at) << testing::PrintToString(text);
            }
        }
    }
}

// A UTF-8 byte-order mark is skipped at the very start of a file and
// nowhere else, whatever the block size; the line after it keeps 255
// characters as any line does.
TEST(ReadFirstLineSkippingMark, SkipsTheMarkOnlyAtTheVeryStart) {
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string bytes;
        std::string first;
    } cases[] = {
        {"mark, then a line", mark + "12-21-2026,1.09\r\n", "12-21-2026,1.09"},
        {"no mark", "12-21-2026,1.09\r\n", "12-21-2026,1.09"},
        {"the mark alone", mark, ""},
        {"two marks: the second is text", mark + mark + "1", mark + "1"},
        {"two bytes of a mark are text",
         "\xEF\xBB"
         "1.5",
         "\xEF\xBB"
         "1.5"},
        {"the mark after a space is text", " " + mark + "1.5", " " + mark + "1.5"},
        {"a long line after the mark", mark + std::string(300, 'x'), std::string(255, 'x')},
        {"a long line without a mark", std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const auto& c : cases) {
        for (std::size_t block : {1, 2, 3, 4096}) {
            FileReader file = FileReader::FromBytes(c.bytes, block);
            std::string line;
            EXPECT_EQ(ReadFirstLineSkippingMark(file, line), LineStatus::Line) << c.name;
            EXPECT_EQ(line, c.first) << c.name << ", block " << block;
        }
    }
    // The mark at the start of a later line stays in that line.
    const std::string bytes = "1\n" + mark + "2\n";  // the reader keeps a view of it
    FileReader file = FileReader::FromBytes(bytes, 2);
    std::string line;
    ReadFirstLineSkippingMark(file, line);
    ReadLine(file, line);
    EXPECT_EQ(line, mark + "2");
}

// The lines of a file read in place, as the start-up reading of a history
// file does: the first past a byte-order mark, then the rest.
std::vector<std::string> LinesSeenInPlace(FileReader& file) {
    std::vector<std::string> lines;
    std::string spill;
    std::string_view line;
    for (LineStatus status = ReadFirstLineViewSkippingMark(file, spill, line);
         status == LineStatus::Line; status = ReadLineView(file, spill, kMaxTextLength, line)) {
        lines.emplace_back(line);
    }
    EXPECT_EQ(line, "");
    return lines;
}

// The same lines as ReadFirstLineSkippingMark and ReadLine give, from a real
// file read into a block of the caller's of any size: lines that end in the
// block, run past it, or end in a CR at its very end; files of a whole
// number of blocks and of less.
TEST(ReadLineView, SeesTheLinesReadLineGivesInABlockOfAnySize) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string cases[] = {
        "",
        "12-21-2026,1.09972\r\n12-18-2026,1.10243\r\n",
        "a\rbc\r\n\nd",
        "ab\r\n",
        "\r\r\n\n\r",
        mark + "12-21-2026,1.09\r\nx",
        mark,
        std::string(300, 'x') + "\r\n" + std::string(600, 'y') + "\rz",
        "1\n" + mark + "2\r",
    };
    TempWorkDir dir;
    for (const std::string& bytes : cases) {
        FileReader memory = FileReader::FromBytes(bytes);
        std::vector<std::string> want;
        std::string text;
        if (ReadFirstLineSkippingMark(memory, text) == LineStatus::Line) {
            want.push_back(text);
            while (ReadLine(memory, text) == LineStatus::Line) want.push_back(text);
        }
        dir.Write("lines.csv", bytes);
        for (std::size_t size : {1, 2, 3, 4, 7, 64, 4096}) {
            std::vector<char> block(size);
            std::optional<FileReader> file = FileReader::Open("lines.csv", block);
            ASSERT_TRUE(file);
            EXPECT_EQ(LinesSeenInPlace(*file), want)
                << testing::PrintToString(bytes) << ", block " << size;
        }
    }
}

// A reader with a block of the caller's ends once it holds all the file had
// when opened and a read gave less than a block; bytes appended before that
// are read, bytes appended after it are not.
TEST(ReadLineView, EndsWhenTheFileAsOpenedIsRead) {
    TempWorkDir dir;
    std::vector<char> block(16);
    dir.Write("grown.csv", "1\r\n");
    std::optional<FileReader> grown = FileReader::Open("grown.csv", block);
    ASSERT_TRUE(grown);
    dir.Write("grown.csv", "1\r\n2\r\n");  // in place: the same file, longer
    EXPECT_EQ(LinesSeenInPlace(*grown), (std::vector<std::string>{"1", "2"}));

    dir.Write("read.csv", "1\r\n");
    std::optional<FileReader> read = FileReader::Open("read.csv", block);
    ASSERT_TRUE(read);
    std::string spill;
    std::string_view line;
    ASSERT_EQ(ReadFirstLineViewSkippingMark(*read, spill, line), LineStatus::Line);
    EXPECT_EQ(line, "1");
    dir.Write("read.csv", "1\r\n2\r\n");
    EXPECT_EQ(ReadLineView(*read, spill, kMaxTextLength, line), LineStatus::EndOfFile);
    // A directory or an empty block opens nothing.
    std::filesystem::create_directory(dir.Path() / "folder.csv");
    EXPECT_FALSE(FileReader::Open("folder.csv", block));
    EXPECT_FALSE(FileReader::Open("read.csv", std::span<char>()));
}

struct DepthCase {
    const char* name;
    int lines;
    std::function<void(const TempWorkDir&)> change;
    std::int32_t depth;
};

// Writes the 14 history and quote files, `lines` lines each; `change` then
// rewrites or removes some of them; then loads them afresh.
void LoadFrom(const TempWorkDir& dir, int lines,
              const std::function<void(const TempWorkDir&)>& change = nullptr) {
    WriteMarketFiles(dir, lines);
    if (change) change(dir);
    ResetMarketState();
    ResetShellState();
    LoadMarketData();
}

TEST(LoadMarketData, CommonDepthStopsAtTheFirstDayAnySeriesLacks) {
    const auto without_end = [](int lines) {
        std::string text = HistoryText(lines, 1.09);
        return text.substr(0, text.size() - 2);
    };
    const DepthCase cases[] = {
        {"600 lines each", 600, nullptr, 498},
        {"499 lines each", 499, nullptr, 498},
        {"300 lines each", 300, nullptr, 299},
        {"250 beside 400", 400,
         [](const TempWorkDir& d) { d.Write(HistoryFileName(CHFJPY), HistoryText(250, 170.0)); },
         249},
        {"blank line 101", 300,
         [](const TempWorkDir& d) {
             d.Write(HistoryFileName(EURCHF), WithBlankLine101(HistoryText(300, 0.95)));
         },
         99},
        {"header line", 300,
         [](const TempWorkDir& d) {
             d.Write(HistoryFileName(GBPJPY), "Date,Close\r\n" + HistoryText(300, 190.0));
         },
         -1},
        {"last line without line end", 300,
         [&](const TempWorkDir& d) {
             for (int p = 0; p < kPairCount; ++p) d.Write(HistoryFileName(p), without_end(300));
         },
         299},
        {"extra empty line at the end", 300,
         [](const TempWorkDir& d) {
             d.Write(HistoryFileName(EURUSD), HistoryText(300, 1.09) + "\r\n");
         },
         299},
        {"empty file", 300, [](const TempWorkDir& d) { d.Write(HistoryFileName(AUDUSD), ""); }, -1},
        {"directory for a file", 300,
         [](const TempWorkDir& d) {
             d.Remove(HistoryFileName(USDCAD));
             std::filesystem::create_directory(d.Path() / HistoryFileName(USDCAD));
         },
         -1},
    };
    for (const DepthCase& c : cases) {
        TempWorkDir dir;
        LoadFrom(dir, c.lines, c.change);
        EXPECT_EQ(Market.CommonDepth, c.depth) << c.name;
    }
}

TEST(LoadMarketData, FillsAtMost499RecordsFromTheLinesInFileOrder) {
    TempWorkDir dir;
    LoadFrom(dir, 600);
    for (const HistorySeries& series : Market.histories) {
        EXPECT_EQ(series[0].date, HistoryDate(0));
        EXPECT_EQ(series[498].date, HistoryDate(498));
        EXPECT_NE(series[498].close, 0.0f);
        EXPECT_EQ(series[499].date, "");
        EXPECT_EQ(series[499].close, 0.0f);
    }
    EXPECT_EQ(Market.histories[EURUSD][3].close, NarrowToFloat(1.0903));
    EXPECT_EQ(Shell.RunningFlag, 1);

    // A blank line leaves an empty record; an extra line end at the end adds one.
    const std::string text = WithBlankLine101(HistoryText(300, 1.09)) + "\r\n";
    LoadFrom(dir, 300, [&](const TempWorkDir& d) { d.Write(HistoryFileName(EURUSD), text); });
    const HistorySeries& eurusd = Market.histories[EURUSD];
    EXPECT_EQ(eurusd[100].date, "");
    EXPECT_EQ(eurusd[100].close, 0.0f);
    EXPECT_EQ(eurusd[101].date, HistoryDate(100));
    EXPECT_EQ(eurusd[300].date, HistoryDate(299));
    EXPECT_EQ(eurusd[301].date, "");
    EXPECT_EQ(eurusd[301].close, 0.0f);
}

TEST(LoadMarketData, LineEndsOfAnyKindGiveTheSameRecords) {
    TempWorkDir dir;
    LoadFrom(dir, 300);
    const auto reference = Market.histories;
    const std::string mixed = WithLineEnds(HistoryText(300, 1.09), [](int i) {
        const char* ends[] = {"\r\n", "\r", "\n"};
        return i == 299 ? "" : ends[i % 3];  // and the last line without an end
    });
    for (const std::string& text :
         {HistoryText(300, 1.09, "\r"), HistoryText(300, 1.09, "\n"), mixed}) {
        LoadFrom(dir, 300, [&](const TempWorkDir& d) { d.Write(HistoryFileName(EURUSD), text); });
        EXPECT_EQ(Market.CommonDepth, 299);
        for (int k = 0; k < kHistoryCapacity; ++k) {
            ASSERT_EQ(Market.histories[EURUSD][k].date, reference[EURUSD][k].date) << k;
            ASSERT_EQ(Market.histories[EURUSD][k].close, reference[EURUSD][k].close) << k;
        }
    }
}

// A history file saved by a spreadsheet as "CSV UTF-8" starts with a
// byte-order mark: the records are those of the same file without it. A
// mark at the start of a later line is part of that line's date.
TEST(LoadMarketData, AByteOrderMarkAtTheStartChangesNoRecord) {
    TempWorkDir dir;
    LoadFrom(dir, 300);
    const HistorySeries reference = Market.histories[EURUSD];
    LoadFrom(dir, 300, [](const TempWorkDir& d) {
        d.Write(HistoryFileName(EURUSD), "\xEF\xBB\xBF" + HistoryText(300, 1.09));
    });
    EXPECT_EQ(Market.CommonDepth, 299);
    for (int k = 0; k < kHistoryCapacity; ++k) {
        ASSERT_EQ(Market.histories[EURUSD][k].date, reference[k].date) << k;
        ASSERT_EQ(Market.histories[EURUSD][k].close, reference[k].close) << k;
    }
    const std::string text = HistoryText(300, 1.09);
    const std::size_t second = text.find("\r\n") + 2;
    LoadFrom(dir, 300, [&](const TempWorkDir& d) {
        d.Write(HistoryFileName(EURUSD),
                text.substr(0, second) + "\xEF\xBB\xBF" + text.substr(second));
    });
    EXPECT_EQ(Market.histories[EURUSD][1].date, "\xEF\xBB\xBF" + HistoryDate(1).substr(0, 7));
}

TEST(LoadMarketData, ReadsTheCloseFromTheTwelfthCharacterOn) {
    struct Case {
        std::string line;
        const char* date;
        float close;
    };
    const Case cases[] = {
        {"12-21-2026,   1.2345,x,y", "12-21-2026", 1.2345f},
        // Only the first 255 characters of a line count: a close that
        // starts past them reads as 0, one that straddles them is cut.
        {"12-21-2026," + std::string(244, ' ') + "1.5", "12-21-2026", 0.0f},
        {"12-21-2026," + std::string(243, ' ') + "1.5", "12-21-2026", 1.0f},
        {"12-21-2026,\t1.5", "12-21-2026", 1.5f},
        {"12-21-2026;1.2345;1.3", "12-21-2026", 1.2345f},
        {"1-21-2026,1.9876", "1-21-2026,", 0.9876f},  // a short date shifts the column
        {"12-21-2026,7", "12-21-2026", 7.0f},
        {"12-21-2026,", "12-21-2026", 0.0f},
        {"12-21", "12-21", 0.0f},
    };
    TempWorkDir dir;
    for (const Case& c : cases) {
        LoadFrom(dir, 5,
                 [&](const TempWorkDir& d) { d.Write(HistoryFileName(EURUSD), c.line + "\r\n"); });
        EXPECT_EQ(Market.histories[EURUSD][0].date, c.date) << c.line;
        EXPECT_EQ(Market.histories[EURUSD][0].close, c.close) << c.line;
    }
}

TEST(LoadMarketData, FirstQuoteReadingStoresWithoutRangeTest) {
    TempWorkDir dir;
    LoadFrom(dir, 5, [](const TempWorkDir& d) {
        WriteQuote(d, GBPUSD, "");
        WriteQuote(d, EURGBP, "600\r\n");
        WriteQuote(d, GBPJPY, "-1.25");
        WriteQuote(d, USDCHF, "\r\n0.88");
        d.Remove(QuoteFileName(CADJPY));
    });
    EXPECT_EQ(Market.quotes[GBPUSD], 0.0f);
    EXPECT_EQ(Market.quotes[EURGBP], 600.0f);
    EXPECT_EQ(Market.quotes[GBPJPY], -1.25f);
    EXPECT_EQ(Market.quotes[USDCHF], 0.0f);  // only the first line counts
    EXPECT_EQ(Market.quotes[CADJPY], 0.0f);
    EXPECT_EQ(Market.quotes[EURUSD], NarrowToFloat(1.09));
}

// The one quote-file reader cuts the first line as the general line reader
// does (CR LF, CR or LF, the first 255 characters), skips a byte-order mark
// at the very start only, and takes the file's facts from the file it read.
TEST(ReadQuoteFileAt, FirstLineAsReadLineCutsItAndTheFactsOfTheFileRead) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        std::string bytes;
        std::string line;
        bool mark;
    };
    const Case cases[] = {
        {"1.09962\r\n12:12:37\r\n", "1.09962", false},
        {"1.5\r2.5", "1.5", false},
        {"1.5\n\r2.5", "1.5", false},
        {"1.5", "1.5", false},
        {"\r\n1.5", "", false},
        {"", "", false},
        {std::string(255, '7') + "\r\n", std::string(255, '7'), false},
        {std::string(256, '7') + "\n", std::string(255, '7'), false},
        {std::string(600, '7'), std::string(255, '7'), false},  // longer than the block read
        // Line ends on both sides of every 16 bytes the search looks at.
        {std::string(15, '7') + "\n", std::string(15, '7'), false},
        {std::string(16, '7') + "\r\n", std::string(16, '7'), false},
        {std::string(17, '7') + "\r", std::string(17, '7'), false},
        {std::string(31, '7') + "\n\r", std::string(31, '7'), false},
        {std::string(250, '7') + "\r\n", std::string(250, '7'), false},
        {std::string(254, '7') + "\r", std::string(254, '7'), false},
        {mark + std::string(253, '7') + "\n", std::string(253, '7'), true},
        {mark + "1.09962\r\n", "1.09962", true},
        {mark + std::string(300, '7'), std::string(255, '7'), true},
        {mark, "", true},
        {mark + mark + "1.5", mark + "1.5", true},  // only the first one is skipped
        {"1.5" + mark, "1.5" + mark, false},
        {"\xEF\xBB"
         "1.5",
         "\xEF\xBB"
         "1.5",
         false},  // a mark cut short is text
    };
    TempWorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        dir.Write("q.csv", c.bytes);
        QuoteFileFacts facts;
        const std::optional<double> value = ReadQuoteFileAt("q.csv", facts);
        ASSERT_TRUE(value);
        EXPECT_EQ(facts.line, c.line);
        EXPECT_EQ(facts.byte_order_mark, c.mark);
        // The same line as the general reader gives for the text after the mark.
        FileReader reader = FileReader::FromBytes(std::string_view(c.bytes).substr(c.mark ? 3 : 0));
        std::string general;
        ReadLine(reader, general);
        EXPECT_EQ(facts.line, general);
        EXPECT_EQ(*value, ParseNumber(c.line));
        EXPECT_EQ(facts.bytes == 0, c.bytes.size() == (c.mark ? 3u : 0u));
        EXPECT_FALSE(facts.read_failed);
        struct stat status {};
        ASSERT_EQ(::stat("q.csv", &status), 0);
        EXPECT_EQ(facts.inode, static_cast<std::uint64_t>(status.st_ino));
        EXPECT_EQ(facts.size, static_cast<std::int64_t>(c.bytes.size()));
        EXPECT_EQ(facts.modified_seconds, status.st_mtim.tv_sec);
        EXPECT_EQ(facts.modified_nanoseconds, status.st_mtim.tv_nsec);
        dir.Remove("q.csv");
    }

    // A file that is not there leaves nothing of the last reading behind; a
    // directory and a FIFO with no writer read as empty, without blocking.
    QuoteFileFacts facts;
    dir.Write("q.csv", "1.5\r\n");
    ASSERT_TRUE(ReadQuoteFileAt("q.csv", facts));
    EXPECT_FALSE(ReadQuoteFileAt("absent.csv", facts));
    EXPECT_FALSE(facts.opened);
    EXPECT_EQ(facts.line, "");
    EXPECT_EQ(facts.inode, 0u);
    std::filesystem::create_directory(dir.Path() / "folder");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo"}) {
        SCOPED_TRACE(name);
        dir.Write("q.csv", "1.5\r\n");
        ASSERT_TRUE(ReadQuoteFileAt("q.csv", facts));
        EXPECT_EQ(facts.line, "1.5");
        const std::optional<double> value = ReadQuoteFileAt(name, facts);
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, 0.0);
        EXPECT_TRUE(facts.opened);
        EXPECT_EQ(facts.line, "");
        EXPECT_EQ(facts.bytes, 0u);
    }
}

bool DescriptorOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// The tick's files are closed together: each run of consecutive numbers
// with one call, and no descriptor outside the set is touched, whatever
// holes and order the set has.
TEST(CloseDescriptors, ClosesExactlyTheSetRunByRun) {
    TempWorkDir dir;
    dir.Write("f", "x");
    struct Case {
        std::vector<int> closed;  // indexes into eight descriptors opened in a row
        int calls;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, 1},
        {{7, 2, 5, 0, 1, 6, 3, 4}, 1},  // out of order
        {{0, 1, 3, 4, 6, 7}, 3},        // holes kept open
        {{5}, 1},
        {{0, 2, 4, 6}, 4},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.closed));
        // Eight consecutive numbers far above what the process holds.
        const int file = ::open("f", O_RDONLY | O_CLOEXEC);
        std::vector<int> fds;
        for (int k = 0; k < 8; ++k) fds.push_back(::fcntl(file, F_DUPFD_CLOEXEC, 900 + k));
        ::close(file);
        for (int k = 0; k < 8; ++k) ASSERT_EQ(fds[k], 900 + k);
        std::vector<int> set;
        for (int k : c.closed) set.push_back(fds[k]);
        EXPECT_EQ(CloseDescriptors(set), c.calls);
        for (int k = 0; k < 8; ++k) {
            const bool closed = std::find(c.closed.begin(), c.closed.end(), k) != c.closed.end();
            EXPECT_EQ(DescriptorOpen(fds[k]), !closed) << k;
            if (!closed) ::close(fds[k]);
        }
    }
}

std::vector<std::string> OpenDescriptors() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A tick leaves no quote file open, whether the files read, are missing or
// are folders.
TEST(RefreshQuotes, LeavesNoFileOpen) {
    TempWorkDir dir;
    for (int pair = 0; pair < kPairCount; ++pair) {
        if (pair % 3 == 1) dir.Write(QuoteFileName(pair), "1.5\r\n");
        if (pair % 3 == 2) std::filesystem::create_directory(dir.Path() / QuoteFileName(pair));
    }
    const std::vector<std::string> before = OpenDescriptors();
    RefreshQuotes();
    RefreshQuotes();
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(RefreshQuotes, StoresOnlyReadingsAbove0AndBelow500) {
    const float kPrevious = 1.25f;
    struct Case {
        std::string text;
        float quote;
    };
    const Case cases[] = {
        {"1.9876", 1.9876f},
        {"1.9876,x,y", 1.9876f},
        {"  134.50", 134.5f},
        {"\t134.50", 134.5f},
        {"499.99", 499.99f},
        {"500", kPrevious},
        {"500.0", kPrevious},
        {"0", kPrevious},
        {"0.0", kPrevious},
        {"-1.25", kPrevious},
        {"- 5", kPrevious},
        {"0.0001", 0.0001f},
        {"499.99999", 500.0f},                           // below 500 in 64 bits, 500 once narrowed
        {"0." + std::string(44, '0') + "1", 0x1p-149f},  // narrows to the smallest float
        {"0." + std::string(60, '0') + "1", kPrevious},  // would narrow to 0
        {"12-21-2026,1.2345", 12.0f},
        {"2026-12-21,1.2345", kPrevious},
        {"+1.5", kPrevious},
        {"EURUSD,1.5", kPrevious},
        {"", kPrevious},
        {"\r\n1.5", kPrevious},
        {"1.5\r\n2.5", 1.5f},
        {std::string(400, '1'), kPrevious},
    };
    TempWorkDir dir;
    ResetMarketState();
    for (const Case& c : cases) {
        WriteQuote(dir, EURUSD, c.text);
        Market.quotes[EURUSD] = kPrevious;
        RefreshQuotes();
        EXPECT_EQ(Market.quotes[EURUSD], c.quote) << '"' << c.text << '"';
        EXPECT_EQ(Market.quotes[GBPUSD], 0.0f);  // no file: unchanged
    }
}

TEST(RefreshQuotes, KeepsTheLastQuoteWhenTheFileGoesOrCannotBeRead) {
    TempWorkDir dir;
    ResetMarketState();
    WriteQuote(dir, EURUSD, "1.5");
    RefreshQuotes();
    EXPECT_EQ(Market.quotes[EURUSD], 1.5f);

    dir.Remove(QuoteFileName(EURUSD));
    RefreshQuotes();
    RefreshQuotes();
    EXPECT_EQ(Market.quotes[EURUSD], 1.5f);

    std::filesystem::create_directory(dir.Path() / QuoteFileName(EURUSD));
    RefreshQuotes();
    EXPECT_EQ(Market.quotes[EURUSD], 1.5f);
    std::filesystem::remove(dir.Path() / QuoteFileName(EURUSD));

    WriteQuote(dir, EURUSD, "");
    RefreshQuotes();
    EXPECT_EQ(Market.quotes[EURUSD], 1.5f);
}

TEST(RefreshQuotes, FollowsTheFirstReadingOfStartUp) {
    TempWorkDir dir;
    LoadFrom(dir, 5, [](const TempWorkDir& d) {
        WriteQuote(d, EURUSD, "");
        WriteQuote(d, USDJPY, "600");
    });
    EXPECT_EQ(Market.quotes[EURUSD], 0.0f);
    EXPECT_EQ(Market.quotes[USDJPY], 600.0f);
    WriteQuote(dir, EURUSD, "1.5");
    RefreshQuotes();
    EXPECT_EQ(Market.quotes[EURUSD], 1.5f);
    EXPECT_EQ(Market.quotes[USDJPY], 600.0f);  // the tick rejects 600 again
}

}  // namespace
}  // namespace halyard::test

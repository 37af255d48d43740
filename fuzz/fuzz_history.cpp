// LoadMarketData over 14 arbitrary history files (the input cut into 14
// parts; a part may also stand for a missing file or a directory, or for
// its text repeated, as in "@x600"). Each record must be what the plain
// line and number readers make of its line (after a byte-order mark at the
// very start), and CommonDepth must agree with the closes.
//
// Most inputs differ from the one before in a few parts only, so each
// pair keeps its part, its file and the plain reading of its lines while
// the part stays the same; LoadMarketData still reads all 14 files every
// time, and every record is held to the plain reading every time.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display_stub.h"
#include "fuzz_support.h"
#include "market/file_names.h"
#include "market/history.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "shared/numbers.h"
#include "shared/shell_state.h"

using namespace halyard;

namespace {

// What the plain readers make of one line: its first 10 characters and
// the close read from the 12th on. Trivial (no member initialisers), so
// that a reading is copied in one move rather than record by record.
struct ExpectedRecord {
    std::array<char, kHistoryDateWidth> date;
    std::uint8_t date_size;
    float close;
};

// One pair's file as the last input left it.
struct PairFile {
    bool known = false;
    std::string part;      // the part of the input, before any "@xN" is expanded
    std::string expanded;  // the room for its expansion
    bool opened = false;   // a regular file, which LoadMarketData can open
    std::vector<ExpectedRecord> records;
    // The first record whose close is 0 (or -0), the records' count when
    // none is: CommonDepth is the least of these, less one.
    std::size_t first_zero = 0;
};

std::array<PairFile, kPairCount> files;

// The plain reading of a file's bytes: a byte-order mark at the very start
// is skipped (a file of the mark alone gives one empty record, which reads
// as none), then at most 499 lines.
void ReadPlainly(std::string_view text, std::vector<ExpectedRecord>& records) {
    static std::vector<std::string_view> lines(kHistoryLinesRead);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    fuzz::ReferenceLines(text, kHistoryLinesRead, lines);
    // Each record is written whole, so none is made zero first.
    records.clear();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        const std::size_t date_size = std::min(line.size(), kHistoryDateWidth);
        ExpectedRecord& record = records.emplace_back();
        record.date_size = static_cast<std::uint8_t>(date_size);
        // A whole date, the usual case, in two copies of a set size, which
        // are plain loads and stores: a copy of a length known only when
        // it runs goes through ASan's checked memmove, once a line.
        if (date_size == kHistoryDateWidth) {
            std::memcpy(record.date.data(), line.data(), 8);
            std::memcpy(record.date.data() + 8, line.data() + 8, kHistoryDateWidth - 8);
        } else {
            for (std::size_t i = 0; i < date_size; ++i) record.date[i] = line[i];
        }
        const std::string_view rest = line.size() > kHistoryCloseColumn
                                          ? std::string_view(line.data() + kHistoryCloseColumn,
                                                             line.size() - kHistoryCloseColumn)
                                          : std::string_view();
        record.close = NarrowToFloat(fuzz::ReferenceNumber(rest));
    }
}

// The plain readings of recent parts, by their bytes. libFuzzer runs a few
// mutations of one input and then turns to another, whose parts it has
// mostly run before: those are read plainly once. A slot per hash, its
// room made once: an input that allocates more than it frees makes
// libFuzzer run it again to look for a leak.
struct PlainReading {
    bool filled = false;
    std::string part;
    bool opened = false;
    std::vector<ExpectedRecord> records;
    std::size_t first_zero = 0;
};
constexpr std::size_t kPlainReadingSlots = 512;
std::vector<PlainReading> plain_readings;

// The expected records of `part` (expanded into `bytes`) into `file`.
void Expect(std::string_view part, std::string_view bytes, PairFile& file) {
    PlainReading& slot =
        plain_readings[std::hash<std::string_view>{}(part) % plain_readings.size()];
    if (!slot.filled || slot.part != part) {
        slot.filled = true;
        slot.part.assign(part);
        slot.opened = bytes != fuzz::kMissingPart && bytes != fuzz::kDirectoryPart;
        slot.records.clear();
        if (slot.opened) ReadPlainly(bytes, slot.records);
        slot.first_zero = 0;
        while (slot.first_zero < slot.records.size() && slot.records[slot.first_zero].close != 0)
            ++slot.first_zero;
    }
    file.opened = slot.opened;
    file.records.assign(slot.records.begin(), slot.records.end());
    file.first_zero = slot.first_zero;
}

// A plain loop rather than memcmp, whose interception would offer the
// fuzzer the check's own bytes as comparisons to aim at.
[[gnu::always_inline]] inline bool SameDate(const std::string& date,
                                            const ExpectedRecord& expected) {
    if (date.size() != expected.date_size) return false;
    if (date.size() == kHistoryDateWidth) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::uint16_t c = 0;
        std::uint16_t d = 0;
        std::memcpy(&a, date.data(), 8);
        std::memcpy(&b, expected.date.data(), 8);
        std::memcpy(&c, date.data() + 8, 2);
        std::memcpy(&d, expected.date.data() + 8, 2);
        return a == b && c == d;
    }
    for (std::size_t i = 0; i < expected.date_size; ++i) {
        if (date[i] != expected.date[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // LoadMarketData also tries the 14 quote files, which are not there.
    fuzz::EnterScratchDirectory(argc, argv);
    // Room for what the inputs of a run need, made once: an input that
    // allocates more than it frees makes libFuzzer look for a leak.
    for (PairFile& file : files) {
        file.part.reserve(2 * fuzz::kMostExpanded);
        file.expanded.reserve(2 * fuzz::kMostExpanded);
        file.records.reserve(kHistoryLinesRead);
    }
    plain_readings.resize(kPlainReadingSlots);
    for (PlainReading& slot : plain_readings) {
        slot.part.reserve(2 * fuzz::kMostExpanded);
        slot.records.reserve(kHistoryLinesRead);
    }
    ResetMarketState();
    fuzz::ResetDisplayStub();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static std::vector<std::string_view> parts;
    fuzz::SplitParts(input, kPairCount, parts);
    for (const PairSlot& pair : PairTable) {
        PairFile& file = files[pair.index];
        const std::string_view part = parts[pair.index];
        if (file.known && file.part == part) continue;
        file.known = true;
        file.part.assign(part);
        const std::string_view bytes = fuzz::ExpandPart(part, file.expanded);
        fuzz::PlaceFile(HistoryFileName(pair.index), bytes);
        Expect(part, bytes, file);
    }

    Market.quotes.fill(0.0f);
    Market.CommonDepth = 0;
    Market.ReferenceIndex = 0;
    ResetShellState();
    // The window changes only by the boxes LoadMarketData shows, so it is
    // built afresh only after an input that showed one.
    if (!fuzz::StubMessages().empty()) fuzz::ResetDisplayStub();
    LoadMarketData();

    // One box per file that cannot be opened, in PairTable order.
    std::size_t boxes = 0;
    std::size_t first_zero = kHistoryLinesRead;
    for (const PairSlot& pair : PairTable) {
        const PairFile& file = files[pair.index];
        if (!file.opened) {
            const auto& seen = fuzz::StubMessages();
            if (boxes >= seen.size() || seen[boxes].text != HistoryOpenErrorText(pair.index) ||
                seen[boxes].caption != "File opening error") {
                fuzz::Fail("no box for " + std::string(pair.symbol));
            }
            ++boxes;
        }
        // Each record of the lines read must be what the plain reading
        // made of its line; it is cleared once checked, so that the next
        // input starts from empty records.
        HistorySeries& series = Market.histories[pair.index];
        const std::size_t lines = file.records.size();
        for (std::size_t k = 0; k < lines; ++k) {
            DailyClose& record = series[k];
            const ExpectedRecord& expected = file.records[k];
            if (!SameDate(record.date, expected) || !fuzz::SameBits(record.close, expected.close)) {
                fuzz::Fail(std::string(pair.symbol) + " record " + std::to_string(k) + " differs");
            }
            record.date.clear();
            record.close = 0;
        }
        // Every record past them must still be empty: all are looked at,
        // without a branch each.
        std::size_t filled = 0;
        for (std::size_t k = lines; k < series.size(); ++k) {
            filled |= series[k].date.size() | std::bit_cast<std::uint32_t>(series[k].close);
        }
        if (filled != 0) {
            for (std::size_t k = lines; k < series.size(); ++k) {
                if (!series[k].date.empty() || !fuzz::SameBits(series[k].close, 0.0f))
                    fuzz::Fail("record " + std::to_string(k) + " filled past the lines read");
            }
        }
        // Past the lines read the closes are 0, so a file's first zero
        // close is at most its count of lines.
        first_zero = std::min(first_zero, file.first_zero);
    }
    if (boxes != fuzz::StubMessages().size()) fuzz::Fail("a box too many");
    if ((Shell.RunningFlag == 0) != (boxes > 0))
        fuzz::Fail("RunningFlag does not follow the boxes");

    // The records are the plain reading's, so CommonDepth is the last index
    // before the first zero close of any series (498 when none is zero in
    // the 499 lines read).
    const std::int32_t depth = Market.CommonDepth;
    if (depth != static_cast<std::int32_t>(first_zero) - 1)
        fuzz::Fail("CommonDepth " + std::to_string(depth) + " where the closes give " +
                   std::to_string(static_cast<std::int32_t>(first_zero) - 1));
    return 0;
}

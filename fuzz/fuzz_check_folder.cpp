// The feed folder check over 14 history files and 14 quote files made from
// one input (cut into 28 parts, history files first, as the history target
// makes its 14; a part may stand for a missing file, a directory or a
// repeated text). The check must not crash; a second run over the same
// folder gives the same rows, findings and summary; its JSON parses; it
// never writes to the folder; and each row shows what the monitor's own
// readers make of the files: as many lines as are read, the newest date,
// the quote's value.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "check/checks.h"
#include "check/folder.h"
#include "check/report.h"
#include "fuzz_support.h"
#include "market/file_names.h"
#include "market/market_state.h"
#include "market/pairs.h"

using namespace halyard;
namespace fs = std::filesystem;

namespace {

// Everything a write would change: each name's kind, size, time and inode.
using Snapshot = std::map<std::string, std::tuple<int, std::int64_t, std::int64_t, std::int64_t>>;
Snapshot Look() {
    Snapshot snapshot;
    for (const auto& entry : fs::directory_iterator(".")) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        snapshot[entry.path().filename().string()] = {
            static_cast<int>(info.st_mode), static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_ino)};
    }
    return snapshot;
}

bool SameReport(const check::Report& a, const check::Report& b) {
    if (a.summary != b.summary || a.common_days != b.common_days ||
        a.findings.size() != b.findings.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.findings.size(); ++i) {
        const check::Finding &x = a.findings[i], &y = b.findings[i];
        if (x.severity != y.severity || x.rank != y.rank || x.pair != y.pair || x.file != y.file ||
            x.line != y.line || x.text != y.text) {
            return false;
        }
    }
    for (int p = 0; p < kPairCount; ++p) {
        const check::PairRow &x = a.rows[p], &y = b.rows[p];
        if (x.lines != y.lines || x.newest != y.newest || x.oldest != y.oldest ||
            x.depth != y.depth || x.limits != y.limits || !fuzz::SameBits(x.quote, y.quote) ||
            x.age_s != y.age_s || x.verdict != y.verdict) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::EnterScratchDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts = fuzz::SplitParts(input, 2 * kPairCount);
    static std::array<std::string, 2 * kPairCount> expanded;
    for (const PairSlot& pair : PairTable) {
        const int h = pair.index, q = kPairCount + pair.index;
        parts[h] = fuzz::ExpandPart(parts[h], expanded[h]);
        parts[q] = fuzz::ExpandPart(parts[q], expanded[q]);
        fuzz::PlaceFile(HistoryFileName(pair.index), parts[h]);
        fuzz::PlaceFile(QuoteFileName(pair.index), parts[q]);
    }

    const Snapshot before = Look();
    // The time of the check: now, with the market open on every other
    // input size and closed on the rest.
    const check::CheckTime when{static_cast<std::int64_t>(std::time(nullptr)), size % 2 == 0};
    const check::Folder first = check::LoadFolder(when.now);
    const check::Report report = check::CheckFolder(first, when);
    const check::Report again = check::CheckFolder(check::LoadFolder(when.now), when);
    if (!SameReport(report, again)) fuzz::Fail("a second run finds something else");
    if (!fuzz::IsJson(check::JsonReport(report, "/feed"))) fuzz::Fail("the JSON does not parse");
    if (check::TextReport(report, "/feed").empty()) fuzz::Fail("no text report");
    if (Look() != before) fuzz::Fail("the check changed the folder");

    for (const PairSlot& pair : PairTable) {
        const std::string_view h = parts[pair.index], q = parts[kPairCount + pair.index];
        const check::PairRow& row = report.rows[pair.index];
        const bool history = h != fuzz::kMissingPart && h != fuzz::kDirectoryPart;
        const std::size_t lines = history ? fuzz::ReferenceLines(h, kHistoryLinesRead).size() : 0;
        if (row.history_opened != history || static_cast<std::size_t>(row.lines) != lines) {
            fuzz::Fail(std::string(pair.symbol) + ": another count of history lines");
        }
        // The newest date is the first 10 characters of line 1 as they stand.
        if (lines > 0 && row.newest != fuzz::ReferenceLines(h, 1)[0].substr(0, 10)) {
            fuzz::Fail(std::string(pair.symbol) + ": another newest date than the monitor reads");
        }
        if (q == fuzz::kMissingPart) {
            if (row.quote_opened) fuzz::Fail(std::string(pair.symbol) + ": a missing quote read");
            continue;
        }
        // A directory opens and reads as empty, as the monitor reads it; the
        // quote reader skips a byte-order mark at the very start.
        std::string_view text = q == fuzz::kDirectoryPart ? std::string_view() : q;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        const std::vector<std::string_view> first_line = fuzz::ReferenceLines(text, 1);
        const double value = fuzz::ReferenceNumber(first_line.empty() ? "" : first_line[0]);
        if (!row.quote_opened || !fuzz::SameBits(row.quote, value)) {
            fuzz::Fail(std::string(pair.symbol) + ": another quote than the monitor reads");
        }
    }
    return 0;
}

// ReadLine and ParseNumber over arbitrary bytes read in blocks of any size:
// the lines must be those of the plain reader, never longer than 255
// characters, and every number exactly the digit-by-digit value; the first
// line read past a byte-order mark is that of the bytes after it, and the
// lines seen in place are those lines too.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "market/market_state.h"
#include "market/text_rules.h"

using namespace halyard;

namespace {
void CheckNumber(std::string_view text) {
    const double got = ParseNumber(text);
    const double want = fuzz::ReferenceNumber(text);
    if (!fuzz::SameBits(got, want)) {
        char values[96];
        std::snprintf(values, sizeof values, "%a instead of %a", got, want);
        fuzz::Fail("ParseNumber of \"" + std::string(text.substr(0, 80)) + "\" gives " + values);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the block size: 1 to 64 bytes, so that a CR LF is
    // split across blocks in every way, or the sizes the readers use.
    const std::uint8_t pick = data[0];
    const std::size_t block =
        (pick & 0x80) ? ((pick & 0x40) ? FileReader::kDefaultBlockSize : 512) : 1 + (pick & 0x3f);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::vector<std::string_view> want = fuzz::ReferenceLines(bytes);
    FileReader file = FileReader::FromBytes(bytes, block);
    std::string line;
    std::size_t n = 0;
    while (ReadLine(file, line) == LineStatus::Line) {
        if (line.size() > kMaxTextLength) fuzz::Fail("a line of " + std::to_string(line.size()));
        if (n >= want.size()) fuzz::Fail("more lines than the bytes hold");
        if (line != want[n]) fuzz::Fail("line " + std::to_string(n) + " differs");
        CheckNumber(line);
        ++n;
    }
    if (n != want.size()) fuzz::Fail("fewer lines than the bytes hold");
    if (!line.empty()) fuzz::Fail("text at the end of the file");
    if (ReadLine(file, line) != LineStatus::EndOfFile || !line.empty()) {
        fuzz::Fail("a line after the end of the file");
    }
    // The first line with a byte-order mark skipped: the plain reader's
    // first line of the bytes after the mark, in any block size.
    std::string_view after_mark = bytes;
    if (after_mark.starts_with("\xEF\xBB\xBF")) after_mark.remove_prefix(3);
    const std::vector<std::string_view> unmarked = fuzz::ReferenceLines(after_mark);
    FileReader again = FileReader::FromBytes(bytes, block);
    const LineStatus first = ReadFirstLineSkippingMark(again, line);
    if ((first == LineStatus::Line) != !bytes.empty()) fuzz::Fail("the first line's status");
    if (line != (unmarked.empty() ? std::string_view() : unmarked[0])) {
        fuzz::Fail("the first line after a mark differs");
    }
    // The same lines seen where they lie in the block, the first past a
    // mark (a file of the mark alone is one empty line).
    std::vector<std::string_view> seen = unmarked;
    if (seen.empty() && !bytes.empty()) seen.emplace_back();
    FileReader viewed = FileReader::FromBytes(bytes, block);
    std::string spill;
    std::string_view view;
    std::size_t k = 0;
    for (LineStatus status = ReadFirstLineViewSkippingMark(viewed, spill, view);
         status == LineStatus::Line; status = ReadLineView(viewed, spill, kMaxTextLength, view)) {
        if (k >= seen.size() || view != seen[k]) {
            fuzz::Fail("line " + std::to_string(k) + " seen in place differs");
        }
        ++k;
    }
    if (k != seen.size() || !view.empty()) fuzz::Fail("lines seen in place end early");
    // The whole input as one text: long digit runs overflow to infinity.
    CheckNumber(bytes);
    return 0;
}

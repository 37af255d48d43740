#include "market/quotes.h"

#include <array>

#include "market/market_state.h"
#include "market/text_rules.h"
#include "shared/numbers.h"

namespace halyard {

namespace {
// A quote file's first line is short; one small block usually holds it.
constexpr std::size_t kQuoteBlockSize = 512;
}  // namespace

const std::string& QuoteFileName(int pair) {
    static const std::array<std::string, kPairCount> names = [] {
        std::array<std::string, kPairCount> result;
        for (const PairSlot& slot : PairTable) {
            result[slot.index] = std::string(slot.symbol) + "_RT.csv";
        }
        return result;
    }();
    return names[pair];
}

std::optional<double> ReadQuoteFile(int pair) {
    std::optional<FileReader> file = FileReader::Open(QuoteFileName(pair), kQuoteBlockSize);
    if (!file) return std::nullopt;
    std::string line;
    ReadLine(*file, line);  // at the end of the file the text is empty
    return ParseNumber(line);
}

void RefreshQuotes() {
    for (const PairSlot& pair : PairTable) {
        const std::optional<double> value = ReadQuoteFile(pair.index);
        if (value && AcceptQuote(*value)) Market.quotes[pair.index] = NarrowToFloat(*value);
    }
}

}  // namespace halyard

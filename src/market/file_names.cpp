// The pair file names, built once from PairTable.
#include "market/file_names.h"

#include <array>
#include <string_view>

#include "market/pairs.h"

namespace halyard {

namespace {
// Joins each pair's symbol to a suffix once, on the first call that needs it, then hands out
// references to arrays kept until the program exits.
std::array<std::string, kPairCount> NamesWithSuffix(std::string_view suffix) {
    std::array<std::string, kPairCount> names;
    for (const PairSlot& slot : PairTable) {
        // Placed by the slot's own index, so 7 with ".csv" gives EURUSD.csv.
        names[slot.index] = std::string(slot.symbol).append(suffix);
    }
    return names;
}
}  // namespace

const std::string& HistoryFileName(int pair) {
    static const std::array<std::string, kPairCount> names = NamesWithSuffix(".csv");
    return names[pair];
}

const std::array<std::string, kPairCount>& QuoteFileNames() {
    static const std::array<std::string, kPairCount> names = NamesWithSuffix("_RT.csv");
    return names;
}

// The pair must be 0 to 13, as for HistoryFileName.
const std::string& QuoteFileName(int pair) {
    return QuoteFileNames()[pair];
}

}  // namespace halyard

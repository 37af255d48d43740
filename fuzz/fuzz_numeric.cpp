// The ranking and the basket profit over arbitrary float quotes and
// reference closes (NaN, infinities, subnormals, huge values), and over
// realistic quotes near the usual levels: every row, bias and profit is
// what the plain reference of tests/common makes of the same prices, bit
// for bit; the ranking is sorted largest first and holds each pair once in
// its group colour, a bought and a sold basket give exactly negated
// profits unless the running profit left the 32-bit range, and swapping
// quotes and closes negates every move that is not saturated.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "analysis/basket.h"
#include "analysis/ranking.h"
#include "common/reference_rules.h"
#include "fuzz_support.h"
#include "market/pairs.h"
#include "shared/numbers.h"

using namespace halyard;

namespace {
constexpr std::array<float, kPairCount> kLevels = {1.27f, 0.86f,  190.0f, 0.88f,  108.0f,
                                                   97.0f, 162.0f, 1.09f,  149.0f, 0.66f,
                                                   1.36f, 1.11f,  170.0f, 0.95f};

void CheckRanking(const RankingResult& result) {
    std::array<int, kPairCount> seen{};
    for (int row = 0; row < kPairCount; ++row) {
        const PairMove& move = result.rows[row];
        if (row > 0 && move.value > result.rows[row - 1].value) fuzz::Fail("ranking not sorted");
        const auto pair = std::find_if(PairTable.begin(), PairTable.end(),
                                       [&](const PairSlot& s) { return s.symbol == move.symbol; });
        if (pair == PairTable.end()) fuzz::Fail("a row names no pair");
        ++seen[pair->index];
        const Rgb colour = InFirstGroup(pair->index) ? kFirstGroupColour : kSecondGroupColour;
        if (move.colour != colour) fuzz::Fail(std::string(move.symbol) + " in the wrong colour");
    }
    for (int count : seen) {
        if (count != 1) fuzz::Fail("a pair missing from the ranking or in it twice");
    }
}

// Whether the running profit of a bought basket leaves the 32-bit range on
// the way: -2^31 is in range, +2^31 is not, so only then may the sold
// basket's profit differ from the negated bought one.
bool ProfitSaturates(const Quotes& entry, const Quotes& current) {
    std::int32_t profit = 0;
    for (int p = 0; p < kPairCount; ++p) {
        const float m = (current[p] - entry[p]) * static_cast<float>(PairTable[p].pip_factor);
        const float sum = p == 0 ? m : AddToFloat(profit, m);
        const double r = std::nearbyint(static_cast<double>(sum));
        if (r >= 2147483648.0 || r <= -2147483648.0) return true;
        profit = RoundToInt32(sum);
    }
    return false;
}

std::string Figure(const char* what, std::int64_t ours, std::int64_t plain) {
    return std::string(what) + " " + std::to_string(ours) + ", the plain reading " +
           std::to_string(plain);
}

// The rows, their colours and the three biases against the plain reading.
void CheckAgainstReference(const Quotes& current, const Quotes& reference) {
    const RankingResult ours = ComputeRanking(current, reference);
    const reference::Figures plain = reference::Rank(current, reference);
    for (int row = 0; row < kPairCount; ++row) {
        const reference::Pair& pair = reference::kBasket[plain.rows[row].pair];
        const PairMove& move = ours.rows[row];
        if (move.symbol != pair.symbol || move.value != plain.rows[row].value) {
            fuzz::Fail("row " + std::to_string(row) + ": " + std::string(move.symbol) + " " +
                       std::to_string(move.value) + ", the plain reading " + pair.symbol + " " +
                       std::to_string(plain.rows[row].value));
        }
        if (move.colour != (pair.first_group ? kFirstGroupColour : kSecondGroupColour)) {
            fuzz::Fail(std::string(pair.symbol) + " in the other group's colour");
        }
    }
    if (ours.biases.RefBias != plain.ref_bias)
        fuzz::Fail(Figure("RefBias", ours.biases.RefBias, plain.ref_bias));
    if (ours.biases.BasketBias != plain.basket_bias)
        fuzz::Fail(Figure("BasketBias", ours.biases.BasketBias, plain.basket_bias));
    if (ours.biases.AnchorBias != plain.anchor_bias)
        fuzz::Fail(Figure("AnchorBias", ours.biases.AnchorBias, plain.anchor_bias));
}

void CheckProfitAgainstReference(const Quotes& entry, const Quotes& current) {
    for (int direction : {+1, -1}) {
        const std::int32_t ours = ComputeBasketProfit(direction, entry, current);
        const std::int32_t plain = reference::BasketProfit(direction, entry, current);
        if (ours != plain) fuzz::Fail(Figure("profit", ours, plain));
    }
}

void CheckBasket(const Quotes& entry, const Quotes& current) {
    const std::int64_t bought = ComputeBasketProfit(+1, entry, current);
    const std::int64_t sold = ComputeBasketProfit(-1, entry, current);
    if (bought != -sold && !ProfitSaturates(entry, current)) {
        fuzz::Fail("bought " + std::to_string(bought) + " but sold " + std::to_string(sold));
    }
    if (ComputeBasketProfit(+1, entry, entry) != 0) fuzz::Fail("a profit on unchanged quotes");
}

// Swapping the quotes and the closes negates every move exactly; a move
// that saturates at one end of the range saturates at the other.
void CheckSwap(const Quotes& current, const Quotes& reference, bool small) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    const RankingResult forward = ComputeRanking(current, reference);
    const RankingResult back = ComputeRanking(reference, current);
    for (int row = 0; row < kPairCount; ++row) {
        const std::int64_t a = forward.rows[row].value;
        const std::int64_t b = back.rows[kPairCount - 1 - row].value;
        const bool ends = (a == kMin && b == kMax) || (a == kMax && b == kMin);
        if (a != -b && !ends) fuzz::Fail("swapped quotes do not negate the moves");
    }
    // With realistic moves no sum wraps, and the biases negate too.
    if (small && (forward.biases.RefBias != -back.biases.RefBias ||
                  forward.biases.BasketBias != -back.biases.BasketBias)) {
        fuzz::Fail("swapped quotes do not negate the biases");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Raw floats: current quotes, reference closes, entry quotes.
    std::array<float, 3 * kPairCount> raw{};
    std::memcpy(raw.data(), data, std::min(size, sizeof raw));
    Quotes current{}, reference{}, entry{};
    std::copy_n(raw.begin(), kPairCount, current.begin());
    std::copy_n(raw.begin() + kPairCount, kPairCount, reference.begin());
    std::copy_n(raw.begin() + 2 * kPairCount, kPairCount, entry.begin());
    CheckRanking(ComputeRanking(current, reference));
    CheckAgainstReference(current, reference);
    CheckBasket(entry, current);
    CheckProfitAgainstReference(entry, current);
    CheckSwap(current, reference, false);

    // The same bytes as small steps from the usual levels, a pip each (a
    // hundredth for the yen pairs): ties, halves and near-integer sums.
    std::array<std::int16_t, 3 * kPairCount> steps{};
    std::memcpy(steps.data(), data, std::min(size, sizeof steps));
    for (int p = 0; p < kPairCount; ++p) {
        const float pip = PairTable[p].pip_factor == 100 ? 0.01f : 0.0001f;
        current[p] = kLevels[p] + steps[p] * pip;
        reference[p] = kLevels[p] + steps[kPairCount + p] * pip;
        entry[p] = kLevels[p] + steps[2 * kPairCount + p] * pip;
    }
    CheckRanking(ComputeRanking(current, reference));
    CheckAgainstReference(current, reference);
    CheckBasket(entry, current);
    CheckProfitAgainstReference(entry, current);
    CheckSwap(current, reference, true);

    // And as eighths of a pip: moves with fractions, halves among them, where
    // rounding a term early or late shows in the sums.
    for (int p = 0; p < kPairCount; ++p) {
        const float eighth = PairTable[p].pip_factor == 100 ? 0.00125f : 0.0000125f;
        current[p] = kLevels[p] + static_cast<float>(steps[p] % 512) * eighth;
        reference[p] = kLevels[p] + static_cast<float>(steps[kPairCount + p] % 512) * eighth;
        entry[p] = kLevels[p] + static_cast<float>(steps[2 * kPairCount + p] % 512) * eighth;
    }
    CheckAgainstReference(current, reference);
    CheckProfitAgainstReference(entry, current);
    return 0;
}

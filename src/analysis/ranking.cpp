// The bias engine: the 14 pip moves, their ranking and the three biases, and the ranking display.
#include "analysis/ranking.h"

#include <utility>

#include "analysis/anchors.h"
#include "display/ids.h"
#include "market/market_state.h"
#include "shared/numbers.h"
#include "shared/text.h"

namespace halyard {

BiasSnapshot Biases;
std::array<int, kPairCount> RankedPairs = MakeNoRankedPairs();

bool InFirstGroup(int pair) {
    for (int row = 0; row < kFirstGroupRows; ++row) {
        if (kInitialOrder[row] == pair) return true;
    }
    return false;
}

float UnroundedMove(int pair, float current, float reference) {
    const float d = InFirstGroup(pair) ? current - reference : reference - current;
    return d * static_cast<float>(PairTable[pair].pip_factor);
}

void SortRanking(Ranking& rows) {
    for (int i = 0; i < kPairCount; ++i) {
        for (int j = i + 1; j < kPairCount; ++j) {
            if (rows[j].value > rows[i].value) std::swap(rows[i], rows[j]);
        }
    }
}

RankingResult ComputeRanking(const Quotes& current, const Quotes& reference) {
    RankingResult result;
    std::array<std::int32_t, kPairCount> v{};  // row values by PairTable index
    float cadjpy = 0;                          // the two moves that enter the sums unrounded
    float usdcad = 0;
    for (int row = 0; row < kPairCount; ++row) {
        const int pair = kInitialOrder[row];
        const float m = UnroundedMove(pair, current[pair], reference[pair]);
        v[pair] = RoundToInt32(m);
        if (pair == CADJPY) cadjpy = m;
        if (pair == USDCAD) usdcad = m;
        result.rows[row] = PairMove{PairTable[pair].symbol, v[pair],
                                    row < kFirstGroupRows ? kFirstGroupColour : kSecondGroupColour};
    }

    // The sums below run pair by pair in this fixed order, and CADJPY and
    // USDCAD enter with their unrounded moves. Each step is rounded once to a
    // float, and float addition is not associative: a loop over the pairs,
    // another order, or rounding those two moves first would change the
    // figures the trader compares against the log.
    // BasketBias, in two stages, each rounded to a whole number.
    const std::int32_t a = WrapAdd(WrapAdd(WrapAdd(v[GBPUSD], v[EURGBP]), v[GBPJPY]), v[USDCHF]);
    float s = AddToFloat(a, cadjpy);
    s = AddToFloat(v[AUDJPY], s);
    s = AddToFloat(v[EURJPY], s);
    const std::int32_t b = RoundToInt32(s);
    const std::int32_t c = WrapAdd(WrapAdd(WrapAdd(b, v[EURUSD]), v[USDJPY]), v[AUDUSD]);
    s = AddToFloat(c, usdcad);
    s = AddToFloat(v[GBPCHF], s);
    s = AddToFloat(v[CHFJPY], s);
    s = AddToFloat(v[EURCHF], s);
    result.biases.BasketBias = RoundToInt32(s);

    // RefBias: the first group's float sum, rounded, minus the second's.
    s = cadjpy;
    s = AddToFloat(v[AUDUSD], s);
    s = AddToFloat(v[USDJPY], s);
    s = AddToFloat(v[EURUSD], s);
    s = AddToFloat(v[EURCHF], s);
    s = AddToFloat(v[GBPJPY], s);
    s = s + usdcad;
    const std::int32_t r = RoundToInt32(s);
    std::int32_t t = 0;
    for (int pair : {GBPUSD, EURGBP, GBPCHF, CHFJPY, AUDJPY, EURJPY, USDCHF}) {
        t = WrapAdd(t, v[pair]);
    }
    result.biases.RefBias = WrapSub(r, t);

    SortRanking(result.rows);
    result.biases.AnchorBias = WrapAdd(result.rows[0].value, result.rows[kPairCount - 1].value);
    return result;
}

namespace {
// The PairTable index of a row's symbol. Looked up here rather than carried
// in every PairMove: a larger row slows the sort down.
int PairOfSymbol(std::string_view symbol) {
    for (const PairSlot& slot : PairTable) {
        if (slot.symbol == symbol) return slot.index;
    }
    return -1;
}
}  // namespace

void RunBiasEngine() {
    Quotes reference{};
    for (int p = 0; p < kPairCount; ++p) reference[p] = ReferenceClose(p);
    const RankingResult result = ComputeRanking(Market.quotes, reference);
    Biases = result.biases;
    for (int k = 0; k < kPairCount; ++k) {
        const PairMove& row = result.rows[k];
        SetControlText(FirstPairLabel + k, std::string(row.symbol));
        SetControlColours(FirstPairLabel + k, kBlack, row.colour);
        SetControlText(FirstValueLabel + k, NumberText(row.value));
        RankedPairs[k] = PairOfSymbol(row.symbol);
    }
    UpdateAnchors();
}

}  // namespace halyard

// The basket trade simulator: its four buttons and the running profit of the open basket.
#include "analysis/basket.h"

#include "analysis/ranking.h"
#include "display/display.h"
#include "display/ids.h"
#include "log/event_log.h"
#include "market/market_state.h"
#include "shared/numbers.h"
#include "shared/text.h"

namespace halyard {

// Simulates one trade of all pairs at once, from opening to clearing. Opening copies the current
// quotes, and each update recomputes the whole profit from that copy into the profit box. Closing
// sets the direction to 0, which stops the updates but leaves the last figure showing until
// ClearBasket empties the box and enables buying and selling again.
BasketPosition Basket;

namespace {

float PairProfit(std::int32_t direction, int pair, float entry, float current) {
    const float d = direction > 0 ? current - entry : entry - current;
    return d * static_cast<float>(PairTable[pair].pip_factor);
}

void OpenBasket(std::int32_t direction, const char* label, const char* row_start) {
    Basket.direction = direction;
    Basket.entry = Market.quotes;
    EnableControl(CloseButton, 1);
    EnableControl(BuyButton, 0);
    EnableControl(SellButton, 0);
    EnableControl(RealTimeModeBox, 0);
    DrawTextAt(layout::kPositionLabel.x, layout::kPositionLabel.y, label);
    AddLogRow(row_start + NumberText(Biases.BasketBias) +
              "  Anchor Bias: " + NumberText(Biases.AnchorBias));
    AddLogRow("Ref. Bias = " + NumberText(Biases.RefBias));
}
}  // namespace

std::int32_t ComputeBasketProfit(std::int32_t direction, const std::array<float, kPairCount>& entry,
                                 const std::array<float, kPairCount>& current) {
    // Rounding after each pair drops fractions for good: moves of 0.4, 0.4 and 0.4 give 0, where
    // rounding their sum once would give 1. Reordering the pairs can therefore change the result.
    std::int32_t profit = RoundToInt32(PairProfit(direction, 0, entry[0], current[0]));
    for (int p = 1; p < kPairCount; ++p) {
        const float m = PairProfit(direction, p, entry[p], current[p]);
        profit = RoundToInt32(AddToFloat(profit, m));
    }
    return profit;
}

void BuyBasket() {
    OpenBasket(+1, "BUY Basket   ", "BUY - Basket Bias: ");
}

void SellBasket() {
    OpenBasket(-1, "SELL Basket    ", "SELL - Basket Bias: ");
}

void CloseBasket() {
    Basket.direction = 0;
    EnableControl(ClearButton, 1);
    EnableControl(CloseButton, 0);
    // Logs the figure last shown in the box; nothing is recomputed from the quotes at closing.
    AddLogRow("Basket Profit: " + GetControlText(ProfitBox));
}

void ClearBasket() {
    SetControlText(ProfitBox, "");
    EnableControl(BuyButton, 1);
    EnableControl(SellButton, 1);
    EnableControl(CloseButton, 0);
    EnableControl(ClearButton, 0);
    EnableControl(RealTimeModeBox, 1);
    // The 24 blanks overwrite either position label, the longer being 15 characters.
    DrawTextAt(layout::kPositionLabel.x, layout::kPositionLabel.y, std::string(24, ' '));
}

void UpdateBasketProfit() {
    if (Basket.direction != 1 && Basket.direction != -1) return;
    SetControlText(ProfitBox,
                   NumberText(ComputeBasketProfit(Basket.direction, Basket.entry, Market.quotes)));
}

}  // namespace halyard

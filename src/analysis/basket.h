// The basket trade simulator: buy or sell all 14 pairs at the current
// quotes and follow the running profit in pips.
#pragma once

#include <array>
#include <cstdint>

#include "market/pairs.h"

namespace halyard {

struct BasketPosition {
    // +1 a bought basket is open, -1 a sold one, 0 none.
    std::int32_t direction = 0;
    // Copies of the current quotes at Buy or Sell, in PairTable order.
    std::array<float, kPairCount> entry{};
};

// Process-wide; the running profit itself lives only in the profit box.
extern BasketPosition Basket;

// The profit in pips of a position: each pair's move (d rounded to float,
// times its pip factor rounded to float), summed in PairTable order with
// every partial sum rounded to a whole number. direction is +1 or -1.
std::int32_t ComputeBasketProfit(std::int32_t direction, const std::array<float, kPairCount>& entry,
                                 const std::array<float, kPairCount>& current);

void BuyBasket();
void SellBasket();
void CloseBasket();
void ClearBasket();
// Shows the profit of the open position in the profit box; nothing when no
// position is open.
void UpdateBasketProfit();

}  // namespace halyard

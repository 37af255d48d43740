// A second, plain reading of the monitor's figures, written from the rules
// and not from the program's code: the pip moves, the ranking with its tie
// order, the three biases and the basket's running profit. The tests and
// the fuzz targets hold the program's figures against it, bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace halyard::reference {

constexpr int kPairs = 14;
using Prices = std::array<float, kPairs>;

// One pair of the basket, in the order of the files (index 0 to 13).
struct Pair {
    const char* symbol;
    int pip_factor;    // 100 for the yen pairs, 10000 for the others
    bool first_group;  // moves counted current - reference; else reference - current
};
extern const std::array<Pair, kPairs> kBasket;

// The pair (index into kBasket) on each row before the sort.
extern const std::array<int, kPairs> kStartRows;

// The number rules, each written out step by step.
// A real value to a whole number: nearest, exact halves to the even one;
// NaN gives 0 and values beyond +-(2^31 - 1) stop there.
std::int32_t Whole(double value);
// A whole number plus a float, the exact sum rounded once to a float.
float Sum(std::int32_t whole, float value);
// 32-bit sums wrap around.
std::int32_t Wrap(std::int64_t value);

struct Row {
    int pair;  // index into kBasket
    std::int32_t value;
};

struct Figures {
    std::array<Row, kPairs> rows;  // sorted, the largest move on row 0
    std::int32_t ref_bias = 0;
    std::int32_t basket_bias = 0;
    std::int32_t anchor_bias = 0;
};

// The moves, the ranking and the biases of one engine run. Both price
// arrays are in kBasket order.
Figures Rank(const Prices& current, const Prices& reference);

// The profit in pips of a basket bought (+1) or sold (-1) at `entry`.
std::int32_t BasketProfit(int direction, const Prices& entry, const Prices& current);

// How a whole number reads in a label or a log row: a space, then the
// digits, a minus sign first when negative.
std::string Shown(std::int32_t value);

}  // namespace halyard::reference

// The number rules every computation of the monitor follows.
//
// Prices are 32-bit floats parsed as 64-bit values; moves, biases, profits and
// counters are 32-bit signed integers. Each float operation is rounded once to
// single precision (the build forbids contraction and fast-math), a real value
// becomes an integer by rounding to nearest with halves to even, and nothing
// here is undefined whatever the files hold: out-of-range conversions saturate
// and integer sums wrap on purpose.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace halyard {

// A 64-bit value narrowed to the nearest 32-bit float, ties to even. Values
// beyond the largest float become infinity, as IEEE 754 rounding gives; the
// explicit test keeps the conversion defined in C++ terms too.
inline float NarrowToFloat(double value) {
    // Halfway between FLT_MAX and 2^128: from here on the nearest is infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// A real value rounded to the nearest 32-bit integer, exact halves to the
// even neighbour (the default rounding mode, set at start-up), whatever its
// size inside the range: -2^31 included. Only values outside it saturate,
// below at -2^31 and above at 2^31 - 1; NaN gives 0. Rounding -x is thus the
// negation of rounding x except where x saturates, so a sold basket shows
// exactly the negated profit of a bought one except on saturated, absurd
// figures.
inline std::int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

inline std::int32_t RoundToInt32(float value) {
    return RoundToInt32(static_cast<double>(value));
}

// A whole number plus a float, the exact sum rounded once to the nearest
// float, ties to even. Converting the integer to float first would round
// twice once it passes 2^24; the double sum alone can too, but only when it
// lands exactly halfway between two floats, and its exact error then says
// which way the true sum lies.
inline float AddToFloat(std::int32_t whole, float value) {
    const double a = whole;
    const double b = value;
    const double x = a + b;
    if (!std::isfinite(x)) return static_cast<float>(x);  // an infinite or NaN value
    const double b_part = x - a;
    const double error = (a - (x - b_part)) + (b - b_part);  // x + error is the exact sum
    const float y = NarrowToFloat(x);
    if (error == 0 || static_cast<double>(y) == x) return y;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float other = std::nextafter(y, x > y ? kInfinity : -kInfinity);
    const double midpoint = (static_cast<double>(y) + static_cast<double>(other)) / 2;
    if (x != midpoint) return y;
    return (error > 0) == (other > y) ? other : y;
}

// 32-bit sums and differences that wrap around modulo 2^32 instead of
// overflowing; they only ever wrap on absurd quotes.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace halyard

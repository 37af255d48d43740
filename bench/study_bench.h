// The data of the study's benchmarks, also written on its own for a look.
#pragma once

namespace halyard::bench {

// halyard_bench --write-walk-bars DIR: a year (2025) of the feeder walk's
// minute bars for the 14 pairs in DIR, as the benchmarks read them.
constexpr const char* kWriteWalkBarsArgument = "--write-walk-bars";
int WriteWalkBars(const char* folder);

}  // namespace halyard::bench

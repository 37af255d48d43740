#include "study/backtest.h"

#include "feeder/files.h"

namespace halyard::study {

int RunBacktestCommand(const Options&) {
    throw feeder::InputError{"backtest: not yet"};
}

}  // namespace halyard::study

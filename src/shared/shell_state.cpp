// The shell's process-wide values and their first values.
#include "shared/shell_state.h"

namespace halyard {

ShellState Shell;

void ResetShellState() {
    Shell = ShellState{};
}

}  // namespace halyard

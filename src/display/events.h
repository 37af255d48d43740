// The one entry point through which the window hands its events to the
// program: user actions, the close request and timer ticks. The window
// translates its toolkit's signals into these kinds and nothing else.
#pragma once

#include "display/ids.h"

namespace halyard {

// id: the menu id, control id or timer id; code: a control's notify code.
// Defined by the application's dispatcher.
void DispatchEvent(EventKind kind, int id, int code);

}  // namespace halyard

// The fuzz targets' window is the headless one that halyard-study uses:
// controls, log rows and boxes kept as plain state, boxes answered at once.
// These names are the targets' short way to it.
#pragma once

#include <vector>

#include "headless/display_headless.h"

namespace halyard::fuzz {

using StubMessage = headless::Message;

// Every box shown since the last ResetDisplayStub(), oldest first.
inline const std::vector<StubMessage>& StubMessages() {
    return headless::Messages();
}

// A freshly built window: every control text, log row and recorded box
// as the window is created.
inline void ResetDisplayStub() {
    headless::BuildHeadlessWindow();
}

}  // namespace halyard::fuzz

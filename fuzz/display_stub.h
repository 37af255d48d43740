// A stand-in for the window behind ui/display.h, so that the fuzz targets
// link the core library without Qt. Controls and log rows are kept as plain
// texts; message boxes are recorded and answered at once.
#pragma once

#include <string>
#include <vector>

namespace halyard::fuzz {

struct StubMessage {
    std::string text;
    std::string caption;
};

// Every box shown since the last ResetDisplayStub(), oldest first.
const std::vector<StubMessage>& StubMessages();

// Forgets every control text, log row and recorded box.
void ResetDisplayStub();

}  // namespace halyard::fuzz

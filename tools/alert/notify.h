// Desktop notifications through the freedesktop notification service on
// the session bus (org.freedesktop.Notifications), with Qt D-Bus.
#pragma once

#include <string>

namespace halyard::alert {

// Sends one notification: the summary, the body, and the urgency hint as a
// D-Bus byte (2 critical, 1 normal). False when no service answered (no
// session bus, no service on it, or an error reply). Needs a
// QCoreApplication; waits at most a few seconds for the answer.
bool SendNotification(const std::string& summary, const std::string& body, bool critical);

}  // namespace halyard::alert

// Log first, so that the line is there whatever the desktop does.
#include "alert/announce.h"

#include "alert/alert_log.h"
#include "alert/notify.h"
#include "shared/text.h"

namespace halyard::alert {

void Announcer::Say(const std::string& message) {
    std::fputs(ErrorLine("halyard-alert", message).c_str(), err_);
    std::fflush(err_);
}

void Announcer::Announce(const Rule& rule, const Alert& alert, std::int64_t utc) {
    const std::string body = BodyText(alert, utc);
    const std::string failure = AppendLogLine(log_path_, LogLine(rule, alert, utc));
    // Said once while the log keeps failing, and again after it recovers.
    if (!failure.empty() && !log_failing_) Say("the alert log cannot be written: " + failure);
    log_failing_ = !failure.empty();
    if (notify_ && SendNotification(SummaryText(rule), body, alert.critical)) return;
    if (notify_ && !said_no_service_) {
        Say("no notification service answered on the session bus; alerts go to the log and"
            " here only");
        said_no_service_ = true;
    }
    Say(SummaryText(rule) + ": " + body);
}

}  // namespace halyard::alert

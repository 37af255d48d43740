// The alert's texts and its line in the alert log:
//   time,rule,figure,value,text
// the time in UTC as YYYY-MM-DDTHH:MM:SSZ, the rule as written in the rules
// file, the text as the notification's body shows it.
#pragma once

#include <cstdint>
#include <string>

#include "alert/watch.h"

namespace halyard::alert {

inline constexpr const char* kLogHeader = "time,rule,figure,value,text\n";

// "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcSecondText(std::int64_t utc);
// "YYYY-MM-DD HH:MM:SS New York (EST)", or (EDT) in summer time.
std::string NewYorkTimeText(std::int64_t utc);

// The notification's summary: "Halyard: " and the rule.
std::string SummaryText(const Rule& rule);
// The notification's body and the log's text: the alert and its time.
std::string BodyText(const Alert& alert, std::int64_t utc);
// The log line, with its LF; a field holding a comma or a quote is quoted.
std::string LogLine(const Rule& rule, const Alert& alert, std::int64_t utc);

// The log's place when --log is not given: $XDG_STATE_HOME/halyard/alerts.csv,
// or ~/.local/state/halyard/alerts.csv when that is not set.
std::string DefaultLogPath();

// Appends one line to the log with one write, the header first when the
// file is new; the folders above it are made. Gives what went wrong, or ""
// when the line is written.
std::string AppendLogLine(const std::string& path, const std::string& line);

}  // namespace halyard::alert

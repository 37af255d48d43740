// The event log: dated, timed rows shown newest first in the log list,
// which holds the only copy. Rows can be saved to a text file or cleared.
#pragma once

#include <string>
#include <vector>

#include "shared/clock.h"

namespace halyard {

struct LogRow {
    std::string date;         // DateText when the row was added
    std::string time;         // TimeText when the row was added
    std::string description;  // the caller's text
};

// Adds a row at the top of the log list with the date and time now.
void AddLogRow(const std::string& description);

// The saved file's name for a moment: MM-DD-YYYY_HHMM.txt.
std::string LogFileName(const ClockReading& moment);

// The saved file's bytes: one line per row in the given order, date,
// time and description joined by commas, each line ended by CR LF.
std::string FormatLogFile(const std::vector<LogRow>& rows);

// Writes every row of the log, newest first, to the file named after the
// moment of saving (through a symbolic link of that name to the file it
// names), replacing a file of that name only when the whole file was
// written, or in place when its folder may not be written; tells the user
// whether it worked. The log is unchanged.
void SaveLog();

// Asks, and on Yes deletes every row of the log (rows added by ticks while
// the question was open included).
void ClearLog();

}  // namespace halyard

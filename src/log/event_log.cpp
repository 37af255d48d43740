// The event log: adding rows, saving the log as text and clearing it.
#include "log/event_log.h"

#include <cstdint>

#include "display/display.h"
#include "display/ids.h"
#include "log/file_writer.h"
#include "shared/work_folder.h"

namespace halyard {

void AddLogRow(const std::string& description) {
    // One reading for both: a row added just before midnight must not take
    // the new day's time with the old day's date.
    const ClockReading now = ReadClock();
    InsertListRow(LogList, 0, DateText(now));
    SetListCellText(LogList, 0, TimeColumn, TimeText(now));
    SetListCellText(LogList, 0, DescriptionColumn, description);
}

std::string LogFileName(const ClockReading& moment) {
    const std::string time = TimeText(moment);
    return DateText(moment) + "_" + time.substr(0, 2) + time.substr(3, 2) + ".txt";
}

std::string FormatLogFile(const std::vector<LogRow>& rows) {
    std::size_t size = 0;
    for (const LogRow& row : rows) {
        size += row.date.size() + row.time.size() + row.description.size() + 4;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const LogRow& row : rows) {
        bytes += row.date;
        bytes += ',';
        bytes += row.time;
        bytes += ',';
        bytes += row.description;
        bytes += "\r\n";
    }
    return bytes;
}

void SaveLog() {
    // The rows are copied first, so the file shows the log as it stood when
    // Save Log was chosen. Every row is saved: none is dropped from the file
    // while the list still shows it.
    const std::int32_t count = GetListRowCount(LogList);
    std::vector<LogRow> rows;
    rows.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (std::int32_t r = 0; r < count; ++r) {
        rows.push_back(LogRow{GetListCellText(LogList, r, DateColumn),
                              GetListCellText(LogList, r, TimeColumn),
                              GetListCellText(LogList, r, DescriptionColumn)});
    }
    const std::string name = LogFileName(ReadClock());
    FollowWorkFolder();  // into the live folder, not one removed or moved away
    if (!SaveFile(name, FormatLogFile(rows))) {
        ShowMessage("File write failed.", "Failed", MessageKind::InformationOk);
        return;
    }
    ShowMessage("Log file creation complete.", "Complete", MessageKind::InformationOk);
}

void ClearLog() {
    if (ShowMessage("Are you sure you want to clear your log?", "Clear Log",
                    MessageKind::QuestionYesNo) == MessageButton::Yes) {
        DeleteAllListRows(LogList);
    }
}

}  // namespace halyard

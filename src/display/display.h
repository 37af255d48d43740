// The display operations of the main window.
//
// This header is plain C++: market, analysis and log code change what the
// window shows only through these calls, which the Qt window implements.
// Every operation does nothing when the window does not exist or the id
// names no control of the right kind; readers then give "" or -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/layout.h"

namespace halyard {

enum class MessageKind { ErrorOk, InformationOk, QuestionYesNo };
enum class MessageButton { Ok, Yes, No };

void SetControlText(int id, const std::string& text);
std::string GetControlText(int id);
void SetControlColours(int id, Rgb text, Rgb background);
void EnableControl(int id, int on);
void SetCheckState(int id, int checked);
int GetCheckState(int id);
int GetSelectedIndex(int id);
void AddListEntry(int id, const std::string& text);
// AddListEntry of every text in turn, in one change of the list.
void AddListEntries(int id, const std::vector<std::string>& texts);
void CheckMenuItem(int menu_id, int checked);
void DrawTextAt(int x, int y, const std::string& text);
// A modal box owned by and centred over the main window; events go on being
// dispatched while it waits.
MessageButton ShowMessage(const std::string& text, const std::string& caption, MessageKind kind);

// The feed health of the pair that ranking row `row` shows: the mark beside
// the row and the hover text of the row's pair and value labels ("" for
// none). Drawn only in the mark's column, so nothing else changes. The Qt
// side defines it beside the marks it draws, in ui/feed_marks.cpp; every
// other operation here is defined in ui/display_qt.cpp.
enum class FeedMark { None, Stale, Refused };
void ShowRowHealth(int row, FeedMark mark, const std::string& hover_text);

// Rows of the log list.
void InsertListRow(int id, int row, const std::string& text);
void SetListCellText(int id, int row, int column, const std::string& text);
std::string GetListCellText(int id, int row, int column);
std::int32_t GetListRowCount(int id);
void DeleteAllListRows(int id);

// The repeating timer: each period yields a TimerTick with the timer's id.
void StartTimer(int timer_id, int period_ms);
void StopTimer(int timer_id);

}  // namespace halyard

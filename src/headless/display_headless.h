// The main window without a screen: the display operations kept as plain
// state (control texts, colours, enabled and check states, the Reference
// Day list, the menu check marks, the texts drawn on the background and
// the log rows), so that the core runs exactly as in the window, its
// read-backs of the labels and the profit box included. Used by
// halyard-study and by the fuzz targets; no Qt.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "log/event_log.h"

namespace halyard::headless {

struct Message {
    std::string text;
    std::string caption;
    MessageKind kind;
};

// Builds the window afresh as the Qt window is created: every control with
// its first text, colours and enabled state, "15 minutes" checked, an empty
// list and log. Until then (and after it) the operations act on this state.
void BuildHeadlessWindow();

// The answer every question box gets from now on (No until set).
void AnswerQuestionsWith(MessageButton answer);

// Every box shown since the window was built, oldest first.
const std::vector<Message>& Messages();

// What a user can see and do.
bool IsEnabled(int id);
Rgb TextColour(int id);
Rgb BackgroundColour(int id);
bool IsMenuItemChecked(int menu_id);
int ListEntryCount(int id);
// The text drawn last at (x, y), "" when nothing was.
std::string DrawnTextAt(int x, int y);
// Every log row, newest first, as Save Log reads them.
std::vector<LogRow> LogRows();
// Whether the timer runs, and its period.
bool TimerRunning(int timer_id);

// What a user does before the window hands the event on: the check box
// changes its state before its click, a list its selection before its
// selection-changed event. False when the control is disabled, of another
// kind, or (for the list) has no such entry; nothing changes then.
bool ToggleCheckBox(int id);
bool SelectListEntry(int id, int index);

}  // namespace halyard::headless

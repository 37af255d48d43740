// The display operations over plain state. Like the Qt window, each does
// nothing when the id names no control of the right kind, and the readers
// then give "" or -1.
#include "headless/display_headless.h"

#include <array>
#include <deque>

#include "display/ids.h"

namespace halyard {

namespace {

// Holds a whole window as one record in memory: the core changes it through the display
// operations, and a caller inspects and operates it through the headless functions.
// BuildHeadlessWindow has to run first, because until then each control slot is of kind None and
// the lookups by id find nothing. Controls and log rows are reached through those lookups, while
// menu checks, drawn texts and timers sit in maps under their own keys. Nothing here dispatches an
// event or lets time pass, so whoever toggles the box, selects an entry or wants a tick must also
// hand on the event.
enum class Kind { None, Label, Edit, CheckBox, Button, List, LogView };

// One record serves every kind: checked matters only to a CheckBox, entries and selected only to a
// List. The LogView's rows are in Window::rows instead.
struct Control {
    Kind kind = Kind::None;
    std::string text;
    Rgb text_colour = kBlack;
    Rgb background = kWindowColour;
    bool enabled = true;
    bool checked = false;
    std::vector<std::string> entries;  // the Reference Day list
    int selected = -1;
};

// Ids index the table directly, so LogList = 46 needs 47 slots. Ids without a control, such as 4
// or 19, keep kind None.
constexpr int kControlSlots = LogList + 1;

struct Window {
    std::array<Control, kControlSlots> controls;
    std::map<int, bool> menu_checks;  // checkable items only
    std::map<std::pair<int, int>, std::string> drawn;
    // AddLogRow inserts each row at the front, which a deque does without moving the rows already
    // there.
    std::deque<std::array<std::string, kLogColumnCount>> rows;  // row 0 the newest
    std::map<int, int> timers;                                  // running timers and periods
    std::vector<headless::Message> messages;
    MessageButton answer = MessageButton::No;
};

Window window;

Control* Find(int id, Kind kind) {
    if (id < 0 || id >= kControlSlots) return nullptr;
    Control& control = window.controls[id];
    return control.kind == kind ? &control : nullptr;
}

Control* FindAny(int id) {
    if (id < 0 || id >= kControlSlots || window.controls[id].kind == Kind::None) return nullptr;
    return &window.controls[id];
}

bool IsLog(int id) {
    return Find(id, Kind::LogView) != nullptr;
}

// Starts from a fresh Control, so nothing of an earlier one survives. The id is not range-checked:
// it must be below kControlSlots.
void Place(int id, Kind kind, std::string text, bool enabled = true) {
    Control& control = window.controls[id];
    control = Control{};
    control.kind = kind;
    control.text = std::move(text);
    control.enabled = enabled;
}

}  // namespace

namespace headless {

void BuildHeadlessWindow() {
    // The answer outlives the rebuild, so AnswerQuestionsWith may be called before or after it.
    const MessageButton answer = window.answer;
    window = Window{};
    window.answer = answer;
    Place(ReferenceDayCaption, Kind::Label, "Reference Day:");
    Place(ReferenceDayList, Kind::List, "");
    // Disabled until ChooseReferenceDay enables it; ToggleCheckBox returns false before that.
    Place(RealTimeModeBox, Kind::CheckBox, "Real-Time Mode", false);
    // The last pass, r = 13, fills ids 18 and 33 with "Pair14" and "Price14".
    for (int r = 0; r < kRankingRows; ++r) {
        Place(FirstPairLabel + r, Kind::Edit, "Pair" + std::to_string(r + 1));
        Place(FirstValueLabel + r, Kind::Edit, "Price" + std::to_string(r + 1));
    }
    Place(BuyButton, Kind::Button, "Buy", false);
    Place(SellButton, Kind::Button, "Sell", false);
    Place(CloseButton, Kind::Button, "Close", false);
    Place(ClearButton, Kind::Button, "Clear", false);
    Place(ProfitBox, Kind::Edit, "0");
    Place(LogList, Kind::LogView, "");
    // Only items entered in this map can be checked later, as CheckMenuItem adds none.
    for (int item : {Minutes60Item, Minutes30Item, Minutes15Item, Minutes10Item, Minutes5Item}) {
        window.menu_checks[item] = item == Minutes15Item;
    }
    window.menu_checks[HalyardOriginalItem] = true;
}

void AnswerQuestionsWith(MessageButton answer) {
    window.answer = answer;
}

// Refers to the live list: later boxes extend it and a rebuild empties it, so copy what must be
// kept.
const std::vector<Message>& Messages() {
    return window.messages;
}

bool IsEnabled(int id) {
    const Control* control = FindAny(id);
    return control && control->enabled;
}

Rgb TextColour(int id) {
    const Control* control = FindAny(id);
    return control ? control->text_colour : kBlack;
}

Rgb BackgroundColour(int id) {
    const Control* control = FindAny(id);
    return control ? control->background : kWindowColour;
}

bool IsMenuItemChecked(int menu_id) {
    const auto item = window.menu_checks.find(menu_id);
    return item != window.menu_checks.end() && item->second;
}

int ListEntryCount(int id) {
    const Control* list = Find(id, Kind::List);
    return list ? static_cast<int>(list->entries.size()) : -1;
}

// Matches the exact point given to DrawTextAt, and returns the text with any trailing spaces it
// was drawn with.
std::string DrawnTextAt(int x, int y) {
    const auto found = window.drawn.find({x, y});
    return found == window.drawn.end() ? std::string() : found->second;
}

std::vector<LogRow> LogRows() {
    std::vector<LogRow> rows;
    rows.reserve(window.rows.size());
    for (const auto& row : window.rows) {
        rows.push_back(LogRow{row[DateColumn], row[TimeColumn], row[DescriptionColumn]});
    }
    return rows;
}

bool TimerRunning(int timer_id) {
    return window.timers.count(timer_id) != 0;
}

// Flips the state only. RealTimeState and the timer follow when the box's ControlEvent is
// dispatched and SetRealTimeMode reads it.
bool ToggleCheckBox(int id) {
    Control* box = Find(id, Kind::CheckBox);
    if (!box || !box->enabled) return false;
    box->checked = !box->checked;
    return true;
}

bool SelectListEntry(int id, int index) {
    Control* list = Find(id, Kind::List);
    if (!list || !list->enabled || index < 0 || index >= static_cast<int>(list->entries.size())) {
        return false;
    }
    list->selected = index;
    return true;
}

}  // namespace headless

void SetControlText(int id, const std::string& text) {
    Control* control = FindAny(id);
    if (!control || control->kind == Kind::List || control->kind == Kind::LogView) return;
    control->text = text;
}

std::string GetControlText(int id) {
    const Control* control = FindAny(id);
    if (!control || control->kind == Kind::LogView) return {};
    if (control->kind == Kind::List) {
        // The index needs no check here: SelectListEntry accepts only existing entries, and
        // entries are only added until the next rebuild.
        return control->selected < 0 ? std::string() : control->entries[control->selected];
    }
    return control->text;
}

void SetControlColours(int id, Rgb text, Rgb background) {
    if (Control* control = FindAny(id)) {
        control->text_colour = text;
        control->background = background;
    }
}

void EnableControl(int id, int on) {
    if (Control* control = FindAny(id)) control->enabled = on != 0;
}

void SetCheckState(int id, int checked) {
    if (Control* box = Find(id, Kind::CheckBox)) box->checked = checked != 0;
}

int GetCheckState(int id) {
    const Control* box = Find(id, Kind::CheckBox);
    return box ? (box->checked ? 1 : 0) : -1;
}

int GetSelectedIndex(int id) {
    const Control* list = Find(id, Kind::List);
    return list ? list->selected : -1;
}

void AddListEntry(int id, const std::string& text) {
    // As in the window, adding entries selects none of them.
    if (Control* list = Find(id, Kind::List)) list->entries.push_back(text);
}

void AddListEntries(int id, const std::vector<std::string>& texts) {
    if (Control* list = Find(id, Kind::List)) {
        list->entries.insert(list->entries.end(), texts.begin(), texts.end());
    }
}

void CheckMenuItem(int menu_id, int checked) {
    // A lookup with find, since operator[] would create an entry for an unknown id and make it
    // checkable.
    const auto item = window.menu_checks.find(menu_id);
    if (item != window.menu_checks.end()) item->second = checked != 0;
}

void DrawTextAt(int x, int y, const std::string& text) {
    // Replaces the text at the same point only. The blanks DrawStatusLines draws first are thus
    // overwritten by the bias line that follows.
    window.drawn[{x, y}] = text;
}

MessageButton ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) {
    // Recorded for every kind, then answered at once: no event can arrive while a box is open, as
    // it can in the real window.
    window.messages.push_back(headless::Message{text, caption, kind});
    if (kind != MessageKind::QuestionYesNo) return MessageButton::Ok;
    return window.answer;
}

void ShowRowHealth(int, FeedMark, const std::string&) {}

void InsertListRow(int id, int row, const std::string& text) {
    // A row equal to the count is allowed and appends: with 3 rows, 0 to 3 are valid here, but
    // only 0 to 2 in the cell calls.
    if (!IsLog(id) || row < 0 || row > static_cast<int>(window.rows.size())) return;
    // The text becomes the first column, the date; the other two stay empty until SetListCellText
    // fills them.
    window.rows.insert(window.rows.begin() + row, {text, std::string(), std::string()});
}

void SetListCellText(int id, int row, int column, const std::string& text) {
    if (!IsLog(id) || row < 0 || row >= static_cast<int>(window.rows.size()) || column < 0 ||
        column >= kLogColumnCount) {
        return;
    }
    window.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

std::string GetListCellText(int id, int row, int column) {
    if (!IsLog(id) || row < 0 || row >= static_cast<int>(window.rows.size()) || column < 0 ||
        column >= kLogColumnCount) {
        return {};
    }
    return window.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::int32_t GetListRowCount(int id) {
    // The log has far fewer rows than 2^31: a day of ticks adds a few thousand.
    return IsLog(id) ? static_cast<std::int32_t>(window.rows.size()) : -1;
}

void DeleteAllListRows(int id) {
    if (IsLog(id)) window.rows.clear();
}

void StartTimer(int timer_id, int period_ms) {
    // Starting a running timer just replaces its period. The entry produces no ticks by itself.
    window.timers[timer_id] = period_ms;
}

void StopTimer(int timer_id) {
    // Erasing an id that is not running changes nothing, so a stop needs no earlier start.
    window.timers.erase(timer_id);
}

}  // namespace halyard

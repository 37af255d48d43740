// Plain-C++ display operations for the fuzz targets: enough state for the
// core's read-backs (the anchor tracker reads the labels, SaveLog reads the
// log rows), nothing drawn.
#include "display_stub.h"

#include <array>
#include <map>

#include "display/display.h"

namespace halyard {

namespace {
// A control that was never written has no entry here.
std::map<int, std::string> texts;
// The list functions ignore their control id, so all lists share these rows of three cells,
// columns 0 to 2.
std::vector<std::array<std::string, 3>> rows;
std::vector<fuzz::StubMessage> messages;
}  // namespace

namespace fuzz {
const std::vector<StubMessage>& StubMessages() {
    return messages;
}

// The three stores outlive a single input, so without this call one input's state would show up in
// the next.
void ResetDisplayStub() {
    texts.clear();
    rows.clear();
    messages.clear();
}
}  // namespace fuzz

void SetControlText(int id, const std::string& text) {
    texts[id] = text;
}

std::string GetControlText(int id) {
    // A lookup with find leaves the map unchanged, where operator[] would add an empty entry for
    // an unknown id.
    const auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

void SetControlColours(int, Rgb, Rgb) {}
void EnableControl(int, int) {}
void SetCheckState(int, int) {}
int GetCheckState(int) {
    return 0;
}
int GetSelectedIndex(int) {
    return -1;
}
void AddListEntry(int, const std::string&) {}
void AddListEntries(int, const std::vector<std::string>&) {}
void CheckMenuItem(int, int) {}
void DrawTextAt(int, int, const std::string&) {}
void ShowRowHealth(int, FeedMark, const std::string&) {}

MessageButton ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) {
    messages.push_back(fuzz::StubMessage{text, caption});
    // The answer comes at once, so no caller waits; a yes/no question is always declined.
    return kind == MessageKind::QuestionYesNo ? MessageButton::No : MessageButton::Ok;
}

void InsertListRow(int, int row, const std::string& text) {
    // A row equal to the size appends: with two rows, 2 is taken and 3 is dropped.
    if (row < 0 || row > static_cast<int>(rows.size())) return;
    rows.insert(rows.begin() + row, {text, std::string(), std::string()});
}

void SetListCellText(int, int row, int column, const std::string& text) {
    // Unlike an insert, this needs an existing row: with two rows, row 2 is ignored.
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column > 2) return;
    rows[row][column] = text;
}

std::string GetListCellText(int, int row, int column) {
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column > 2) return {};
    return rows[row][column];
}

std::int32_t GetListRowCount(int) {
    return static_cast<std::int32_t>(rows.size());
}
void DeleteAllListRows(int) {
    rows.clear();
}
void StartTimer(int, int) {}
void StopTimer(int) {}

}  // namespace halyard

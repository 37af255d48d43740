// The feed marks beside the ranking rows and the hover texts of the row
// labels: the window's side of ShowRowHealth.
#include <array>
#include <string>

#include "display/display.h"
#include "display/ids.h"
#include "ui/main_window.h"

namespace halyard {

namespace {

// What each row shows now, so that a tick that changes nothing draws
// nothing. Kept per window: a new window starts without marks.
struct RowsShown {
    QPointer<MainWindow> window;
    std::array<FeedMark, kRankingRows> marks{};
    std::array<std::string, kRankingRows> texts;
};
RowsShown shown;

void DrawMark(MainWindow* window, int row, FeedMark mark) {
    const layout::Box box = layout::FeedMarkBox(row);
    const QRect cell(box.x, box.y, box.width, box.height);
    const QColor colour = mark == FeedMark::None    ? QColor()
                          : mark == FeedMark::Stale ? ToQColor(kStaleMarkColour)
                                                    : ToQColor(kRefusedMarkColour);
    // Through the client's drawings, so that the mark is drawn again when
    // the image is made anew for another device pixel ratio.
    window->client->DrawDot(cell, colour, layout::kFeedMarkDiameter);
}

}  // namespace

void ShowRowHealth(int row, FeedMark mark, const std::string& hover_text) {
    MainWindow* window = Window();
    if (!window || row < 0 || row >= kRankingRows) return;
    if (shown.window != window) {
        shown = RowsShown{};
        shown.window = window;
    }
    if (shown.marks[row] != mark) {
        shown.marks[row] = mark;
        DrawMark(window, row, mark);
    }
    const QString text =
        QString::fromLatin1(hover_text.data(), static_cast<qsizetype>(hover_text.size()));
    for (int id : {FirstPairLabel + row, FirstValueLabel + row}) {
        QWidget* label = window->controls[id].data();
        if (label && label->toolTip() != text) label->setToolTip(text);
    }
}

}  // namespace halyard

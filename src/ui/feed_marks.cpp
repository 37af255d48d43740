// The feed marks beside the ranking rows and the hover texts of the row
// labels: the window's side of ShowRowHealth.
#include <QPainter>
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
    {
        QPainter painter(&window->client->Image());
        painter.fillRect(cell, ToQColor(kWindowColour));
        if (mark != FeedMark::None) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                ToQColor(mark == FeedMark::Stale ? kStaleMarkColour : kRefusedMarkColour));
            const double d = layout::kFeedMarkDiameter;
            painter.drawEllipse(
                QRectF(box.x + (box.width - d) / 2, box.y + (box.height - d) / 2, d, d));
        }
    }
    window->client->update(cell);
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
        QString::fromUtf8(hover_text.data(), static_cast<qsizetype>(hover_text.size()));
    for (int id : {FirstPairLabel + row, FirstValueLabel + row}) {
        QWidget* label = window->controls[id].data();
        if (label && label->toolTip() != text) label->setToolTip(text);
    }
}

}  // namespace halyard

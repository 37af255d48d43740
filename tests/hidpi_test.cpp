// The window on a screen scaled by 2: the persistent drawing is made at two
// device pixels per pixel, not stretched from the drawing at scale 1.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "shared/clock.h"
#include "support.h"
#include "ui/main_window.h"
#include "ui/window.h"

namespace {
// Set before main() makes the application, which reads it once.
const bool scaled = setenv("QT_SCALE_FACTOR", "2", 1) == 0;
}  // namespace

namespace halyard::test {
namespace {

TEST(ScaledWindow, DrawsLinesAndTextsAtTheScreensPixels) {
    ASSERT_TRUE(scaled);
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    QWidget* window = MainWindowWidget();
    ASSERT_EQ(window->devicePixelRatioF(), 2.0);
    EXPECT_EQ(window->frameGeometry().size() * 2, QSize(1260, 1070));
    EXPECT_EQ(ClientImage().size(), QSize(1262, 1072));
    SetTestClock(ClockReading{2026, 12, 22, 12, 34, 56});
    Tick();  // draws the status lines
    QWidget* client = qobject_cast<QMainWindow*>(window)->centralWidget();
    const QImage shot = client->grab().toImage();
    ASSERT_EQ(shot.size(), client->size() * 2);

    // The separator is two device pixels tall, from device x 40 to 369.
    for (int y = 610; y <= 615; ++y) {
        for (int x = 36; x <= 373; ++x) {
            const bool line = y >= 612 && y <= 613 && x >= 40 && x <= 369;
            ASSERT_EQ(shot.pixelColor(x, y) == QColor(0, 0, 0), line) << x << "," << y;
        }
    }

    // "Time: 12:34:56" drawn at scale 2 is no copy of the same line drawn at
    // scale 1 and doubled: its glyph edges fall on odd device columns too.
    const QFont& font = Window()->font;
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Time: 12:34:56");
    const QRect cell(25, 120, metrics.horizontalAdvance(text), metrics.height());
    QImage single(cell.size(), QImage::Format_RGB32);
    single.fill(QColor(204, 204, 153));
    {
        QPainter painter(&single);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, metrics.ascent()), text);
    }
    const QImage doubled = single.scaled(cell.size() * 2);
    const QImage drawn = shot.copy(QRect(cell.topLeft() * 2, cell.size() * 2));
    EXPECT_NE(drawn, doubled);
    int inked = 0;
    int odd_edges = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 1; x < drawn.width(); ++x) {
            inked += drawn.pixelColor(x, y) != QColor(204, 204, 153);
            odd_edges += x % 2 == 1 && drawn.pixel(x, y) != drawn.pixel(x - 1, y);
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_GT(odd_edges, 20);
}

}  // namespace
}  // namespace halyard::test

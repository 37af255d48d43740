// The main window as the program builds it: title, controls, menus and the
// fixed drawing, checked on the real widgets and a screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include "support.h"
#include "ui/display.h"
#include "ui/ids.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

TEST(Window, ShowsTitleAndFixedDrawingOnScreenshot) {
    // The screenshot is kept beside the test program as an artifact.
    const QString out = QDir::current().absoluteFilePath("window.png");
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    QWidget* window = MainWindowWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(),
              "Halyard IA Monitor/Simulator (Original) v14a.0 by Varkonen");
    EXPECT_EQ(window->frameGeometry().size(), QSize(630, 535));
    EXPECT_EQ(window->pos(), QPoint(0, 0));

    const QImage& image = ClientImage();
    EXPECT_EQ(image.size(), QSize(631, 536));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(204, 204, 153));
    EXPECT_EQ(image.pixelColor(20, 306), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(184, 306), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(185, 306), QColor(204, 204, 153));
    EXPECT_EQ(image.pixelColor(442, 226), QColor(0, 0, 0));  // frame's far corner
    EXPECT_EQ(image.pixelColor(200, 200), QColor(0, 0, 0));  // frame's left edge
    // The caption's opaque background covers the top edge behind its text.
    int uncovered = 0;
    for (int x = 200; x < 290; ++x) uncovered += image.pixelColor(x, 119) != QColor(0, 0, 0);
    EXPECT_GT(uncovered, 20);
    for (int x = 320; x <= 442; ++x) ASSERT_EQ(image.pixelColor(x, 119), QColor(0, 0, 0)) << x;

    const QImage shot = window->grab().toImage();
    shot.save(qEnvironmentVariable("HALYARD_SCREENSHOT", out));
}

}  // namespace
}  // namespace halyard::test

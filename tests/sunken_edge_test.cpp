// The edit boxes' sunken edge drawn with fills: the very pixels of Qt's own
// sunken panel, on a screen at any scale and in any place a widget paints.
#include <gtest/gtest.h>
#include <qdrawutil.h>

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <string>

#include "ui/sunken_edge.h"

namespace halyard::test {
namespace {

// A palette whose four edge colours and the rest all differ, so that a
// line drawn in the wrong one shows.
QPalette EdgePalette() {
    QPalette palette;
    palette.setColor(QPalette::Dark, QColor(128, 0, 0));
    palette.setColor(QPalette::Light, QColor(0, 200, 0));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 90));
    palette.setColor(QPalette::Midlight, QColor(220, 220, 0));
    palette.setColor(QPalette::Mid, QColor(0, 120, 120));
    palette.setColor(QPalette::Button, QColor(70, 70, 70));
    return palette;
}

template <typename Draw>
QImage Drawn(qreal ratio, QPoint offset, Draw draw) {
    QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.translate(offset);  // as a child widget's painter is
        draw(painter);
    }
    return image;
}

// Where two images of one size first differ, or "" when they do not.
std::string FirstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       a.pixelColor(x, y).name().toStdString() + " instead of " +
                       b.pixelColor(x, y).name().toStdString();
            }
        }
    }
    return "";
}

TEST(DrawSunkenEdge, GivesTheSunkenPanelsPixelsAtEveryScale) {
    const QRect rects[] = {
        {3, 4, 50, 20},  // an edit box
        {0, 0, 5, 5},   {2, 3, 4, 9}, {2, 3, 9, 4}, {6, 2, 3, 3},
        {1, 1, 1, 7},   {1, 1, 7, 1}, {0, 0, 0, 0},  // nothing to draw
    };
    // Beyond 2 Qt's own strokes leave out a corner pixel.
    const qreal ratios[] = {1, 1.25, 1.5, 1.75, 2};
    const QPalette palette = EdgePalette();
    for (const qreal ratio : ratios) {
        for (const QPoint offset : {QPoint(0, 0), QPoint(7, 3)}) {
            for (const QRect& rect : rects) {
                const QImage want = Drawn(ratio, offset, [&](QPainter& painter) {
                    qDrawWinPanel(&painter, rect, palette, true);
                });
                const QImage got = Drawn(ratio, offset, [&](QPainter& painter) {
                    DrawSunkenEdge(&painter, rect, palette);
                    // The painter is left as it was given.
                    EXPECT_EQ(painter.transform(),
                              QTransform::fromTranslate(offset.x(), offset.y()));
                });
                EXPECT_EQ(FirstDifference(got, want), "")
                    << "rect " << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                    << rect.height() << " at scale " << ratio << ", offset " << offset.x();
            }
        }
    }
}

}  // namespace
}  // namespace halyard::test

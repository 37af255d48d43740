/*
 * Fills two nested one-pixel rings just inside a rectangle, working in device pixels on a scaled
 * screen and handing the painter back with its transform unchanged.
 */
#include "ui/sunken_edge.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace halyard {

void DrawSunkenEdge(QPainter* painter, const QRect& rect, const QPalette& palette) {
    int x = rect.x();
    int y = rect.y();
    int w = rect.width();
    int h = rect.height();
    if (w < 2 || h < 2) return;
    // On a scaled screen the lines stay one device pixel wide, at the
    // rectangle's corners rounded to device pixels.
    const qreal ratio = painter->device()->devicePixelRatio();
    const bool scaled = !qFuzzyCompare(ratio, qreal(1));
    if (scaled) {
        painter->save();
        // Cancels the device ratio so that one unit is one device pixel; the coordinates grow by
        // the same ratio to stay in place, so at 1.5 an x of 3 becomes 5.
        painter->scale(1 / ratio, 1 / ratio);
        x = qRound(ratio * x);
        y = qRound(ratio * y);
        w = qRound(ratio * w);
        h = qRound(ratio * h);
    }
    const QColor dark = palette.dark().color();
    // Dark stops one pixel short of the top-right and bottom-left corners, which belong to Light,
    // so no pixel is filled twice.
    painter->fillRect(x, y, w - 1, 1, dark);
    painter->fillRect(x, y + 1, 1, h - 2, dark);
    const QColor light = palette.light().color();
    painter->fillRect(x, y + h - 1, w, 1, light);
    painter->fillRect(x + w - 1, y, 1, h - 1, light);
    // Tests the size after scaling: a 3 by 3 rectangle at ratio 2 is 6 by 6 here and gets the
    // inner ring.
    if (w > 4 && h > 4) {
        const QColor shadow = palette.shadow().color();
        painter->fillRect(x + 1, y + 1, w - 3, 1, shadow);
        painter->fillRect(x + 1, y + 2, 1, h - 4, shadow);
        const QColor midlight = palette.midlight().color();
        painter->fillRect(x + 1, y + h - 2, w - 2, 1, midlight);
        painter->fillRect(x + w - 2, y + 1, 1, h - 3, midlight);
    }
    if (scaled) painter->restore();
}

}  // namespace halyard

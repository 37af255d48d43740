// The classic sunken edge of the edit boxes and the Reference Day list's
// field, drawn with plain fills.
#pragma once

class QPainter;
class QPalette;
class QRect;

namespace halyard {

// Two lines of one device pixel on each side of `rect`: Dark above and to
// the left, Light below and to the right, Shadow and Midlight inside them,
// the pixels qDrawWinPanel draws for a sunken panel of 3 by 3 pixels or
// more on a screen scaled up to 2 (beyond that its strokes leave out the
// corners, which the fills draw). Eight fills instead of its four pen
// strokes, which cost a fifth of every repaint: a tick repaints the 29
// edit boxes whose text changed, edge and all.
void DrawSunkenEdge(QPainter* painter, const QRect& rect, const QPalette& palette);

}  // namespace halyard

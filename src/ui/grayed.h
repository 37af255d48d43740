// The grayed look: disabled texts in a grey that can be read, and the mark
// of a grayed checked menu item drawn as an enabled item's mark is.
#pragma once

class QMenu;
class QWidget;

namespace halyard {

// Gives the widget's disabled texts the readable grey. A window passes it
// on to its controls, not to its menus, which are windows of their own.
void UseReadableGrey(QWidget* widget);

// Draws the check mark of the menu's grayed items as the Log Timers menu
// draws its checked item's, the box and its paper the same, the tick in the
// grey of the item's text.
void DrawGrayedMarksAsEnabled(QMenu* menu);

}  // namespace halyard

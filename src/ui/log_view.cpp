// The log list's view.
#include "ui/log_view.h"

#include <QScrollBar>
#include <QSignalBlocker>

namespace halyard {

void LogView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The view scrolls when the bar's value changes: with the bar's signals
    // held, the sideways part of the scroll is undone before the view sees it.
    QScrollBar* across = horizontalScrollBar();
    const QSignalBlocker hold(across);
    const int kept = across->value();
    QTableView::scrollTo(index, hint);
    across->setValue(kept);
}

}  // namespace halyard

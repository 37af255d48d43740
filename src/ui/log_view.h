// The log list's view: a report list of Date, Time and Description.
#pragma once

#include <QTableView>

namespace halyard {

// Its three columns are wider than the list once the vertical scroll bar
// shows. A click or a key only chooses a row: the list scrolls up and down
// to it but never sideways, so the dates stay whole; the horizontal scroll
// bar still moves it.
class LogView : public QTableView {
  public:
    using QTableView::QTableView;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
};

}  // namespace halyard

// The rows of the log list: three texts each, row 0 the newest. The model
// is the log's only copy; it keeps the texts as the program gave them, byte
// for byte, and converts them only for display.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <deque>
#include <string>

#include "display/ids.h"

namespace halyard {

class LogModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The list view lays every row out again after each insertion and asks
    // each row for its index and its flags: both answered here without the
    // base class's validity checks, which call rowCount and columnCount.
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void InsertRow(int row, const std::string& first_cell);
    void SetCell(int row, int column, const std::string& text);
    const std::string* Cell(int row, int column) const;
    void Clear();

  private:
    using Row = std::array<std::string, kLogColumnCount>;
    // A deque, so that a row inserted at the top costs the same however
    // long the log has grown.
    std::deque<Row> rows_;
};

}  // namespace halyard

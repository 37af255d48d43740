// The log list's rows, kept byte for byte as the program gave them.
#include "ui/log_model.h"

#include "display/ids.h"

namespace halyard {

// A valid parent stands for a cell, and cells have no children: answering 0 there keeps the table
// flat.
int LogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kLogColumnCount;
}

QModelIndex LogModel::index(int row, int column, const QModelIndex& parent) const {
    // Bad positions give an invalid index, which flags() and data() answer with nothing.
    if (parent.isValid() || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= kLogColumnCount) {
        return {};
    }
    return createIndex(row, column);
}

Qt::ItemFlags LogModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QVariant LogModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // Cell() checks the range again, so an index kept from before Clear() yields an empty variant
    // instead of reading past the rows.
    const std::string* text = Cell(index.row(), index.column());
    // Single-byte text, one character per byte.
    return text ? QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size()))
                : QVariant();
}

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kHeaders[kLogColumnCount] = {"Date", "Time", "Description"};
    if (orientation != Qt::Horizontal || section < 0 || section >= kLogColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kHeaders[section]);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void LogModel::InsertRow(int row, const std::string& first_cell) {
    // A row equal to the count appends: with 3 rows, 0 to 3 are accepted and 4 is ignored.
    if (row < 0 || row > static_cast<int>(rows_.size())) return;
    // Must come before rows_ changes, and endInsertRows() after, so that attached views shift
    // their selection and kept indexes correctly.
    beginInsertRows(QModelIndex(), row, row);
    // The other two cells stay empty until SetCell() fills them.
    rows_.insert(rows_.begin() + row, Row{first_cell, {}, {}});
    endInsertRows();
}

void LogModel::SetCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kLogColumnCount)
        return;
    rows_[row][column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

// The pointer leads into rows_, so copy the text to keep it: Clear() or an insertion between rows
// leaves it dangling.
const std::string* LogModel::Cell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= kLogColumnCount) {
        return nullptr;
    }
    return &rows_[row][column];
}

void LogModel::Clear() {
    // A reset also works on an empty log, where a removal would need the invalid range 0 to -1.
    beginResetModel();
    rows_.clear();
    endResetModel();
}

}  // namespace halyard

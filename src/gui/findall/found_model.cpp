/*
 * Keeps the matches of a search as rows for a table view and compares them for sorting. A search
 * begins with reset, which sets the places, and append then adds rows that refer to those places
 * by index, so rows must belong to the places set last. Both the display and the text comparison
 * go through cell, while numbers, sizes and times are compared from the row's own values.
 */
#include "gui/findall/found_model.h"

#include "core/base/text_fold.h"

#include <QFileInfo>
#include <utility>

namespace ktb {

void FoundModel::reset(std::vector<SearchPlace> places) {
    beginResetModel();
    places_ = std::move(places);
    names_.clear();
    // Built in the order of places_, so a row's place indexes both lists.
    for (const SearchPlace& p : places_)
        names_ << QFileInfo(p.path).fileName();
    rows_.clear();
    records_ = 0;
    endResetModel();
}

void FoundModel::append(std::vector<FoundRow>&& rows) {
    // An empty batch must stop here: the range announced below would end before it starts.
    if (rows.empty()) return;
    const int first = matches();
    // The last row is inclusive: with 3 rows held and 2 arriving, the range is 3 to 4.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (FoundRow& r : rows) {
        // Compared with the last row held before the push, so a record split over two batches
        // counts once. Ids 7, 7, 9 in one place add 2; the same id in another place counts again.
        if (rows_.empty() || rows_.back().place != r.place || rows_.back().id != r.id) ++records_;
        rows_.push_back(std::move(r));
    }
    endInsertRows();
}

void FoundModel::set_headers(const QStringList& headers) {
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString FoundModel::cell(int row, int column) const {
    const FoundRow& r = found(row);
    switch (column) {
    case Catalogue:
        return names_.value(r.place);
    case Number:
        return r.number;
    case Files:
        return r.bas;
    case Line:
        return r.text;
    case Size:
        return r.size ? QString::number(*r.size) : QString();
    case Modified:
        // To the second, in UTC, as ktb show --long gives it.
        return r.modified ? QString::fromStdString(iso_8601(Timestamp{r.modified->seconds, 0})) : QString();
    default:
        return {};
    }
}

// A valid parent is a cell, and cells have no children in a flat table.
int FoundModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : matches();
}

int FoundModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= matches()) return {};
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    // The whole path of the catalogue, and lines too long for their column.
    if (role == Qt::ToolTipRole)
        return index.column() == Catalogue ? place(found(index.row()).place).path
                                           : cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && (index.column() == Number || index.column() == Size))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant FoundModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool FoundSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto& model = static_cast<const FoundModel&>(*sourceModel());
    const int column = left.column();
    if (column == FoundModel::Number) {
        // Integers first, in their order; a number that is none after them, by its text.
        const FoundRow &a = model.found(left.row()), &b = model.found(right.row());
        // Descending order swaps the operands, so the numbers that are no integers then come
        // first.
        if (a.num.has_value() != b.num.has_value()) return a.num.has_value();
        if (a.num) return *a.num < *b.num;
        return a.number < b.number;
    }
    if (column == FoundModel::Size || column == FoundModel::Modified) {
        // Known figures first, in their order; the unknown after them.
        const FoundRow &a = model.found(left.row()), &b = model.found(right.row());
        if (column == FoundModel::Size) {
            if (a.size.has_value() != b.size.has_value()) return a.size.has_value();
            // Two unknown sizes give false both ways, which makes them equal.
            return a.size && *a.size < *b.size;
        }
        if (a.modified.has_value() != b.modified.has_value()) return a.modified.has_value();
        return a.modified && std::pair(a.modified->seconds, a.modified->nanoseconds) <
                                 std::pair(b.modified->seconds, b.modified->nanoseconds);
    }
    const QString a = model.cell(left.row(), column), b = model.cell(right.row(), column);
    const int folded = fold_upper_ascii(a).compare(fold_upper_ascii(b));
    // Texts equal once folded are ordered by their exact characters: "DISK" comes before "disk".
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace ktb

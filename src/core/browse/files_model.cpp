/*
 * Shows the entries of one folder read as a flat table and sorts them. show() takes over a whole
 * read at once, and cell() makes each text on demand from the stored items in the current
 * language, so no text is kept that could go stale. FilesSortModel compares the items behind the
 * rows for sizes and times, and the cells' own texts for the other columns.
 */
#include "core/browse/files_model.h"

#include "core/base/native_path.h"
#include "core/base/text_fold.h"
#include "core/browse/browse_words.h"
#include "core/browse/readable.h"
#include "core/browse/three_way.h"

namespace ktb {

void FilesModel::show(int node, FolderRead read, bool sizes) {
    // The items change only between the begin and end of the reset, so that views and proxies drop
    // their indexes before the old rows go.
    beginResetModel();
    items_ = std::move(read.items);
    node_ = node;
    key_ = read.key;
    sizes_ = sizes;
    endResetModel();
}

void FilesModel::clear() {
    beginResetModel();
    items_.clear();
    node_ = -1;
    key_ = kRootFolder;
    endResetModel();
}

void FilesModel::set_language(Language lng) {
    lng_ = lng;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // With no items the last row would be -1, which gives no valid index to signal.
    if (!items_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int FilesModel::row_of_line(std::int64_t line) const {
    // Folders kept only for the way down all carry line -1, so a search for it would wrongly match
    // the first of them.
    if (line < 0) return -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].line == line) return static_cast<int>(i);
    return -1;
}

QString FilesModel::cell(int row, int column) const {
    const BrowseItem& item = items_[static_cast<std::size_t>(row)];
    switch (column) {
    case Name:
        return path_from_native(QByteArrayView(item.name));
    case Size:
        if (item.is_folder() && !sizes_) return {};
        return item.size ? readable_size(*item.size, lng_) : QString();
    case Modified:
        return item.modified ? readable_time(*item.modified) : QString();
    case Kind:
        return words(entry_kind_words(item.kind, item.file_kind), lng_);
    case Hash:
        return item.hash ? QString::fromLatin1(hash_hex(*item.hash)) : QString();
    default:
        return {};
    }
}

int FilesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children: the table stays flat.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int FilesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const BrowseItem& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::ToolTipRole:
        // Exact bytes are offered only where the cell itself shows a size.
        if (index.column() == Size && item.size && (sizes_ || !item.is_folder()))
            return exact_size(*item.size, lng_);
        if (index.column() == Name) return cell(index.row(), Name);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == Size ? Qt::AlignRight | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return words(file_headers()[static_cast<std::size_t>(section)], lng_);
}

bool FilesSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto& model = static_cast<const FilesModel&>(*sourceModel());
    const BrowseItem &a = model.item(left.row()), &b = model.item(right.row());
    int c = 0;
    switch (left.column()) {
    case FilesModel::Size:
        c = three_way(a.size, b.size);
        break;
    case FilesModel::Modified:
        // An entry without a time sorts before one that has it; two times compare by seconds, then
        // nanoseconds, so 5 s 0 ns comes before 5 s 7 ns.
        c = a.modified.has_value() != b.modified.has_value() ? (a.modified ? 1 : -1)
            : a.modified ? three_way(std::pair(a.modified->seconds, a.modified->nanoseconds),
                                     std::pair(b.modified->seconds, b.modified->nanoseconds))
                         : 0;
        break;
    // Kind sorts by its shown words, so its order can change with the language. Texts equal once
    // folded are told apart by their exact characters: "A.txt" comes before "a.txt".
    default: {
        const QString x = model.cell(left.row(), left.column()), y = model.cell(right.row(), left.column());
        c = fold_upper_ascii(x).compare(fold_upper_ascii(y));
        if (c == 0) c = x.compare(y);
    }
    }
    // Full ties fall back to the row in the source model, the order of the read, so distinct rows
    // never compare as equal.
    return c != 0 ? c < 0 : left.row() < right.row();
}

} // namespace ktb

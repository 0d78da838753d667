#pragma once
// The entries of the folder chosen: Name, Size, Modified, Kind and Hash, and a model that sorts them by any
// column.
#include "core/browse/browse_item.h"
#include "core/texts/language.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace ktb {

class FilesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Size, Modified, Kind, Hash, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // The entries of `read`, the folder of node `node` of the folders' tree; with `sizes` false a folder's
    // size is not shown.
    void show(int node, FolderRead read, bool sizes);
    void clear();
    void set_language(Language lng);

    int node() const { return node_; }
    FolderKey key() const { return key_; }
    const BrowseItem& item(int row) const { return items_[static_cast<std::size_t>(row)]; }
    // The row of the entry on contents line `line`; -1 when none of these stands on it.
    int row_of_line(std::int64_t line) const;
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<BrowseItem> items_;
    int node_ = -1;
    FolderKey key_ = kRootFolder;
    bool sizes_ = true;
    Language lng_ = Language::English;
};

// Sorts by a column: sizes and dates as numbers (unknown ones first), texts with the ASCII letters folded;
// the walk's order between equals and when no column is chosen.
class FilesSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace ktb

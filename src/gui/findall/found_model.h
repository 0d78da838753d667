#pragma once
// The matches Find all lists, as a table of six columns: the catalogue's file name, the number, Files, the
// line (or the field) that holds the text, and the size and modification time of that line's entry. Rows are
// added in batches, so the table grows without being repainted for each one; a sorting model over it sorts by
// any column and otherwise keeps the found order.
#include "core/records/find_all.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <vector>

namespace ktb {

class FoundModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Catalogue, Number, Files, Line, Size, Modified, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Empties the table for a search of `places`.
    void reset(std::vector<SearchPlace> places);
    void append(std::vector<FoundRow>&& rows);
    void set_headers(const QStringList& headers);

    const FoundRow& found(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const SearchPlace& place(int index) const { return places_[static_cast<std::size_t>(index)]; }
    // The text a cell shows.
    QString cell(int row, int column) const;
    int matches() const { return static_cast<int>(rows_.size()); }
    // The records the matches belong to: a record's matches come one after the other.
    int records() const { return records_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<SearchPlace> places_;
    QStringList names_; // each place's file name
    std::vector<FoundRow> rows_;
    int records_ = 0;
    QStringList headers_;
};

// Sorts the matches by a column: numbers, sizes and times as such, texts with the ASCII letters folded; the
// found order between equals, and when no column is chosen.
class FoundSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace ktb

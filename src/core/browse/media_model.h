#pragma once
// The media table: every record of the open catalogue, one row each, with what its scan kept, and a sorting
// and narrowing model over it.
#include "core/catalogue/catalogue.h"
#include "core/texts/language.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ktb {

struct MediaRow {
    Row row; // the record's short fields
    bool scanned = false;
    std::string label;        // the medium's, as it stores it
    std::int64_t entries = 0; // files and folders
    std::int64_t bytes = 0;   // the size of its files
    std::optional<Timestamp> scanned_at;
    bool edited = false; // its contents were changed after the scan
    // What the filter looks in: the number, both texts and the label, folded as the filter folds; made where
    // the row is read, away from the window's thread.
    QString searched;
};

// True when the two rows show the same.
bool same_row(const MediaRow& a, const MediaRow& b);

// Every record in number order with what its scan kept, read in one snapshot.
std::vector<MediaRow> read_media(Catalogue& catalogue);

class MediaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Files, FileTypes, Capacity, Available, Label, Entries, Size, Scanned, ColumnCount };
    // True for a record of the view the main window shows; the others show as out of it.
    static constexpr int InViewRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // The rows become `rows`; when they are the same records as before, in the same order, the rows stay and
    // only those whose fields changed are told of, so the selection, the scrolling and the order stay too.
    void set_rows(std::vector<MediaRow> rows);
    // The records of the view the main window shows.
    void set_in_view(const std::vector<std::int64_t>& ids);
    void set_language(Language lng);

    const MediaRow& at(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // What the filter looks in: the number, both texts and the label, folded as the filter folds.
    const QString& searched(int row) const { return at(row).searched; }
    // The row of record `id`; -1 when there is none.
    int row_of(std::int64_t id) const;
    bool in_view(int row) const;
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<MediaRow> rows_;
    std::unordered_map<std::int64_t, int> row_of_;
    std::unordered_set<std::int64_t> in_view_;
    bool all_in_view_ = true;
    Language lng_ = Language::English;
};

// Sorts the media by any column (numbers and sizes as numbers, dates as dates, texts with the ASCII letters
// folded, the number order between equals) and shows only the records whose number, Files, File types or
// label holds the text of the filter.
class MediaSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void set_filter_text(const QString& text);
    const QString& filter_text() const { return filter_; }

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString filter_;
    QString folded_;
};

} // namespace ktb

#pragma once
// The copies of a folder's files as a table, one row a file: its path below the folder, how many records hold
// it, what they were matched by, and their numbers.
#include "core/copies/folder_copies.h"
#include "core/texts/language.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace ktb {

class FolderCopiesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Path, Copies, Basis, Records, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void show(FolderCopies found, std::vector<QString> places);
    void clear();
    void set_language(Language lng);

    const FolderCopies& found() const { return found_; }
    const std::vector<QString>& places() const { return places_; }
    // The text a cell shows; with `csv`, the basis as the exports write it.
    QString cell(int row, int column, bool csv = false) const;
    int files() const { return static_cast<int>(found_.files.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    FolderCopies found_;
    std::vector<QString> places_;
    QStringList names_; // each catalogue's file name, when several were searched
    Language lng_ = Language::English;
};

} // namespace ktb

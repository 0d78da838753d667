#pragma once
// The duplicates as a table, one row a file, the files of a group one after the other: group, basis, size,
// catalogue, number, Files, path. The cells are made when shown, so millions of rows cost little.
#include "core/copies/duplicates.h"
#include "core/texts/language.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace ktb {

class DuplicatesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Group, Basis, Size, Catalogue, Number, Files, Path, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows `found`, of the catalogues `places`.
    void show(Duplicates found, std::vector<QString> places);
    void clear();
    void set_language(Language lng);

    const Duplicates& found() const { return found_; }
    const std::vector<QString>& places() const { return places_; }
    // The text a cell shows; for a row written as CSV, `csv` gives the catalogue's path and the basis as the
    // exports write it.
    QString cell(int row, int column, bool csv = false) const;
    // The record of a row.
    const CopyRecord& record(int row) const;
    int files() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct At {
        std::uint32_t group;
        std::uint32_t file;
    };
    Duplicates found_;
    std::vector<QString> places_;
    QStringList names_; // each catalogue's file name
    std::vector<At> rows_;
    Language lng_ = Language::English;
};

} // namespace ktb

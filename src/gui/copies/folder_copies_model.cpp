/*
 * Shows the files of a folder as table rows, each with the records that hold a copy of it. show()
 * takes the result and the catalogues searched within one model reset; a row is directly an index
 * into found_.files, so there is no row list to keep in step. cell() makes the texts on demand,
 * and data() passes them to the view.
 */
#include "gui/copies/folder_copies_model.h"

#include "core/texts/caption.h"

#include <QBrush>
#include <QFileInfo>
#include <QPalette>

namespace ktb {

namespace {

constexpr Words kHeaders[FolderCopiesModel::ColumnCount] = {
    {"File", "Fichier"}, {"Copies", "Copies"}, {"Same", "Identiques par"}, {"Records", "Enregistrements"}};
constexpr Words kByHash = {"hash", "empreinte"};
constexpr Words kByNameSize = {"name and size", "nom et taille"};

} // namespace

void FolderCopiesModel::show(FolderCopies found, std::vector<QString> places) {
    beginResetModel();
    found_ = std::move(found);
    places_ = std::move(places);
    names_.clear();
    // Left empty for a single catalogue, which tells cell() to write the numbers alone.
    if (places_.size() > 1)
        for (const QString& p : places_)
            names_ << QFileInfo(p).fileName();
    endResetModel();
}

void FolderCopiesModel::clear() {
    show(FolderCopies(), {});
}

void FolderCopiesModel::set_language(Language lng) {
    lng_ = lng;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Only the basis is written in the person's language; the test keeps index() from a row of -1.
    if (files() > 0) emit dataChanged(index(0, Basis), index(files() - 1, Basis));
}

QString FolderCopiesModel::cell(int row, int column, bool csv) const {
    const FolderFile& f = found_.files[static_cast<std::size_t>(row)];
    switch (column) {
    case Path:
        return QString::fromUtf8(f.path.data(), static_cast<qsizetype>(f.path.size()));
    case Copies:
        return QString::number(f.records.size());
    case Basis:
        // The one column that `csv` changes.
        if (csv) return QString::fromLatin1(basis_name(f.basis));
        return words(f.basis == ktb::Basis::Hash ? kByHash : kByNameSize, lng_);
    case Records: {
        // The numbers, each with its catalogue's name when several were searched.
        QStringList numbers;
        // With two catalogues named one and two, records 12 and 7 show as "one:12 two:7"; with a
        // single catalogue, as "12 7". A file without records gives an empty text here and 0 under
        // Copies.
        for (const std::uint32_t r : f.records) {
            const CopyRecord& c = found_.records[r];
            numbers << (names_.isEmpty() ? c.number : names_.value(c.place) + u':' + c.number);
        }
        return numbers.join(u' ');
    }
    default:
        return {};
    }
}

int FolderCopiesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : files();
}

int FolderCopiesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FolderCopiesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= files()) return {};
    // The tooltip repeats the cell's text, so that a path or a list of numbers cut by a narrow
    // column can be read whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() == Copies)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // A file held nowhere stands out.
    if (role == Qt::BackgroundRole && found_.files[static_cast<std::size_t>(index.row())].records.empty())
        return QPalette().brush(QPalette::AlternateBase);
    return {};
}

QVariant FolderCopiesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return words(kHeaders[section], lng_);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ktb

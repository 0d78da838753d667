/*
 * Flattens groups of duplicate files into table rows and makes each cell's text on demand. show()
 * takes the result of a search with the list of catalogues searched, and builds rows_, which leads
 * from a row to a group and a file in it; cell(), record() and the shading in data() go through
 * that index. A record's place counts into places_ and names_, so these are replaced together with
 * the result, within one model reset.
 */
#include "gui/copies/duplicates_model.h"

#include "core/texts/caption.h"

#include <QBrush>
#include <QFileInfo>
#include <QPalette>

namespace ktb {

namespace {

// In the order of Column, whose values headerData uses as the index.
constexpr Words kHeaders[DuplicatesModel::ColumnCount] = {
    {"Group", "Groupe"},  {"Same", "Identiques par"}, {"Size", "Taille"}, {"Catalogue", "Catalogue"},
    {"Number", "Numéro"}, {"Files", "Fichiers"},      {"Path", "Chemin"}};
constexpr Words kByHash = {"hash", "empreinte"};
constexpr Words kByNameSize = {"name and size", "nom et taille"};

QString text_of(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

void DuplicatesModel::show(Duplicates found, std::vector<QString> places) {
    beginResetModel();
    found_ = std::move(found);
    places_ = std::move(places);
    names_.clear();
    for (const QString& p : places_)
        names_ << QFileInfo(p).fileName();
    // One entry a file: groups of 2 and 3 files give five rows, and row 3 is At{1, 1}, the second
    // file of the second group.
    rows_.clear();
    for (std::uint32_t g = 0; g < found_.groups.size(); ++g)
        for (std::uint32_t f = 0; f < found_.groups[g].files.size(); ++f)
            rows_.push_back(At{g, f});
    endResetModel();
}

void DuplicatesModel::clear() {
    show(Duplicates(), {});
}

void DuplicatesModel::set_language(Language lng) {
    lng_ = lng;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // The basis is the only column whose cells depend on the language. An empty table has no last
    // row to name.
    if (!rows_.empty()) emit dataChanged(index(0, Basis), index(files() - 1, Basis));
}

// `row` must be below files(). The reference points into found_, so it ends with the next show()
// or clear().
const CopyRecord& DuplicatesModel::record(int row) const {
    const At& at = rows_[static_cast<std::size_t>(row)];
    return found_.records[found_.groups[at.group].files[at.file].record];
}

QString DuplicatesModel::cell(int row, int column, bool csv) const {
    const At& at = rows_[static_cast<std::size_t>(row)];
    const DuplicateGroup& g = found_.groups[at.group];
    const DuplicateFile& f = g.files[at.file];
    const CopyRecord& r = found_.records[f.record];
    switch (column) {
    case Group:
        return QString::number(at.group + 1);
    case Basis:
        if (csv) return QString::fromLatin1(basis_name(g.basis));
        // Inside the class Basis is the column, so the enum of the search needs its namespace.
        return words(g.basis == ktb::Basis::Hash ? kByHash : kByNameSize, lng_);
    case Size:
        return QString::number(g.size);
    case Catalogue:
        return csv ? places_[static_cast<std::size_t>(r.place)] : names_.value(r.place);
    case Number:
        return r.number;
    case Files:
        return r.bas;
    case Path:
        return text_of(f.path);
    default:
        return {};
    }
}

int DuplicatesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : files();
}

int DuplicatesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DuplicatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= files()) return {};
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    // The tooltip gives the catalogue's whole path, where the cell shows only its file name.
    if (role == Qt::ToolTipRole)
        return index.column() == Catalogue ? cell(index.row(), index.column(), true)
                                           : cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole &&
        (index.column() == Group || index.column() == Size || index.column() == Number))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // Every other group shaded, so that each stands out from the next.
    if (role == Qt::BackgroundRole && rows_[static_cast<std::size_t>(index.row())].group % 2 == 1)
        return QPalette().brush(QPalette::AlternateBase);
    return {};
}

QVariant DuplicatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return words(kHeaders[section], lng_);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ktb

/*
 * Keeps Browse's English and French words in constant arrays and gives them out by span or
 * reference, so nothing is copied and what a caller gets stays valid for the whole run. Lookup is
 * plain indexing, a header by its column's position and a kind of file by its FileKind value, so
 * the order of the rows must follow those columns and values.
 */
#include "core/browse/browse_words.h"

#include <array>

namespace ktb {

namespace {

constexpr Words kMediaHeaders[] = {{"Number", "Numéro"},
                                   {"Files", "Fichiers"},
                                   {"File types", "Types"},
                                   {"Capacity", "Capacité"},
                                   {"Available", "Disponible"},
                                   {"Label", "Nom du volume"},
                                   {"Files and folders", "Fichiers et dossiers"},
                                   {"Size of files", "Taille des fichiers"},
                                   {"Scanned", "Analysé le"}};
constexpr Words kFolderHeaders[] = {{"Folder", "Dossier"}, {"Size", "Taille"}, {"Items", "Éléments"}};
// FilesModel::headerData() checks its section against ColumnCount, not against this array's
// length: a column added there needs its row here, at the same position.
constexpr Words kFileHeaders[] = {{"Name", "Nom"},
                                  {"Size", "Taille"},
                                  {"Modified", "Modifié le"},
                                  {"Kind", "Genre"},
                                  {"Hash", "Empreinte"}};

// Indexed by the FileKind value, so value 0 gives "Pictures". A row too many does not compile, but
// a forgotten one only leaves the last entry value-initialised.
constexpr std::array<Words, kFileKinds> kKinds = {{{"Pictures", "Images"},
                                                   {"Video", "Vidéo"},
                                                   {"Sound", "Son"},
                                                   {"Documents", "Documents"},
                                                   {"Archives", "Archives"},
                                                   {"Programs", "Programmes"},
                                                   {"Other", "Autres"}}};
constexpr std::array<Words, kFileKinds> kFileOfKind = {{{"Picture", "Image"},
                                                        {"Video", "Vidéo"},
                                                        {"Sound", "Son"},
                                                        {"Document", "Document"},
                                                        {"Archive", "Archive"},
                                                        {"Program", "Programme"},
                                                        {"File", "Fichier"}}};
constexpr Words kFolder = {"Folder", "Dossier"};
constexpr Words kLink = {"Link", "Lien"};
constexpr Words kOther = {"Other", "Autre"};

} // namespace

// The extern declaration in the header gives this constant external linkage; without that include,
// a const at namespace scope would stay private to this unit.
const Words kEditedAfterScan = {"Contents edited after the scan", "Contenu modifié après l'analyse"};

std::span<const Words> media_headers() {
    return kMediaHeaders;
}

std::span<const Words> folder_headers() {
    return kFolderHeaders;
}

std::span<const Words> file_headers() {
    return kFileHeaders;
}

const Words& kind_words(FileKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

// `file_kind` counts only for a file; a value outside the enumerators ends at "Other" too.
const Words& entry_kind_words(EntryKind kind, FileKind file_kind) {
    switch (kind) {
    case EntryKind::File:
        return kFileOfKind[static_cast<std::size_t>(file_kind)];
    case EntryKind::Folder:
        return kFolder;
    case EntryKind::Link:
        return kLink;
    case EntryKind::Other:
        break;
    }
    return kOther;
}

} // namespace ktb

/*
 * Holds the Browse window's words as constant tables: captions matched to controls by name, and
 * sentences picked by language when the window needs them. Texts with %1 and the like are filled
 * in by the window.
 */
#include "gui/browse/browse_texts.h"

namespace ktb {

namespace {

// Access keys in English: F M O E W C L; in French: T S D C O P F.
constexpr Caption kCaptions[] = {
    {"lbl_filter", "&Filter:", "Fil&tre:", "&Filter:"},
    {"lbl_media", "&Media:", "&Supports:", "&Media:"},
    {"lbl_folders", "F&olders:", "&Dossiers:", "F&olders:"},
    {"lbl_files", "&Entries:", "&Contenu du dossier:", "&Entries:"},
    {"lbl_usage", "&What fills it:", "&Occupation:", "&What fills it:"},
    {"cmd_copy", "&Copy paths", "Co&pier les chemins", "&Copy paths"},
    {"cmd_close", "C&lose", "&Fermer", "C&lose"},
};

} // namespace

// The span looks at a static array, so it stays valid while the program runs and callers need not
// copy it.
std::span<const Caption> browse_captions() {
    return kCaptions;
}

const Words BrowseWords::kTitle = {"Browse", "Parcourir"};
const Words BrowseWords::kScanAgain = {"Scan this medium again to see sizes and dates",
                                       "Analyser à nouveau ce support pour voir les tailles et les dates"};
const Words BrowseWords::kEdited = {
    "Its contents were edited after the scan: only the entries still on their lines are shown.",
    "Son contenu a été modifié après l'analyse: seuls les éléments encore à leur ligne sont montrés."};
// Stands in for kEdited when the medium shown has no sizes, the tree then being built from the
// lines themselves.
const Words BrowseWords::kEditedLines = {
    "Its contents were edited after the scan: the tree is that of its lines.",
    "Son contenu a été modifié après l'analyse: l'arborescence est celle de ses lignes."};
const Words BrowseWords::kNoContents = {"This record holds no contents.",
                                        "Cet enregistrement n'a pas de contenu."};
const Words BrowseWords::kReading = {"Reading...", "Lecture en cours..."};
// In order: name, files, folders, size, time of the scan. All five are filled in one call, so both
// languages need the five marks.
const Words BrowseWords::kMediumLine = {"%1: %2 files, %3 folders, %4, scanned %5",
                                        "%1: %2 fichiers, %3 dossiers, %4, analysé le %5"};
const Words BrowseWords::kFileSystem = {"file system %1", "système de fichiers %1"};
const Words BrowseWords::kNoSizes = {"No sizes are known of this medium.",
                                     "Aucune taille n'est connue pour ce support."};
const Words BrowseWords::kEmptyFolder = {"Nothing in this folder fills any room.",
                                         "Rien dans ce dossier n'occupe de place."};

} // namespace ktb

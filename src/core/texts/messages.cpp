#include "core/texts/messages.h"

#include <cstddef>

namespace ktb {

namespace {

struct Row {
    Msg key;
    const char* name;
    const char* us;
    const char* fr;
};

constexpr const char* kVersionLine =
    "4.0-32  Kartabel, a catalogue of removable media, built with Qt 6 and SQLite";

constexpr Row kMessages[] = {
    {Msg::bye, "msg_bye", "See you soon...", "A bientôt..."},
    {Msg::print_done, "msg_print_done", "Print completed", "Impression effectuée"},
    {Msg::text_done, "msg_text_done", "Text file created", "Fichier texte créé"},
    {Msg::items, "msg_items", "Items", "Nombre"},
    {Msg::capacity, "msg_capacity", "Capacity", "Capacité"},
    {Msg::available, "msg_available", "Available", "Disponible"},
    {Msg::old_format, "msg_old_format", "Cannot treat old .KTF files", "Reprise anciens fichiers impossible"},
    {Msg::goto_caption, "msg_goto_caption", "Go to...", "Pointer..."},
    {Msg::goto_prompt, "msg_goto_prompt", "Enter number...", "Entrer nombre:"},
    {Msg::find_caption, "msg_find_caption", "Search...", "Chercher..."},
    {Msg::find_prompt, "msg_find_prompt", "Text to search:", "Entrer texte:"},
    {Msg::not_found, "msg_not_found", "Not found: ", "Non trouvé: "},
    {Msg::round_caption, "msg_round_caption", "Available leaded to 0...", "Disponible ramené à 0..."},
    {Msg::round_prompt, "msg_round_prompt", "... if less than:", "... si inférieur à:"},
    {Msg::scan_done, "msg_scan_done", "Scan complete\n\rDo not forget to save your record",
     "Analyse contenu terminée\n\rNe pas oublier d'enregistrer"},
    {Msg::ask_missing, "msg_ask_missing", "Do you wish to seek for missing numbers?",
     "Faut-il rechercher des numéros manquants?"},
    {Msg::no_missing, "msg_no_missing", "No missing numbers found", "Pas de numéro manquant trouvé"},
    {Msg::choose_number, "msg_choose_number", "Please choose a number in the list",
     "Choisir un numéro dans la liste"},
    {Msg::canceled, "msg_canceled", "Process canceled", "Procédure annulée"},
    {Msg::ask_delete, "msg_ask_delete",
     "Are you sure you want to remove this record: ", "Faut-il supprimer cet enregistrement: "},
    {Msg::deleted, "msg_deleted", "Record deleted: ", "Enregistrement supprimé: "},
    {Msg::empty_selection, "msg_empty_selection", "Empty selection, cannot modify",
     "Sélection vide, pas de modification possible"},
    {Msg::file_exists, "msg_file_exists", "Cannot overwrite existing file, please choose a new name",
     "Fichier existant non écrasé, choisir un nouveau nom"},
    {Msg::created, "msg_created",
     "Dataset created successfully with files:", "Base de données créée avec succès, avec les fichiers:"},
    {Msg::list_header, "msg_list_header",
     "  Nb  Files                          Types          Capacity       Available",
     "  N°  Fichiers                       Catégories     Capacité      Disponible"},
    {Msg::version, "msg_version", kVersionLine, kVersionLine},
    {Msg::engine_error, "msg_engine_error", "the catalogue engine failed", "le moteur du catalogue a échoué"},
    {Msg::not_catalogue, "msg_not_catalogue", "this file is not a Kartabel catalogue",
     "ce fichier n'est pas un catalogue Kartabel"},
    {Msg::no_such_file, "msg_no_such_file", "this file does not exist", "ce fichier n'existe pas"},
    {Msg::unreadable, "msg_unreadable", "this file cannot be read: permission denied",
     "lecture de ce fichier impossible: accès refusé"},
    {Msg::damaged, "msg_damaged", "this catalogue file is damaged", "ce fichier catalogue est endommagé"},
    {Msg::newer_layout, "msg_newer_layout", "this catalogue was written by a newer Kartabel",
     "ce catalogue a été écrit par une version plus récente de Kartabel"},
    {Msg::busy, "msg_busy", "the catalogue is in use by another program; try again in a moment",
     "le catalogue est utilisé par un autre programme; réessayer dans un instant"},
    {Msg::read_only, "msg_read_only", "the catalogue cannot be changed: the file is read-only",
     "le catalogue ne peut pas être modifié: le fichier est en lecture seule"},
    {Msg::disk_full, "msg_disk_full", "the disk is full", "le disque est plein"},
    {Msg::record_changed, "msg_record_changed",
     "another program changed this record since it was opened; Cancel shows the stored record",
     "un autre programme a modifié cet enregistrement depuis son ouverture; Annuler montre "
     "l'enregistrement tel qu'il est"},
    {Msg::record_deleted, "msg_record_deleted", "another program deleted this record meanwhile",
     "un autre programme a supprimé cet enregistrement entre-temps"},
    {Msg::no_number_left, "msg_no_number_left", "no record number is left above the highest one",
     "plus aucun numéro libre au-dessus du plus grand"},
    {Msg::not_integer, "msg_not_integer", "Not a valid integer value: ", "Nombre entier non valable: "},
    {Msg::too_long, "msg_too_long",
     "Text longer than its field allows: ", "Texte trop long pour son champ: "},
    {Msg::quit_unsaved, "msg_quit_unsaved", "The settings could not be saved.\n\rQuit without saving them?",
     "Les paramètres n'ont pas pu être enregistrés.\n\rQuitter sans les enregistrer?"},
    {Msg::cannot_write, "msg_cannot_write", "this file cannot be written",
     "ce fichier ne peut pas être écrit"},
    {Msg::cannot_print, "msg_cannot_print", "the printout could not be made",
     "l'impression n'a pas pu être faite"},
    {Msg::is_open_catalogue, "msg_is_open_catalogue", "it is the open catalogue",
     "c'est le catalogue ouvert"},
    {Msg::unreadable_folder, "msg_unreadable_folder", "this folder cannot be read",
     "lecture de ce dossier impossible"},
    {Msg::number_taken, "msg_number_taken",
     "Another program has just given this number to a record; nothing was added, and the list of missing "
     "numbers is made anew: ",
     "Un autre programme vient de donner ce numéro à un enregistrement; rien n'a été ajouté, et la liste des "
     "numéros manquants est refaite: "},
    {Msg::file_gone, "msg_file_gone", "the catalogue file was deleted or replaced since it was opened",
     "le fichier catalogue a été supprimé ou remplacé depuis son ouverture"},
    {Msg::permission_denied, "msg_permission_denied", "permission denied", "accès refusé"},
    {Msg::read_only_disk, "msg_read_only_disk", "the disk is read-only", "le disque est en lecture seule"},
    {Msg::file_too_large, "msg_file_too_large", "the file is too large for this disk",
     "le fichier est trop grand pour ce disque"},
};

constexpr bool rows_follow_keys() {
    if (std::size(kMessages) != static_cast<std::size_t>(kMsgCount)) return false;
    for (std::size_t i = 0; i < std::size(kMessages); ++i)
        if (static_cast<std::size_t>(kMessages[i].key) != i) return false;
    return true;
}
static_assert(rows_follow_keys(), "every key has one row, at its own place");

} // namespace

QString message(Msg key, Language lng) {
    const Row& r = kMessages[static_cast<std::size_t>(key)];
    return QString::fromUtf8(lng == Language::French ? r.fr : r.us);
}

const char* message_name(Msg key) {
    return kMessages[static_cast<std::size_t>(key)].name;
}

} // namespace ktb

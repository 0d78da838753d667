/*
 * Holds the program's messages in English and French and hands them out by key. The texts sit in
 * one constant table whose row positions are the numeric values of the keys, so a lookup is a
 * plain array index with no search and no failure path. A check run by the compiler keeps table
 * and keys in step, and the two lookup functions rely on it instead of testing anything
 * themselves. Texts leave here as they are stored: numbered markers such as %1 are still unfilled,
 * and a subject that belongs after a message is not yet appended.
 */
#include "core/texts/messages.h"

#include "core/texts/version.h"

#include <cstddef>

namespace ktb {

namespace {

// One message with its two translations. The members are plain pointers to string literals, which
// live as long as the program, so a row owns nothing and needs no clean-up. Pointers also let the
// whole table be a compile-time constant, which a QString member would prevent. The initialisers
// below are positional: a new member placed anywhere but at the end shifts the meaning of every
// row, and the three pointer members share one type, so the compiler would not notice two of them
// being swapped.
struct MessageRow {
    // Repeats what the row's position already says. The lookups never read it; it is there so that
    // the compile-time check can compare it with the index, and so that a reader can find a row by
    // its key.
    Msg key;
    // The message's name as text, the same in both languages. In each row it is "msg_" followed by
    // the key's own spelling, for example Msg::disk_full and "msg_disk_full". The compile-time
    // check compares keys only, so when a row is copied or a key renamed, this string has to be
    // changed by hand along with it.
    const char* name;
    // The English text, which also serves Language::Other, so it has to make sense to a reader
    // whose language the table does not cover. A row without it would leave both English and Other
    // with no words.
    const char* us;
    // The French text, stored as UTF-8 bytes. Its length in bytes is therefore not its length in
    // characters: "Capacité" is 8 characters but 9 bytes. Anything that pads, cuts or aligns it
    // has to work on the decoded QString, not on this pointer.
    const char* fr;
};

// KTB_VERSION_SHOWN has to be a macro that expands to a string literal: the compiler joins it to
// the literal that follows, which would not work with a variable or a number. The joined line
// starts with the version, then two blanks, then the description. It is a named constant because
// the version row puts the same pointer in both language columns, so French readers get this
// English line too; translating it means giving that row a second text.
constexpr const char* kVersionLine =
    KTB_VERSION_SHOWN "  Kartabel, a catalogue of removable media, built with Qt 6 and SQLite";

// The order of the rows is the order of the keys in Msg, not a matter of taste: a row's index is
// its key's value. Neighbouring literals join with nothing between them, so a text split over
// lines needs its blank inside the quotes. A comma lost between the two languages would glue
// French onto English and leave fr null, and still compile. Message box texts spell out "\n\r",
// since kLineBreak is a QString and cannot be joined to a literal; terminal texts use "\n" alone.
// Markers %1, %2 must carry the same numbers in both languages, though their order in the sentence
// may differ.
constexpr MessageRow kMessages[] = {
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
    {Msg::version_notice, "msg_version_notice",
     "License GPL-3.0-or-later: GNU GPL version 3 or later.\n"
     "This is free software: you are free to change and redistribute it.\n"
     "There is NO WARRANTY, to the extent permitted by law.",
     "Licence GPL-3.0-or-later : GNU GPL version 3 ou ultérieure.\n"
     "Ceci est un logiciel libre : vous êtes libre de le modifier et de le redistribuer.\n"
     "Il n'y a AUCUNE GARANTIE, dans les limites permises par la loi."},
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
    {Msg::not_medium_file, "msg_not_medium_file", "not a disk image or archive that Kartabel reads",
     "ni une image disque ni une archive que Kartabel lit"},
    {Msg::unreadable_medium, "msg_unreadable_medium", "this disk image or archive cannot be read",
     "lecture de cette image disque ou archive impossible"},
    {Msg::cut_short_image, "msg_cut_short_image",
     "this disk image is cut short: the file ends before its file system does",
     "cette image disque est tronquée: le fichier s'arrête avant la fin de son système de fichiers"},
    {Msg::reader_unavailable, "msg_reader_unavailable",
     "the program that reads disk images and archives cannot be started",
     "lancement du programme qui lit les images disque et archives impossible"},
    {Msg::reader_crashed, "msg_reader_crashed",
     "the program that reads disk images and archives crashed on this file",
     "le programme qui lit les images disque et archives s'est arrêté brutalement sur ce fichier"},
    {Msg::reader_ended_early, "msg_reader_ended_early",
     "the program that reads disk images and archives ended before it had read this file",
     "le programme qui lit les images disque et archives s'est arrêté avant d'avoir lu ce fichier"},
    {Msg::reader_garbled, "msg_reader_garbled",
     "the program that reads disk images and archives gave an answer that makes no sense for this file",
     "le programme qui lit les images disque et archives a donné une réponse incohérente pour ce fichier"},
    {Msg::reader_silent, "msg_reader_silent",
     "the program that reads disk images and archives gave no sign of life for too long on this file and was "
     "ended",
     "le programme qui lit les images disque et archives n'a plus donné signe de vie sur ce fichier et a été "
     "arrêté"},
    {Msg::partition_unknown, "msg_partition_unknown",
     "this partition of the disk image holds no file system that Kartabel reads, and was not read",
     "cette partition de l'image disque ne contient aucun système de fichiers que Kartabel lit, et n'a pas "
     "été lue"},
    {Msg::partition_blank, "msg_partition_blank",
     "this partition of the disk image was never formatted (it holds only zeros), and was not read",
     "cette partition de l'image disque n'a jamais été formatée (elle ne contient que des zéros), et n'a pas "
     "été lue"},
    {Msg::partition_overflow, "msg_partition_overflow",
     "this disk image is damaged: the file system of this partition claims more room than the partition has",
     "cette image disque est endommagée: le système de fichiers de cette partition dépasse la partition"},
    {Msg::cli_usage, "msg_cli_usage",
     "Usage: ktb COMMAND CATALOGUE [ARGUMENT...] [OPTION...]\n"
     "Reads and fills a Kartabel catalogue from a terminal or a script.\n"
     "\n"
     "Commands:\n"
     "  new CATALOGUE               create an empty catalogue\n"
     "  find CATALOGUE... TEXT      the fields and contents lines that hold TEXT\n"
     "  find --every TEXT           the same in every catalogue of the settings\n"
     "  show CATALOGUE NUM          one record: its fields, then its contents\n"
     "  scan CATALOGUE NUM PATH     fill a record from a folder\n"
     "  scan CATALOGUE --new PATH...\n"
     "                              add a record for each folder\n"
     "  list CATALOGUE              the general or detailed listing\n"
     "  verify CATALOGUE FOLDER     which files of FOLDER are saved, and where\n"
     "  export CATALOGUE --format csv|json\n"
     "                              every record, for other programs\n"
     "  check CATALOGUE             check the catalogue file and its search index\n"
     "  duplicates CATALOGUE...     the files held by two records or more\n"
     "  copies CATALOGUE... FOLDER  the records that hold each file of FOLDER\n"
     "\n"
     "ktb COMMAND --help tells the options of a command; ktb --version the version.\n"
     "Exit status: 0 done, 1 nothing found (find, duplicates), a file not saved\n"
     "(verify) or without a copy (copies), or a fault found (check), 2 an error.\n",
     "Usage: ktb COMMANDE CATALOGUE [ARGUMENT...] [OPTION...]\n"
     "Lit et remplit un catalogue Kartabel depuis un terminal ou un script.\n"
     "\n"
     "Commandes:\n"
     "  new CATALOGUE               créer un catalogue vide\n"
     "  find CATALOGUE... TEXTE     les champs et lignes qui contiennent TEXTE\n"
     "  find --every TEXTE          de même dans chaque catalogue des paramètres\n"
     "  show CATALOGUE NUM          un enregistrement: ses champs, puis son contenu\n"
     "  scan CATALOGUE NUM CHEMIN   remplir un enregistrement depuis un dossier\n"
     "  scan CATALOGUE --new CHEMIN...\n"
     "                              ajouter un enregistrement pour chaque dossier\n"
     "  list CATALOGUE              la liste générale ou détaillée\n"
     "  verify CATALOGUE DOSSIER    les fichiers de DOSSIER sauvegardés, et où\n"
     "  export CATALOGUE --format csv|json\n"
     "                              tous les enregistrements, pour d'autres outils\n"
     "  check CATALOGUE             vérifier le fichier catalogue et son index\n"
     "  duplicates CATALOGUE...     les fichiers que deux enregistrements ou plus ont\n"
     "  copies CATALOGUE... DOSSIER les enregistrements qui ont chaque fichier du\n"
     "                              DOSSIER\n"
     "\n"
     "ktb COMMANDE --help donne les options d'une commande; ktb --version la version.\n"
     "Code de sortie: 0 fait, 1 rien trouvé (find, duplicates), un fichier non\n"
     "sauvegardé (verify) ou sans copie (copies), ou un défaut trouvé (check), 2 une\n"
     "erreur.\n"},
    {Msg::cli_help_new, "msg_cli_help_new",
     "Usage: ktb new CATALOGUE\n"
     "Creates an empty catalogue; .db is added to a name that does not end in it. An\n"
     "existing file is never overwritten. Prints the name of the file created.\n",
     "Usage: ktb new CATALOGUE\n"
     "Crée un catalogue vide; .db est ajouté à un nom qui ne se termine pas ainsi. Un\n"
     "fichier existant n'est jamais écrasé. Affiche le nom du fichier créé.\n"},
    {Msg::cli_help_find, "msg_cli_help_find",
     "Usage: ktb find CATALOGUE... TEXT [--count] [--selection]\n"
     "       ktb find --every TEXT [--settings FILE] [--count] [--selection]\n"
     "Searches TEXT as Find does (only the letters a to z are compared without regard\n"
     "to case) in the files, the file types and each contents line of every record,\n"
     "in number order. Prints each field or line that holds it: the record's number,\n"
     "a TAB, the text. With more than one catalogue, each line starts with the\n"
     "catalogue's path and a TAB, and a catalogue that cannot be searched (missing,\n"
     "damaged, in use) is named on the standard error while the others are searched.\n"
     "\n"
     "  --count           print only how many records hold TEXT\n"
     "  --selection       search the selected records only\n"
     "  --every           search every catalogue the settings list, as Find all's\n"
     "                    Every catalogue does\n"
     "  --settings FILE   with --every, the settings file (without it: ktb.cfg, as\n"
     "                    the window keeps it)\n"
     "\n"
     "Exit status: 0 when a record holds TEXT, 1 when none does, 2 when a catalogue\n"
     "could not be searched or on another error.\n",
     "Usage: ktb find CATALOGUE... TEXTE [--count] [--selection]\n"
     "       ktb find --every TEXTE [--settings FICHIER] [--count] [--selection]\n"
     "Cherche TEXTE comme Chercher (seules les lettres a à z sont comparées sans\n"
     "tenir compte de la casse) dans les fichiers, les catégories et chaque ligne de\n"
     "contenu de tous les enregistrements, dans l'ordre des numéros. Affiche chaque\n"
     "champ ou ligne qui le contient: le numéro de l'enregistrement, une tabulation,\n"
     "le texte. Avec plus d'un catalogue, chaque ligne commence par le chemin du\n"
     "catalogue et une tabulation, et un catalogue qui ne peut pas être parcouru\n"
     "(absent, endommagé, occupé) est nommé sur la sortie d'erreur pendant que les\n"
     "autres sont parcourus.\n"
     "\n"
     "  --count              afficher seulement le nombre d'enregistrements qui\n"
     "                       contiennent TEXTE\n"
     "  --selection          chercher dans les enregistrements sélectionnés seulement\n"
     "  --every              chercher dans chaque catalogue des paramètres, comme\n"
     "                       Rechercher tout dans Tous les catalogues\n"
     "  --settings FICHIER   avec --every, le fichier de paramètres (sans elle:\n"
     "                       ktb.cfg, tel que la fenêtre le tient)\n"
     "\n"
     "Code de sortie: 0 quand un enregistrement contient TEXTE, 1 sinon, 2 quand un\n"
     "catalogue n'a pas pu être parcouru ou en cas d'autre erreur.\n"},
    {Msg::cli_help_show, "msg_cli_help_show",
     "Usage: ktb show CATALOGUE NUM [--long [--hash]]\n"
     "Prints the record numbered NUM: each field's name, a TAB and its value, then,\n"
     "after an empty line, its contents lines. Several records with that number are\n"
     "shown one after the other.\n"
     "\n"
     "  --long   in place of the contents lines, what the last scan saw: the medium\n"
     "           (source, kind, file system, label, UUID, scan time, totals), then\n"
     "           each entry as ls -l shows a file: its kind, size, modification time\n"
     "           (UTC) and path on the medium\n"
     "  --hash   with --long, each file's content hash too\n"
     "\n"
     "Exit status: 0 when shown, 1 when --long finds a record that keeps no entries,\n"
     "2 on an error.\n",
     "Usage: ktb show CATALOGUE NUM [--long [--hash]]\n"
     "Affiche l'enregistrement numéro NUM: le nom de chaque champ, une tabulation et\n"
     "sa valeur, puis, après une ligne vide, ses lignes de contenu. Plusieurs\n"
     "enregistrements de ce numéro sont affichés l'un après l'autre.\n"
     "\n"
     "  --long   à la place des lignes de contenu, ce que la dernière analyse a vu:\n"
     "           le support (source, genre, système de fichiers, nom de volume, UUID,\n"
     "           date d'analyse, totaux), puis chaque entrée comme ls -l montre un\n"
     "           fichier: son genre, sa taille, sa date de modification (UTC) et son\n"
     "           chemin sur le support\n"
     "  --hash   avec --long, l'empreinte du contenu de chaque fichier aussi\n"
     "\n"
     "Code de sortie: 0 une fois affiché, 1 quand --long trouve un enregistrement\n"
     "qui ne garde aucune entrée, 2 en cas d'erreur.\n"},
    {Msg::cli_help_scan, "msg_cli_help_scan",
     "Usage: ktb scan CATALOGUE NUM PATH [OPTION...]\n"
     "       ktb scan CATALOGUE --new PATH... [OPTION...]\n"
     "Walks the folder PATH as the scan dialog does and stores its contents lines,\n"
     "capacity and available space into the record numbered NUM. PATH may also be a\n"
     "disk image or an archive, read without mounting or extracting it. With --new,\n"
     "adds a record for each PATH under the next number, its files field set to the\n"
     "medium's label, or without one to the folder's or the file's name. Each\n"
     "record is stored whole or not at all; a record another program changed\n"
     "meanwhile is left as it is. Beside the lines, each file's size, modification\n"
     "time and kind are kept; the entries whose figures could not be read are\n"
     "counted on standard error. Prints the number and the path of each record\n"
     "stored. Ctrl+C stops the scan; the record being scanned is not stored.\n"
     "\n"
     "  --hash                  read every file for its content hash (XXH3-128)\n"
     "  --unit 1|1024|1048576   the unit of capacity and available space\n"
     "  --threshold N           available space below N units is stored as 0\n"
     "  --settings FILE         the settings file that gives the catalogue's unit and\n"
     "                          threshold (without these options: ktb.cfg, as the\n"
     "                          window keeps it)\n"
     "  --diff                  print what changed since the record's last scan, a\n"
     "                          line each: +, - or ~, a blank, the path on the medium;\n"
     "                          the counts, and the files possibly damaged (their\n"
     "                          content changed, their size and date did not), go to\n"
     "                          the standard error\n"
     "  --dry-run               walk and compare, store nothing\n"
     "  --force                 with --new, add a record for a medium that a record\n"
     "                          holds already (by its UUID or serial); without it,\n"
     "                          that record is named and nothing is stored (status 2)\n",
     "Usage: ktb scan CATALOGUE NUM CHEMIN [OPTION...]\n"
     "       ktb scan CATALOGUE --new CHEMIN... [OPTION...]\n"
     "Parcourt le dossier CHEMIN comme la fenêtre d'analyse et enregistre ses lignes\n"
     "de contenu, sa capacité et son espace disponible dans l'enregistrement numéro\n"
     "NUM. CHEMIN peut aussi être une image disque ou une archive, lue sans la monter\n"
     "ni l'extraire. Avec --new, ajoute un enregistrement pour chaque CHEMIN sous le\n"
     "numéro suivant, son champ fichiers au nom de volume du support, ou sans nom au\n"
     "nom du dossier ou du fichier. Chaque enregistrement est enregistré en entier\n"
     "ou pas du tout; un enregistrement qu'un autre programme a modifié entre-temps\n"
     "reste tel quel. A côté des lignes, la taille, la date de modification et le\n"
     "genre de chaque fichier sont gardés; les entrées dont une valeur n'a pas pu\n"
     "être lue sont comptées sur la sortie d'erreur. Affiche le numéro et le chemin\n"
     "de chaque enregistrement. Ctrl+C arrête l'analyse; l'enregistrement en cours\n"
     "n'est pas enregistré.\n"
     "\n"
     "  --hash                  lire chaque fichier pour son empreinte (XXH3-128)\n"
     "  --unit 1|1024|1048576   l'unité de la capacité et de l'espace disponible\n"
     "  --threshold N           un espace disponible inférieur à N unités est\n"
     "                          enregistré à 0\n"
     "  --settings FICHIER      le fichier de paramètres qui donne l'unité et le\n"
     "                          seuil du catalogue (sans ces options: ktb.cfg, tel\n"
     "                          que la fenêtre le tient)\n"
     "  --diff                  afficher ce qui a changé depuis la dernière analyse de\n"
     "                          l'enregistrement, une ligne par entrée: +, - ou ~, un\n"
     "                          blanc, le chemin sur le support; les nombres, et les\n"
     "                          fichiers peut-être endommagés (leur contenu a changé,\n"
     "                          pas leur taille ni leur date), vont sur la sortie\n"
     "                          d'erreur\n"
     "  --dry-run               parcourir et comparer, ne rien enregistrer\n"
     "  --force                 avec --new, ajouter un enregistrement pour un support\n"
     "                          qu'un enregistrement a déjà (par son UUID ou numéro de\n"
     "                          série); sans lui, cet enregistrement est nommé et rien\n"
     "                          n'est enregistré (code 2)\n"},
    {Msg::cli_help_list, "msg_cli_help_list",
     "Usage: ktb list CATALOGUE [--detailed] [--selection] [--crlf]\n"
     "Prints the general listing, the same text as the listing's text file.\n"
     "\n"
     "  --detailed    the detailed listing: each record followed by its contents\n"
     "                lines\n"
     "  --selection   the selected records only\n"
     "  --crlf        end the lines with CR LF, as in the text file\n",
     "Usage: ktb list CATALOGUE [--detailed] [--selection] [--crlf]\n"
     "Affiche la liste générale, le même texte que le fichier texte de la liste.\n"
     "\n"
     "  --detailed    la liste détaillée: chaque enregistrement suivi de ses lignes\n"
     "                de contenu\n"
     "  --selection   les enregistrements sélectionnés seulement\n"
     "  --crlf        terminer les lignes par CR LF, comme dans le fichier texte\n"},
    {Msg::cli_help_verify, "msg_cli_help_verify",
     "Usage: ktb verify CATALOGUE FOLDER [--found | --not-found] [--selection]\n"
     "Tells which files of FOLDER the records' contents name, as Verify directory\n"
     "does: the list of the files found with the number of each record that holds\n"
     "them, then the list of the files not found.\n"
     "\n"
     "  --found       print only the files found\n"
     "  --not-found   print only the files not found\n"
     "  --selection   look in the selected records only\n"
     "\n"
     "Exit status: 0 when every file is found, 1 when one is not, 2 on an error.\n",
     "Usage: ktb verify CATALOGUE DOSSIER [--found | --not-found] [--selection]\n"
     "Indique quels fichiers de DOSSIER le contenu des enregistrements nomme, comme\n"
     "Vérifier un répertoire: la liste des fichiers trouvés avec le numéro de chaque\n"
     "enregistrement qui les contient, puis la liste des fichiers non trouvés.\n"
     "\n"
     "  --found       afficher seulement les fichiers trouvés\n"
     "  --not-found   afficher seulement les fichiers non trouvés\n"
     "  --selection   chercher dans les enregistrements sélectionnés seulement\n"
     "\n"
     "Code de sortie: 0 quand chaque fichier est trouvé, 1 sinon, 2 en cas d'erreur.\n"},
    {Msg::cli_help_export, "msg_cli_help_export",
     "Usage: ktb export CATALOGUE --format csv|json [--entries]\n"
     "Prints every record in number order with its seven fields.\n"
     "\n"
     "  --format csv    CSV (RFC 4180): a header row, then one row a record; the\n"
     "                  contents lines are joined by line feeds in one quoted field\n"
     "  --format json   one JSON object a line; the contents as an array of lines,\n"
     "                  the medium and the entries its last scan saw\n"
     "  --entries       with csv, one row for each entry of each record in place:\n"
     "                  NUM, path, kind, size, modified, hash, path_bytes\n",
     "Usage: ktb export CATALOGUE --format csv|json [--entries]\n"
     "Affiche tous les enregistrements dans l'ordre des numéros avec leurs sept\n"
     "champs.\n"
     "\n"
     "  --format csv    CSV (RFC 4180): une ligne d'en-tête, puis une ligne par\n"
     "                  enregistrement; les lignes de contenu sont jointes par des\n"
     "                  sauts de ligne dans un champ entre guillemets\n"
     "  --format json   un objet JSON par ligne; le contenu en tableau de lignes, le\n"
     "                  support et les entrées que sa dernière analyse a vus\n"
     "  --entries       avec csv, une ligne pour chaque entrée de chaque\n"
     "                  enregistrement à la place: NUM, path, kind, size, modified,\n"
     "                  hash, path_bytes\n"},
    {Msg::cli_help_check, "msg_cli_help_check",
     "Usage: ktb check CATALOGUE [--repair]\n"
     "Makes the checks that opening a catalogue makes, and the engine's check of the\n"
     "whole file, holds the search index against the contents, and says what is\n"
     "wrong.\n"
     "\n"
     "  --repair   make the search index anew when it is missing or does not match\n"
     "             the contents, in one change of the file\n"
     "\n"
     "Exit status: 0 when the catalogue is sound (or its index was made anew), 1 when\n"
     "something is wrong with it, 2 when it cannot be checked.\n",
     "Usage: ktb check CATALOGUE [--repair]\n"
     "Fait les vérifications de l'ouverture d'un catalogue, et la vérification du\n"
     "fichier entier par le moteur, compare l'index de recherche au contenu, et dit\n"
     "ce qui ne va pas.\n"
     "\n"
     "  --repair   refaire l'index de recherche quand il manque ou ne correspond pas\n"
     "             au contenu, en une seule modification du fichier\n"
     "\n"
     "Code de sortie: 0 quand le catalogue est sain (ou son index refait), 1 quand\n"
     "quelque chose ne va pas, 2 quand il ne peut pas être vérifié.\n"},
    {Msg::cli_try_help, "msg_cli_try_help", "Try '%1 --help' for more information.",
     "Essayer '%1 --help' pour plus d'informations."},
    {Msg::cli_no_command, "msg_cli_no_command", "a command is missing", "il manque une commande"},
    {Msg::cli_unknown_command, "msg_cli_unknown_command", "unknown command: ", "commande inconnue: "},
    {Msg::cli_unknown_option, "msg_cli_unknown_option", "unknown option: ", "option inconnue: "},
    {Msg::cli_missing_operand, "msg_cli_missing_operand", "missing argument: ", "argument manquant: "},
    {Msg::cli_extra_operand, "msg_cli_extra_operand", "unexpected argument: ", "argument en trop: "},
    {Msg::cli_missing_option, "msg_cli_missing_option", "missing option: ", "option manquante: "},
    {Msg::cli_needs_value, "msg_cli_needs_value",
     "this option needs a value: ", "cette option demande une valeur: "},
    {Msg::cli_bad_value, "msg_cli_bad_value", "not a valid value: ", "valeur non valable: "},
    {Msg::cli_no_such_record, "msg_cli_no_such_record", "no record carries this number",
     "aucun enregistrement ne porte ce numéro"},
    {Msg::cli_several_records, "msg_cli_several_records", "several records carry this number",
     "plusieurs enregistrements portent ce numéro"},
    {Msg::cli_changed_during_scan, "msg_cli_changed_during_scan",
     "another program changed this record during the scan; nothing was stored",
     "un autre programme a modifié cet enregistrement pendant l'analyse; rien n'a été enregistré"},
    {Msg::cli_sound, "msg_cli_sound", "the catalogue is sound", "le catalogue est sain"},
    {Msg::cli_standard_output, "msg_cli_standard_output", "standard output", "sortie standard"},
    {Msg::no_match, "msg_no_match", "No record meets these criteria; the selection stays as it was",
     "Aucun enregistrement ne répond à ces critères; la sélection reste telle qu'elle était"},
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
    {Msg::no_such_folder, "msg_no_such_folder", "the folder of this file does not exist",
     "le dossier de ce fichier n'existe pas"},
    {Msg::not_a_folder, "msg_not_a_folder", "the folder of this file is not a folder",
     "le dossier de ce fichier n'est pas un dossier"},
    {Msg::folder_not_writable, "msg_folder_not_writable", "the folder of this file cannot be written",
     "le dossier de ce fichier ne peut pas être écrit"},
    {Msg::cli_empty_operand, "msg_cli_empty_operand", "empty argument: ", "argument vide: "},
    {Msg::cli_no_entries, "msg_cli_no_entries",
     "this record keeps no entries; scan it again to keep them (ktb scan CATALOGUE NUM PATH)",
     "cet enregistrement ne garde aucune entrée; l'analyser à nouveau pour les garder (ktb scan CATALOGUE "
     "NUM CHEMIN)"},
    {Msg::cli_without_entries, "msg_cli_without_entries",
     "these records keep no entries, and have no rows; scan them again to keep them: ",
     "ces enregistrements ne gardent aucune entrée, et n'ont aucune ligne; les analyser à nouveau pour les "
     "garder: "},
    {Msg::figures_missing, "msg_figures_missing",
     "Some figures could not be read: %1 entries without a size, %2 files without a hash; the first: %3",
     "Certaines valeurs n'ont pas pu être lues: %1 entrées sans taille, %2 fichiers sans empreinte; les "
     "premiers: %3"},
    {Msg::scan_stored, "msg_scan_stored",
     "Scan complete\n\rRecord added: ", "Analyse contenu terminée\n\rEnregistrement ajouté: "},
    {Msg::index_missing, "msg_index_missing",
     "the search index is missing or incomplete, so searches read every record; ktb check --repair "
     "rebuilds it",
     "l'index de recherche manque ou est incomplet, les recherches lisent donc chaque enregistrement; ktb "
     "check --repair le reconstruit"},
    {Msg::index_out_of_step, "msg_index_out_of_step",
     "the search index does not match the contents; ktb check --repair rebuilds it",
     "l'index de recherche ne correspond pas au contenu; ktb check --repair le reconstruit"},
    {Msg::index_rebuilt, "msg_index_rebuilt", "the search index was rebuilt",
     "l'index de recherche a été reconstruit"},
    {Msg::index_building, "msg_index_building", "Building the search index: %1%",
     "Construction de l'index de recherche: %1 %"},
    {Msg::no_fts5, "msg_no_fts5",
     "the SQLite library this program uses lacks FTS5, which the catalogue's search index needs; the "
     "contents "
     "cannot be written",
     "la bibliothèque SQLite de ce programme n'a pas FTS5, dont l'index de recherche du catalogue a besoin; "
     "le "
     "contenu ne peut pas être écrit"},
    {Msg::copies_unread_file, "msg_copies_unread_file",
     "this file cannot be read; it is compared by its name and size alone",
     "lecture de ce fichier impossible; il est comparé par son nom et sa taille seulement"},
    {Msg::copies_not_compared, "msg_copies_not_compared",
     "these records keep no entries and were not compared; scan them again to keep them: ",
     "ces enregistrements ne gardent aucune entrée et n'ont pas été comparés; les analyser à nouveau pour "
     "les "
     "garder: "},
    {Msg::copies_group_head, "msg_copies_group_head", "%1: %2 copies of %3 bytes (%4), %5 bytes beyond one",
     "%1: %2 copies de %3 octets (%4), %5 octets au-delà d'une"},
    {Msg::copies_same_hash, "msg_copies_same_hash", "same hash", "même empreinte"},
    {Msg::copies_same_name_size, "msg_copies_same_name_size", "same name and size", "mêmes nom et taille"},
    {Msg::cli_help_duplicates, "msg_cli_help_duplicates",
     "Usage: ktb duplicates CATALOGUE... [--every] [--min-size N] [--format csv]\n"
     "Finds the files held by two records or more of the catalogues, from what their\n"
     "scans saw: the same content hash where both files have one, else the same name\n"
     "(the letters a to z compared without regard to case) and size; a file without a\n"
     "hash joins the files of its name and size. Prints one group a paragraph, the\n"
     "most room beyond one copy first: its number, its copies, their size and what\n"
     "they were matched by, then each copy's catalogue, record number, files field\n"
     "and path on the medium, separated by TABs.\n"
     "\n"
     "  --every          the catalogues the settings list too\n"
     "  --settings FILE  the settings file that lists them (without it: ktb.cfg, as\n"
     "                   the window keeps it)\n"
     "  --min-size N     leave out the files of fewer than N bytes (1 unless told:\n"
     "                   empty files all match and take no room)\n"
     "  --format csv     one row a file under the header group,basis,size,catalogue,\n"
     "                   NUM,path (basis: hash or name+size)\n"
     "\n"
     "Records that keep no entries cannot be compared, and are named. A catalogue\n"
     "that cannot be read is named and the others are searched.\n"
     "Exit status: 0 when duplicates are found, 1 when there are none, 2 on an error\n"
     "(a catalogue not read among them).\n",
     "Usage: ktb duplicates CATALOGUE... [--every] [--min-size N] [--format csv]\n"
     "Trouve les fichiers que deux enregistrements ou plus des catalogues ont, d'après\n"
     "ce que leurs analyses ont vu: la même empreinte du contenu quand les deux\n"
     "fichiers en ont une, sinon les mêmes nom (les lettres a à z comparées sans tenir\n"
     "compte de la casse) et taille; un fichier sans empreinte rejoint les fichiers de\n"
     "ses nom et taille. Affiche un groupe par paragraphe, le plus de place au-delà\n"
     "d'une copie d'abord: son numéro, ses copies, leur taille et ce qui les a fait\n"
     "correspondre, puis le catalogue, le numéro d'enregistrement, le champ fichiers\n"
     "et le chemin sur le support de chaque copie, séparés par des tabulations.\n"
     "\n"
     "  --every          les catalogues des paramètres aussi\n"
     "  --settings FICHIER\n"
     "                   le fichier de paramètres qui les donne (sans lui: ktb.cfg,\n"
     "                   tel que la fenêtre le tient)\n"
     "  --min-size N     laisser de côté les fichiers de moins de N octets (1 sauf\n"
     "                   indication: les fichiers vides correspondent tous et ne\n"
     "                   prennent pas de place)\n"
     "  --format csv     une ligne par fichier sous l'en-tête group,basis,size,\n"
     "                   catalogue,NUM,path (basis: hash ou name+size)\n"
     "\n"
     "Les enregistrements qui ne gardent aucune entrée ne peuvent être comparés, et\n"
     "sont nommés. Un catalogue illisible est nommé et les autres sont parcourus.\n"
     "Code de sortie: 0 quand des doublons sont trouvés, 1 quand il n'y en a pas, 2 en\n"
     "cas d'erreur (un catalogue non lu parmi eux).\n"},
    {Msg::cli_help_copies, "msg_cli_help_copies",
     "Usage: ktb copies CATALOGUE... FOLDER [--every] [--recursive] [--format csv]\n"
     "For each file of FOLDER, the records of the catalogues that hold it: a file of\n"
     "the same content hash where the record's file has one (FOLDER's file is then\n"
     "read and hashed), else of the same name and size. Prints one line a file, those\n"
     "held by the fewest records first: its path below FOLDER, how many records hold\n"
     "it, what they were matched by (hash or name+size) and their numbers (CATALOGUE:\n"
     "NUM when several catalogues are searched), separated by TABs.\n"
     "\n"
     "  --every          the catalogues the settings list too\n"
     "  --settings FILE  the settings file that lists them (without it: ktb.cfg, as\n"
     "                   the window keeps it)\n"
     "  --recursive      the files of FOLDER's folders too, on its own file system\n"
     "  --format csv     one row a file under the header path,copies,basis,records\n"
     "\n"
     "Records that keep no entries cannot be compared, and are named. A catalogue, a\n"
     "folder or a file that cannot be read is named, and the rest is compared.\n"
     "Exit status: 0 when every file has a copy, 1 when one has none, 2 on an error (a\n"
     "catalogue, a folder or a file not read among them).\n",
     "Usage: ktb copies CATALOGUE... DOSSIER [--every] [--recursive] [--format csv]\n"
     "Pour chaque fichier du DOSSIER, les enregistrements des catalogues qui l'ont: un\n"
     "fichier de la même empreinte du contenu quand celui de l'enregistrement en a une\n"
     "(le fichier du DOSSIER est alors lu et son empreinte prise), sinon des mêmes nom\n"
     "et taille. Affiche une ligne par fichier, ceux que le moins d'enregistrements ont\n"
     "d'abord: son chemin sous le DOSSIER, combien d'enregistrements l'ont, ce qui les\n"
     "a fait correspondre (hash ou name+size) et leurs numéros (CATALOGUE:NUM quand\n"
     "plusieurs catalogues sont parcourus), séparés par des tabulations.\n"
     "\n"
     "  --every          les catalogues des paramètres aussi\n"
     "  --settings FICHIER\n"
     "                   le fichier de paramètres qui les donne (sans lui: ktb.cfg,\n"
     "                   tel que la fenêtre le tient)\n"
     "  --recursive      les fichiers des dossiers du DOSSIER aussi, sur son propre\n"
     "                   système de fichiers\n"
     "  --format csv     une ligne par fichier sous l'en-tête path,copies,basis,records\n"
     "\n"
     "Les enregistrements qui ne gardent aucune entrée ne peuvent être comparés, et\n"
     "sont nommés. Un catalogue, un dossier ou un fichier illisible est nommé, et le\n"
     "reste est comparé.\n"
     "Code de sortie: 0 quand chaque fichier a une copie, 1 quand l'un n'en a pas, 2\n"
     "en cas d'erreur (un catalogue, un dossier ou un fichier non lu parmi eux).\n"},
    {Msg::medium_known, "msg_medium_known", "This medium is record %1, scanned %2",
     "Ce support est l'enregistrement %1, analysé le %2"},
    {Msg::medium_known_undated, "msg_medium_known_undated", "This medium is record %1",
     "Ce support est l'enregistrement %1"},
    {Msg::changes_counts, "msg_changes_counts", "Since the last scan: %1 added, %2 removed, %3 changed",
     "Depuis la dernière analyse: %1 ajoutés, %2 supprimés, %3 modifiés"},
    {Msg::changes_damaged, "msg_changes_damaged",
     "possibly damaged: its content changed while its size and date did not",
     "peut-être endommagé: son contenu a changé sans que sa taille ni sa date ne changent"},
    {Msg::changes_no_earlier_scan, "msg_changes_no_earlier_scan",
     "this record keeps no entries of an earlier scan: there is nothing to compare",
     "cet enregistrement ne garde aucune entrée d'une analyse antérieure: il n'y a rien à comparer"},
    {Msg::cli_known_stored_nothing, "msg_cli_known_stored_nothing",
     "nothing was stored; --force adds a record for it all the same",
     "rien n'a été enregistré; --force lui ajoute un enregistrement malgré tout"},
    {Msg::cli_diff_needs_record, "msg_cli_diff_needs_record", "--diff compares with a record: give its NUM",
     "--diff compare avec un enregistrement: donner son NUM"},
};

// Tells whether row i holds the key of value i for the whole table. It is constexpr so that the
// static_assert below can run it during compilation; the program itself never has to call it. It
// looks at the count and the keys only: names, texts and the %1 markers are not compared, and stay
// the responsibility of whoever edits a row.
constexpr bool rows_follow_keys() {
    // The count has to be compared as well as the keys. The array takes its size from its
    // initialisers, so if the row of the last key were forgotten, the rows left would still all
    // sit at their own places and the loop would find nothing wrong. With 100 keys and 99 rows,
    // for instance, indexes 0 to 98 match, and only this line sees that key 99 would be looked up
    // past the end.
    if (std::size(kMessages) != static_cast<std::size_t>(kMsgCount)) return false;
    // Comparing each key with its index catches swapped, repeated and skipped rows alike. If rows
    // 4 and 5 change places, index 4 holds key 5 and the check ends there; if row 4 is pasted
    // twice, the copy at index 5 still holds key 4. The comparison starts at 0 and steps by one,
    // so it also requires the values of Msg to run from 0 without gaps: an enumerator given a
    // number of its own would break it.
    for (std::size_t i = 0; i < std::size(kMessages); ++i)
        if (static_cast<std::size_t>(kMessages[i].key) != i) return false;
    // Reaching this point means that the table has exactly kMsgCount rows and that each key below
    // that count has one row, found at the index equal to its value. That is all the two lookups
    // need in order to index without a test.
    return true;
}
// Makes a mismatch a build error, so a message can't be shown under the wrong key because of a row
// out of place. To add a message, put its enumerator in Msg and its row at the same position here,
// and keep kMsgCount equal to the number of keys. Inserting a key in the middle is allowed, but
// changes the numeric value of every key after it.
static_assert(rows_follow_keys(), "every key has one row, at its own place");

} // namespace

// Gives the text of a key in the language asked for, decoded into a new QString that belongs to
// the caller. There is no range check: key has to be one of the enumerators counted by kMsgCount,
// and a value cast from an arbitrary integer would read outside the table. Markers come back as
// they are, so message(Msg::medium_known, Language::English) yields "This medium is record %1,
// scanned %2", and the caller has still to put the two values in.
QString message(Msg key, Language lng) {
    // The key's value is the index, as the static_assert guarantees. For Msg::bye, the first row,
    // that is index 0. The row is taken by reference, as the table is constant and outlives the
    // call.
    const MessageRow& r = kMessages[static_cast<std::size_t>(key)];
    // Only French selects the French column; English and Other both take the English one. Captions
    // can be left as they are for Other, but a message has no earlier text to keep, so it needs a
    // language to fall back on. The literals have to be decoded as UTF-8: read as Latin-1, the two
    // bytes of the é in "Capacité" would turn into two separate characters.
    return QString::fromUtf8(lng == Language::French ? r.fr : r.us);
}

// Gives the name of a key, which does not depend on the interface language: Msg::busy gives
// "msg_busy" to French and English users alike. The same precondition as for message() holds,
// since the index is not tested here either.
const char* message_name(Msg key) {
    // The pointer leads to a string literal in the constant table, so it stays valid for the whole
    // run, and the caller neither frees it nor needs to copy it.
    return kMessages[static_cast<std::size_t>(key)].name;
}

} // namespace ktb

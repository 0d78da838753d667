/*
 * Holds the program's texts in constant tables and looks them up by language code or component
 * name. Messages are copied into a MessageCatalogue by fill and then read by Msg key; captions and
 * hints are handed out as spans, from which the caller picks a language with text_in.
 * design_caption gives the text a control is built with, before a language is applied. A null from
 * text_in means "leave what is there", and callers rely on that. The tables are UTF-8, so they
 * must be converted with fromUtf8.
 */
#include "app/texts.h"

#include <cstring>

namespace ktb {

namespace {

// Used for both languages of msg_version, so the two cannot drift apart.
constexpr const char* kVersionLine = "4.0-32  Kartabel, the catalogue of your removable media";

// Rows are found by position, not by key: row 3 is read for Msg::items because that enumerator has
// the value 3. A new message needs its row and its enumerator at the same place.
constexpr Text kMessages[] = {
    {"msg_bye", "See you soon...", "A bientôt..."},
    {"msg_print_done", "Print completed", "Impression effectuée"},
    {"msg_text_done", "Text file created", "Fichier texte créé"},
    {"msg_items", "Items", "Nombre"},
    {"msg_capacity", "Capacity", "Capacité"},
    {"msg_available", "Available", "Disponible"},
    {"msg_old_format", "Cannot treat old .KTF files", "Reprise anciens fichiers impossible"},
    {"msg_goto_caption", "Go to...", "Pointer..."},
    {"msg_goto_prompt", "Enter number...", "Entrer nombre:"},
    {"msg_find_caption", "Search...", "Chercher..."},
    {"msg_find_prompt", "Text to search:", "Entrer texte:"},
    {"msg_not_found", "Not found: ", "Non trouvé: "},
    {"msg_round_caption", "Available leaded to 0...", "Disponible ramené à 0..."},
    {"msg_round_prompt", "... if less than:", "... si inférieur à:"},
    {"msg_scan_done", "Scan complete\n\rDo not forget to save your record",
     "Analyse contenu terminée\n\rNe pas oublier d'enregistrer"},
    {"msg_ask_missing", "Do you wish to seek for missing numbers?",
     "Faut-il rechercher des numéros manquants?"},
    {"msg_no_missing", "No missing numbers found", "Pas de numéro manquant trouvé"},
    {"msg_choose_number", "Please choose a number in the list", "Choisir un numéro dans la liste"},
    {"msg_canceled", "Process canceled", "Procédure annulée"},
    {"msg_ask_delete",
     "Are you sure you want to remove this record: ", "Faut-il supprimer cet enregistrement: "},
    {"msg_deleted", "Record deleted: ", "Enregistrement supprimé: "},
    {"msg_empty_selection", "Empty selection, cannot modify", "Sélection vide, pas de modification possible"},
    {"msg_file_exists", "Cannot overwrite existing file, please choose a new name",
     "Fichier existant non écrasé, choisir un nouveau nom"},
    {"msg_created",
     "Dataset created successfully with files:", "Base de données créée avec succès, avec les fichiers:"},
    {"msg_list_header", "  Nb  Files                          Types          Capacity       Available",
     "  N°  Fichiers                       Catégories     Capacité      Disponible"},
    {"msg_version", kVersionLine, kVersionLine},
};
// Catches a row or an enumerator added on one side only. Two rows in the wrong order still
// compile, and would show each other's text.
static_assert(std::size(kMessages) == kMsgCount);

// The columns are component, English, French and design caption. Component names must equal the
// object names exactly, capitals included, as in Mnu_define and Lbl_dsc. An & marks the access
// key, which may differ by language: pdn_search uses R in English and G in French.
constexpr Caption kMainCaptions[] = {
    {"pdn_file", "&File", "&Fichier", "&File"},
    {"mnu_new", "&New", "&Nouveau", "&New"},
    {"mnu_open", "&Open", "&Ouvrir", "&Open"},
    {"mnu_set", "&Settings", "Par&amètres", "&Settings"},
    {"mnu_print", "&Print", "Im&primer", "&Print"},
    {"mnu_pge", "&Paper listing, general", "&Listing, général", "&Paper listing, general"},
    {"mnu_pdt", "Paper &listing, detailed", "Listing, &détaillé", "Paper &listing, detailed"},
    {"mnu_tge", "&Text file, general", "&Fichier TXT, général", "&Text file, general"},
    {"mnu_tdt", "Text &file, detailed", "Fichier &TXT, détaillé", "Text &file, detailed"},
    {"mnu_quit", "&Quit", "&Quitter", "&Quit"},
    {"pdn_edit", "&Edit", "&Edition", "&Edit"},
    {"mnu_add", "&Add", "&Ajouter", "&Add"},
    {"mnu_mod", "&Modify", "&Modifier", "&Modify"},
    {"mnu_del", "&Delete", "&Supprimer", "Delete"},
    {"mnu_calc", "&Calculate capacity / available", "&Calculer capacité / disponible",
     "Calculate capacity / available"},
    {"mnu_scan", "&Scan contents", "&Voir contenu", "&Scan contents"},
    {"pdn_search", "&Records", "Les Enre&gistrements", "&Records"},
    {"mnu_nav", "&Go to...", "Na&vigation", "Navigate"},
    {"mnu_n1st", "&First", "&Premier", "First"},
    {"mnu_npre", "&Previous", "P&récédent", "Previous"},
    {"mnu_nnxt", "&Next", "&Suivant", "Next"},
    {"mnu_nlst", "&Last", "&Dernier", "Last"},
    {"mnu_number", "Num&ber", "Aller au numéro...", "Num&ber"},
    {"mnu_find", "&Find", "&Rechercher", "&Find"},
    {"mnu_next", "Find &next", "&Suivant", "Find next"},
    {"mnu_filter", "Fil&ter...", "Fil&tre...", "Fil&ter..."},
    {"Mnu_define", "&Define", "&Definir", "&Define"},
    {"mnu_all", "Show &All", "&Tout montrer", "Show &All"},
    {"mnu_count", "&Count", "&Compter", "&Count"},
    {"mnu_round", "&Round", "Arron&dir", "&Round"},
    {"pdn_tools", "T&ools", "&Outils", "Tools"},
    {"mnu_verify", "&Verify directory", "&Verifier répertoire", "Verify directory"},
    {"mnu_opt", nullptr, nullptr, "&Options"},
    {"mnu_lng", "Language", "Langue", "Language"},
    {"mnu_us", "English", "Anglais", "English"},
    {"mnu_fr", "French", "Français", "French"},
    {"pdn_hlp", "&Help", "&?", "&Help"},
    {"mnu_idx", "&Index", "&Index", "&Index"},
    {"mnu_abt", "&About", "&A propos", "&About"},
    {"mnu_hpghtm", "Aut&hor's home page", "Page &WEB de l'auteur", "Author home page"},
    {"mnu_ktbhtm", "&Kartabel home page", "Page WEB de &Kartabel", "Kartabel Home page"},
    {"mnu_mail", "&Mail to the author", "Envoyer un &message à l'auteur", "Mail to author"},
    {"lbl_num", "&Number", "&Numéro", "Number"},
    {"lbl_bas", "F&iles", "Fi&chiers", "Files"},
    {"lbl_cat", "File t&ypes", "&Types", "File types"},
    {"lbl_cap", "Ca&pacity", "Ca&pacité", "Capacity"},
    {"lbl_dsp", "&Available", "Disponi&ble", "Available"},
    {"Lbl_dsc", "Con&tents", "Conten&u", "Contents"},
    {"lbl_nav", "Na&vigator", "Na&vigation", "Navigator"},
};

// The row's position chooses the button. Buttons without a text of their own have "" and not
// nullptr, because the main window skips null texts: a null at "insert" would move "Save changes"
// from position 7 to 6, the place of "edit".
constexpr Text kHints[] = {
    {"first", "First record", "Premier enregistrement"},
    {"prior", "Previous", "Précédent"},
    {"next", "Next", "Suivant"},
    {"last", "Last", "Dernier"},
    {"insert", "", ""},
    {"delete", "", ""},
    {"edit", "", ""},
    {"post", "Save changes", "Valider changements"},
    {"cancel", "Cancel changes", "Annuler"},
    {"refresh", "", ""},
};

// Component names need to be unique only within one table: cmd_oke is also in kSeeknCaptions, with
// a different French caption.
constexpr Caption kConfigCaptions[] = {
    {"frm_config", "Dataset general settings", "Caractéristiques de gestion des données",
     "File general settings"},
    {"grp_unit", "Unit", "Unité", "Unit"},
    {"opt_BT", "&Byte", "&Octet", "Byte"},
    {"opt_KB", "&Kilo-byte", "&Kilo-octet", "Kilo-byte"},
    {"opt_MB", "&Mega-byte", "&Mega-octet", "Mega-byte"},
    {"lbl_round", "'&Available' field = 0 if calculated value less than:",
     "'Disponi&ble' ramené à 0 si sa valeur calculée est inférieure à:",
     "'Available' field = 0 if calculated value less than:"},
    {"cmd_oke", "&OK", "&Valider", "OK"},
    {"cmd_can", "&Cancel", "&Annuler", "Cancel"},
};

// The design column repeats the English one in these rows, so applying "US" to a newly built
// dialog changes nothing visible.
constexpr Caption kSeeknCaptions[] = {
    {"frm_seekn", "Missing numbers list", "Liste des numéros manquants", "Missing numbers list"},
    {"lbl_seekn", "Choose a &Number and press 'OK'...", "Choisir un &Numéro et appuyer sur 'OK'...",
     "Choose a &Number and press 'OK'..."},
    {"cmd_oke", "&OK", "&OK", "&OK"},
    {"cmd_can", "&Cancel", "&Annuler", "&Cancel"},
};

} // namespace

// This span and those below view constant arrays that live as long as the program, so callers may
// keep them without copying.
std::span<const Text> message_texts() {
    return kMessages;
}
std::span<const Caption> main_window_captions() {
    return kMainCaptions;
}
std::span<const Text> navigator_hints() {
    return kHints;
}
std::span<const Caption> config_dialog_captions() {
    return kConfigCaptions;
}
std::span<const Caption> seekn_dialog_captions() {
    return kSeeknCaptions;
}

// The code is compared exactly, so "us" in small letters gives null just as an unknown language
// does.
const char* text_in(const Text& t, const QString& lng) {
    if (lng == QLatin1String("US")) return t.us;
    if (lng == QLatin1String("FR")) return t.fr;
    return nullptr;
}

// The design caption is not a fallback here; a caller that wants it asks design_caption.
const char* text_in(const Caption& c, const QString& lng) {
    if (lng == QLatin1String("US")) return c.us;
    if (lng == QLatin1String("FR")) return c.fr;
    return nullptr;
}

// Returns the first row whose name matches, capitals included, or an empty string when there is
// none, so a misspelt name shows as a control without a caption.
QString design_caption(std::span<const Caption> table, const char* component) {
    for (const Caption& c : table)
        if (std::strcmp(c.component, component) == 0) return QString::fromUtf8(c.design);
    return {};
}

// Row i goes to slot i, the same number operator[] uses. With "FR", slot 3 gets "Nombre", and
// messages()[Msg::items] then returns it. Filling again with the other language overwrites the
// slots, so a reference obtained earlier shows the new text.
void MessageCatalogue::fill(const QString& lng) {
    for (int i = 0; i < kMsgCount; ++i)
        if (const char* t = text_in(kMessages[i], lng))
            texts_[static_cast<std::size_t>(i)] = QString::fromUtf8(t);
}

} // namespace ktb

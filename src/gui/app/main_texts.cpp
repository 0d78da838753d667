/*
 * Holds two constant tables of texts and hands them out as spans. A row of the first is picked by
 * a control's name: main_window.cpp takes the texts of its menus and labels from it while building
 * them, and passes the table on again when the language changes. The rows of the second are used
 * by position, one for each navigator button. Both tables have static storage, so a span stays
 * valid as long as the program runs.
 */
#include "gui/app/main_texts.h"

namespace ktb {

namespace {

// The first text is the object name that main_window.cpp gives the menu item or label, so a rename
// has to be made in both places, capitals included, as in Mnu_define and Lbl_dsc. Then come
// English, French and a fourth text that can differ from both: mnu_nav has "Navigate" there.
// mnu_opt has null for the two languages and fills just the fourth. An & makes the next letter the
// access key, so the letters are kept apart within a menu: the English entries of mnu_print use P,
// l, T and f.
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
    {"mnu_scannew", "Scan a &new medium...", "Lire un &nouveau support...", "Scan a &new medium..."},
    {"pdn_search", "&Records", "Les Enre&gistrements", "&Records"},
    {"mnu_nav", "&Go to...", "Na&vigation", "Navigate"},
    {"mnu_n1st", "&First", "&Premier", "First"},
    {"mnu_npre", "&Previous", "P&récédent", "Previous"},
    {"mnu_nnxt", "&Next", "&Suivant", "Next"},
    {"mnu_nlst", "&Last", "&Dernier", "Last"},
    {"mnu_number", "Num&ber", "Aller au numéro...", "Num&ber"},
    {"mnu_find", "&Find", "&Rechercher", "&Find"},
    {"mnu_next", "Find &next", "&Suivant", "Find next"},
    {"mnu_findall", "Find &all...", "Rechercher t&out...", "Find &all..."},
    {"mnu_browse", "Br&owse...", "&Parcourir...", "Br&owse..."},
    {"mnu_medium", "Go to &medium...", "A&ller au support...", "Go to &medium..."},
    {"mnu_filter", "Fil&ter...", "Fil&tre...", "Fil&ter..."},
    {"Mnu_define", "&Define", "&Definir", "&Define"},
    {"mnu_all", "Show &All", "&Tout montrer", "Show &All"},
    {"mnu_count", "&Count", "&Compter", "&Count"},
    {"mnu_round", "&Round", "Arron&dir", "&Round"},
    {"pdn_tools", "T&ools", "&Outils", "Tools"},
    {"mnu_verify", "&Verify directory", "&Verifier répertoire", "Verify directory"},
    {"mnu_duplicates", "&Duplicates...", "&Doublons...", "&Duplicates..."},
    {"mnu_copies", "&Copies of a folder...", "&Copies d'un dossier...", "&Copies of a folder..."},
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

// apply_language passes these to the navigator as a plain list, so a text reaches its button by
// its place, not by the name in the first column. Buttons without a hint here still need their row
// of empty texts: with "insert" left out, "Save changes" would move from the eighth place to the
// seventh.
constexpr Caption kHints[] = {
    {"first", "First record", "Premier enregistrement", ""},
    {"prior", "Previous", "Précédent", ""},
    {"next", "Next", "Suivant", ""},
    {"last", "Last", "Dernier", ""},
    {"insert", "", "", ""},
    {"delete", "", "", ""},
    {"edit", "", "", ""},
    {"post", "Save changes", "Valider changements", ""},
    {"cancel", "Cancel changes", "Annuler", ""},
    {"refresh", "", "", ""},
};

} // namespace

// The array turns into a span that carries its length, so a row added to the table reaches the
// callers with no count to update.
std::span<const Caption> main_window_captions() {
    return kMainCaptions;
}

std::span<const Caption> navigator_hints() {
    return kHints;
}

} // namespace ktb

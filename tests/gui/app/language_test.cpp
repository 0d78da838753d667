/*
 * Drives the main window through a Harness and compares the texts it shows with tables written out
 * by hand, in English and in French. expectLanguage is the shared check: it reads messages from
 * the session, captions from menus, actions and labels, and hints from the navigator's buttons.
 * The tests bring the program to a language through the settings file or the mnu_us and mnu_fr
 * commands, then run that check or look up single texts. Several also quit or confirm the settings
 * dialog and read the settings file back, since the language code in its first line must follow
 * the choice made.
 */
#include "core/texts/version.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace ktb::test {
namespace {

// One row of the table. The start of `name` decides where the text is looked up: "msg_bye" goes to
// message(), "mnu_new" to shownCaption(). Both texts are UTF-8 literals and pass through
// QString::fromUtf8 before they are compared, so accented letters survive.
struct Expected {
    const char* name; // message key or component
    const char* us;
    const char* fr;
};

// The texts as the program must show them, written out independently of the program's own table.
const Expected kTexts[] = {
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
    {"pdn_file", "&File", "&Fichier"},
    {"mnu_new", "&New", "&Nouveau"},
    {"mnu_open", "&Open", "&Ouvrir"},
    {"mnu_set", "&Settings", "Par&amètres"},
    {"mnu_print", "&Print", "Im&primer"},
    {"mnu_pge", "&Paper listing, general", "&Listing, général"},
    {"mnu_pdt", "Paper &listing, detailed", "Listing, &détaillé"},
    {"mnu_tge", "&Text file, general", "&Fichier TXT, général"},
    {"mnu_tdt", "Text &file, detailed", "Fichier &TXT, détaillé"},
    {"mnu_quit", "&Quit", "&Quitter"},
    {"pdn_edit", "&Edit", "&Edition"},
    {"mnu_add", "&Add", "&Ajouter"},
    {"mnu_mod", "&Modify", "&Modifier"},
    {"mnu_del", "&Delete", "&Supprimer"},
    {"mnu_calc", "&Calculate capacity / available", "&Calculer capacité / disponible"},
    {"mnu_scan", "&Scan contents", "&Voir contenu"},
    {"pdn_search", "&Records", "Les Enre&gistrements"},
    {"mnu_nav", "&Go to...", "Na&vigation"},
    {"mnu_n1st", "&First", "&Premier"},
    {"mnu_npre", "&Previous", "P&récédent"},
    {"mnu_nnxt", "&Next", "&Suivant"},
    {"mnu_nlst", "&Last", "&Dernier"},
    {"mnu_number", "Num&ber", "Aller au numéro..."},
    {"mnu_find", "&Find", "&Rechercher"},
    {"mnu_next", "Find &next", "&Suivant"},
    {"mnu_findall", "Find &all...", "Rechercher &tout..."},
    {"mnu_filter", "Fil&ter...", "Fil&tre..."},
    {"Mnu_define", "&Define", "&Definir"},
    {"mnu_all", "Show &All", "&Tout montrer"},
    {"mnu_count", "&Count", "&Compter"},
    {"mnu_round", "&Round", "Arron&dir"},
    {"pdn_tools", "T&ools", "&Outils"},
    {"mnu_verify", "&Verify directory", "&Verifier répertoire"},
    {"mnu_lng", "Language", "Langue"},
    {"mnu_us", "English", "Anglais"},
    {"mnu_fr", "French", "Français"},
    {"pdn_hlp", "&Help", "&?"},
    {"mnu_idx", "&Index", "&Index"},
    {"mnu_abt", "&About", "&A propos"},
    {"mnu_hpghtm", "Aut&hor's home page", "Page &WEB de l'auteur"},
    {"mnu_ktbhtm", "&Kartabel home page", "Page WEB de &Kartabel"},
    {"mnu_mail", "&Mail to the author", "Envoyer un &message à l'auteur"},
    {"lbl_num", "&Number", "&Numéro"},
    {"lbl_bas", "F&iles", "Fi&chiers"},
    {"lbl_cat", "File t&ypes", "&Types"},
    {"lbl_cap", "Ca&pacity", "Ca&pacité"},
    {"lbl_dsp", "&Available", "Disponi&ble"},
    {"Lbl_dsc", "Con&tents", "Conten&u"},
    {"lbl_nav", "Na&vigator", "Na&vigation"},

    {"msg_scan_done", "Scan complete\n\rDo not forget to save your record",
     "Analyse contenu terminée\n\rNe pas oublier d'enregistrer"},
};

// Keeps the column gaps of the list headers as counts, which can be added up, instead of long runs
// of blanks in a literal.
QString spaces(int n) {
    return QString(n, ' ');
}

// The widths add up to 76: 2+2, 2+5, 26+5, 10+8, 7+9. The third title starts after 37 characters
// and the fourth ends at 60, as in the French header; a change to a title must be made up in the
// gap beside it.
const QString kHeaderUs = spaces(2) + "Nb" + spaces(2) + "Files" + spaces(26) + "Types" + spaces(10) +
                          "Capacity" + spaces(7) + "Available";
// Also 76 wide: 2+2, 2+8, 23+10, 5+8, 6+10. The longer French titles take their room from the
// gaps, so both headers stand over the same columns.
const QString kHeaderFr = spaces(2) + QString::fromUtf8("N°") + spaces(2) + "Fichiers" + spaces(23) +
                          QString::fromUtf8("Catégories") + spaces(5) + QString::fromUtf8("Capacité") +
                          spaces(6) + "Disponible";

// Indexed by the number of a NavButton, so the order must follow that enum and the French table
// must keep the same order.
const char* const kHintsUs[] = {"First record", "Previous",       "Next", "Last", "", "", "",
                                "Save changes", "Cancel changes", ""};
const char* const kHintsFr[] = {"Premier enregistrement", "Précédent", "Suivant", "Dernier", "", "", "",
                                "Valider changements",    "Annuler",   ""};

// The caption a component shows now, access key mark included.
QString shownCaption(Tfrm_ktb16& w, const char* name) {
    const QString n = QString::fromLatin1(name);
    // A menu holds its caption as a title, an action or a label as a text, so the kinds are tried
    // in turn and the first that has the name answers.
    if (QMenu* m = w.menu(n)) return m->title();
    if (QAction* a = w.action(n)) return a->text();
    if (auto* l = w.findChild<QLabel*>(n)) return l->text();
    // ADD_FAILURE does not stop the test: the empty text returned next lets the remaining rows
    // still be checked.
    ADD_FAILURE() << "no component " << name;
    return {};
}

QString message(Harness& h, const char* key) {
    // The key is text while the session is asked by number, so every number's name is compared
    // until one matches. An unknown key is reported as a failure rather than passing as an empty
    // message.
    for (int i = 0; i < kMsgCount; ++i)
        if (qstrcmp(message_name(static_cast<Msg>(i)), key) == 0) return h.session().msg(static_cast<Msg>(i));
    ADD_FAILURE() << "no message " << key;
    return {};
}

// Reads and compares without changing the program, so it can be called again after each switch.
// The EXPECT checks carry on after a mismatch, and one run lists every wrong text.
void expectLanguage(Harness& h, bool french) {
    Tfrm_ktb16& w = h.main();
    const char* lang = french ? "FR" : "US";
    // The title is the same in both languages. KTB_VERSION has to be a string literal, as it is
    // joined to its neighbours when compiled.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kartabel " KTB_VERSION "-32"));
    for (const Expected& e : kTexts) {
        const QString want = QString::fromUtf8(french ? e.fr : e.us);
        const QString got = qstrncmp(e.name, "msg_", 4) == 0 ? message(h, e.name) : shownCaption(w, e.name);
        EXPECT_EQ(got, want) << lang << " " << e.name;
    }
    EXPECT_EQ(message(h, "msg_list_header"), french ? kHeaderFr : kHeaderUs);
    // size() counts characters, not UTF-8 bytes, so "°" and "é" count as one each and the French
    // header reaches the same 76.
    EXPECT_EQ(message(h, "msg_list_header").size(), 76);
    // Only the start and the greatest length of this message are fixed here; the rest of its
    // wording is free.
    EXPECT_TRUE(message(h, "msg_version").startsWith(QStringLiteral(KTB_VERSION "-32")));
    EXPECT_LE(message(h, "msg_version").size(), 80);
    // The toolkit's own buttons follow: a French input box says "Annuler".
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QString::fromUtf8(french ? "Annuler" : "Cancel"));
    EXPECT_EQ(shownCaption(w, "mnu_opt"), QStringLiteral("&Options"));
    for (int i = 0; i < kNavButtonCount; ++i) {
        const QString hint = QString::fromUtf8(french ? kHintsFr[i] : kHintsUs[i]);
        const auto b = static_cast<NavButton>(i);
        // A blank table entry means the button is expected to show its built-in hint, not an empty
        // tooltip.
        EXPECT_EQ(w.navigator().button(b)->toolTip(), hint.isEmpty() ? builtInHint(b) : hint)
            << lang << " hint " << i;
    }
}

// Opened without text mode, so "\r\n" reaches the comparisons unchanged on any platform. A file
// that cannot be opened gives empty bytes, which then fail the comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The return to English at the end shows that no French text stays behind after a switch.
TEST(Language, EveryCaptionAndMessageInBothLanguages) {
    Harness h;
    expectLanguage(h, false);
    h.trigger("mnu_fr");
    expectLanguage(h, true);
    h.trigger("mnu_us");
    expectLanguage(h, false);
}

TEST(Language, StartUpFollowsTheSettingsFile) {
    struct Case {
        const char* name;
        // nullopt stands for no settings file at all, which is a different case from a file whose
        // first line is empty.
        std::optional<QByteArray> cfg;
        bool french;
        const char* written; // first line of the file after the next write
    };
    const Case cases[] = {
        {"no file", std::nullopt, false, "US"},
        {"FR", QByteArray("FR\r\n"), true, "FR"},
        {"FR without line end", QByteArray("FR"), true, "FR"},
        {"empty first line", QByteArray("\r\n"), false, "US"},
    };
    // Each case needs its own Harness, because the settings contents are handed over when it is
    // built.
    for (const Case& c : cases) {
        Harness h(c.cfg);
        expectLanguage(h, c.french);
        EXPECT_EQ(h.settings().cfg_count(), 0) << c.name;
        // The goodbye box is announced before mnu_quit opens it, and its wording is a second sign
        // of the language in force.
        h.dialogs().expectMessage(QString::fromUtf8(c.french ? "A bientôt..." : "See you soon..."),
                                  Icon::Information, Buttons::Ok);
        h.trigger("mnu_quit");
        h.expectScriptDone(c.name);
        // The whole file is compared: "FR" read without a line end comes back as "FR\r\n", and an
        // empty first line as "US\r\n".
        EXPECT_EQ(readAll(h.cfgFile()), QByteArray(c.written) + "\r\n") << c.name;
    }
}

// The code "us" in lower case does not count as "US". Captions then keep the texts they were
// designed with, while messages fall back to English.
TEST(Language, AnUnknownCodeKeepsTheDesignCaptionsButNoBoxIsBlank) {
    Harness h(QByteArray("us\r\n"));
    Tfrm_ktb16& w = h.main();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kartabel " KTB_VERSION "-32"));
    // Most of these differ from the English table, which is what tells the two states apart:
    // mnu_del is "Delete" here and "&Delete" there, mnu_nav "Navigate" and not "&Go to...".
    const std::pair<const char*, const char*> design[] = {
        {"mnu_del", "Delete"},     {"pdn_tools", "Tools"},
        {"mnu_nav", "Navigate"},   {"mnu_ktbhtm", "Kartabel Home page"},
        {"mnu_next", "Find next"}, {"lbl_num", "Number"},
        {"pdn_file", "&File"},     {"mnu_hpghtm", "Author home page"},
    };
    for (const auto& [name, text] : design)
        EXPECT_EQ(shownCaption(w, name), QString::fromUtf8(text)) << name;
    // The call with a Msg and a Language is not the helper above, which takes a Harness; it gives
    // the English text directly, to compare with what the session answers.
    for (int i = 0; i < kMsgCount; ++i)
        EXPECT_EQ(h.session().msg(static_cast<Msg>(i)), message(static_cast<Msg>(i), Language::English)) << i;
    EXPECT_EQ(w.navigator().button(NavButton::Post)->toolTip(), builtInHint(NavButton::Post));
    // Messages speak English: the Add question and the goodbye box are never blank.
    h.openNew(QStringLiteral("disks.db"), {});
    h.dialogs().expectMessage(QStringLiteral("Do you wish to seek for missing numbers?"), Icon::Confirmation,
                              Buttons::OkCancel, false);
    h.trigger("mnu_add");
    h.expectScriptDone("add");
    // Cancel is pressed before quitting; for mnu_quit only the goodbye box is announced.
    h.main().navigator().press(NavButton::Cancel);
    // The odd code is written back as it was.
    h.dialogs().expectMessage(QStringLiteral("See you soon..."), Icon::Information, Buttons::Ok);
    h.trigger("mnu_quit");
    h.expectScriptDone();
    // Four bytes are the code and its line end. What follows them in the file is not checked here.
    EXPECT_EQ(readAll(h.cfgFile()).left(4), QByteArray("us\r\n"));

    // Starts again from the same odd code to show that choosing a language replaces all the design
    // captions, after which switching works as usual.
    Harness repaired(QByteArray("us\r\n"));
    repaired.trigger("mnu_fr");
    expectLanguage(repaired, true);
    repaired.trigger("mnu_us");
    expectLanguage(repaired, false);
}

// Follows the code in the file through a switch: mnu_fr alone leaves "US" there, confirming the
// settings writes "FR", and quitting after mnu_us writes "US" again.
TEST(Language, ASwitchReachesTheNextMessageAndTheNextWrite) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), {});
    h.expectScriptDone();
    h.trigger("mnu_fr");
    EXPECT_EQ(readAll(h.cfgFile()).left(4), QByteArray("US\r\n")); // written when the entry was confirmed
    // Confirming the settings dialog writes the new code.
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) { click(d, "cmd_oke"); });
    h.trigger("mnu_set");
    h.expectScriptDone();
    // Compares the whole file, so the line with the dataset's path must also come through the
    // language change intact.
    EXPECT_EQ(readAll(h.cfgFile()), QByteArray("FR\r\n") + path.toUtf8() + " 1 0\r\n");
    h.trigger("mnu_us");
    h.dialogs().expectMessage(QStringLiteral("See you soon..."), Icon::Information, Buttons::Ok);
    h.trigger("mnu_quit");
    h.expectScriptDone();
    // No settings dialog was confirmed since mnu_us, so this "US" comes from the write made on
    // quitting.
    EXPECT_EQ(readAll(h.cfgFile()).left(4), QByteArray("US\r\n"));
}

} // namespace
} // namespace ktb::test

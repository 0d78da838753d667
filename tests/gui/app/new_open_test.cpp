/*
 * Drives File > New, File > Open and the open at program start through the harness, with the
 * dialogs played from a script. A test queues the dialogs it expects, in the order they must
 * appear and with the answer to give, then triggers the command and calls expectScriptDone to see
 * that the queue was used up. What remains is then read from several sides: the label in the
 * window, the catalogue, the cursor, the settings entries and, where it matters, the file itself.
 * Many refusals are tried with another catalogue already open, because leaving that one in place
 * is part of what is tested.
 */
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <stdexcept>

namespace ktb::test {
namespace {

// LF comes before CR here, the reverse of the CR LF that ends lines in the settings file. Expected
// messages are built with it, so the order counts.
const QString kLf = QStringLiteral("\n\r");
const QString kCreated = QStringLiteral("Dataset created successfully with files:");

// The name the person sees as open. It is empty until a catalogue has been opened, and the tests
// compare it with a full path.
QString wfile(Harness& h) {
    return h.main().findChild<QLabel*>(QStringLiteral("lbl_wfile"))->text();
}

// File > New with the name typed in the save dialog; the new entry's settings are confirmed.
void scriptNew(Harness& h, const QString& typed, const QString& createdFile) {
    // The three dialogs are queued in the order they come up, before the trigger that runs them.
    // The caller still has to call expectScriptDone.
    h.dialogs().expectSave(typed);
    // A new entry can only be confirmed, so Cancel must be hidden. isHidden looks at the button's
    // own state, where isVisible would also depend on its parents being shown.
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("cmd_can"))->isHidden());
        click(d, "cmd_oke");
    });
    // The message carries the bare file name, such as disks.db, although the name typed was a full
    // path.
    h.dialogs().expectMessage(kCreated + kLf + createdFile, Icon::Information, Buttons::Ok);
    h.trigger("mnu_new");
}

TEST(New, CreatesTheCatalogueUnderTheChosenName) {
    // What is typed, the file it must give, and the table name derived from that file.
    struct Case {
        const char* typed;
        const char* file;
        const char* table;
    };
    // The suffix .db is added unless the name already ends in it, in either case: DISKS.DB stays
    // as it is, while backup.txt becomes backup.txt.db. The table name then loses the last suffix
    // only, which leaves backup.txt. The apostrophe checks that a quote in a name gets through to
    // the table name unharmed.
    const Case cases[] = {
        {"disks", "disks.db", "disks"},
        {"disks.db", "disks.db", "disks"},
        {"DISKS.DB", "DISKS.DB", "DISKS"},
        {"it's mine.db", "it's mine.db", "it's mine"},
        {"backup.txt", "backup.txt.db", "backup.txt"},
    };
    for (const Case& c : cases) {
        // A new harness for each name keeps the settings empty at the start, so the entry count of
        // 1 below belongs to this catalogue alone.
        Harness h;
        scriptNew(h, h.dir().file(QString::fromUtf8(c.typed)), QString::fromUtf8(c.file));
        h.expectScriptDone(c.typed);
        const QString full = h.dir().file(QString::fromUtf8(c.file));
        EXPECT_TRUE(QFileInfo::exists(full)) << c.typed;
        EXPECT_EQ(wfile(h), full);
        EXPECT_EQ(h.catalogue().cur_table(), QString::fromUtf8(c.table));
        EXPECT_EQ(h.catalogue().cur_dir(), h.dir().path());
        // The new catalogue has no record yet, but its cursor must be active and Add enabled so
        // that the first one can be entered.
        EXPECT_TRUE(h.cursor().active()) << c.typed;
        EXPECT_TRUE(h.main().item_enabled(QStringLiteral("mnu_add")));
        ASSERT_EQ(h.settings().cfg_count(), 1);
        EXPECT_EQ(h.settings().cfg_entries[0].cfg_base, full);
        // cfg_current counts from 1: the value 1 stands for cfg_entries[0].
        EXPECT_EQ(h.settings().cfg_current, 1);
    }
}

TEST(New, ExistingFileIsNotOverwritten) {
    Harness h;
    const QString open = h.openNew(QStringLiteral("open.db"), numbered({1, 2}));
    const QString taken = h.dir().file(QStringLiteral("taken.db"));
    // Record 9 marks this file. Were it replaced by a new catalogue, stored_numbers would no
    // longer give 9.
    make_catalogue(taken, numbered({9}));
    // The second name has no suffix and no such file exists, so the test for an existing file must
    // be made on the completed name, taken.db.
    for (const QString& typed : {taken, h.dir().file(QStringLiteral("taken"))}) {
        h.dialogs().expectSave(typed);
        h.dialogs().expectMessage(
            taken + kLf + QStringLiteral("Cannot overwrite existing file, please choose a new name"),
            Icon::Warning, Buttons::Ok);
        h.trigger("mnu_new");
        h.expectScriptDone();
        EXPECT_EQ(wfile(h), open);
        EXPECT_EQ(h.catalogue().cur_table(), QStringLiteral("open"));
        EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{1, 2}));
        EXPECT_EQ(stored_numbers(taken), std::vector<std::int64_t>{9});
    }
}

TEST(New, CancelChangesNothing) {
    Harness h;
    // An empty optional plays the person cancelling the save dialog. No other dialog is queued, so
    // nothing may be asked or told after it.
    h.dialogs().expectSave(std::nullopt);
    h.trigger("mnu_new");
    h.expectScriptDone();
    EXPECT_EQ(wfile(h), QString());
    EXPECT_FALSE(h.main().item_enabled(QStringLiteral("pdn_edit")));
}

TEST(Open, OldFormatIsRefusedAndTheOpenCatalogueStays) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({4, 5}));
    // Neither file is ever written to disk: the refusal rests on the suffix alone, in upper or
    // lower case.
    for (const char* old : {"OLD.KTF", "old.ktf"}) {
        const QString name = h.dir().file(QString::fromLatin1(old));
        h.dialogs().expectOpen(name);
        h.dialogs().expectMessage(QStringLiteral("Cannot treat old .KTF files"), Icon::None, Buttons::Ok);
        h.trigger("mnu_open");
        h.expectScriptDone(old);
        EXPECT_EQ(wfile(h), h.dir().file(QStringLiteral("disks.db"))); // what is open, not what was refused
        EXPECT_EQ(h.catalogue().cur_table(), QStringLiteral("disks"));
        EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{4, 5}));
        EXPECT_EQ(h.shownNumber(), QStringLiteral("4"));
    }
}

TEST(Open, TableNameKeepsTheCaseOfTheFile) {
    Harness h;
    for (const char* name : {"disks.db", "DISKS.DB"}) {
        const QString path = h.openNew(QString::fromLatin1(name), numbered({1}));
        // Stops the test here if no file dialog was recorded, since back() on an empty container
        // is undefined.
        ASSERT_FALSE(h.dialogs().fileOptions().empty());
        EXPECT_EQ(h.dialogs().fileOptions().back().filter, QStringLiteral("Kartabel files|*.db"));
        h.expectScriptDone(name);
        EXPECT_EQ(h.catalogue().cur_table(), QFileInfo(path).completeBaseName());
        EXPECT_EQ(h.cursor().recordCount(), 1);
    }
}

TEST(Open, ABadFileShowsWhatIsWrongAndTheOpenCatalogueStays) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({3}));
    const QString notes = h.dir().file(QStringLiteral("notes.db"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text\n");
    f.close();
    // This one starts as a real catalogue and then loses a view and a table, so it must be told
    // apart from a file that never was one: damaged, not foreign.
    const QString half = h.dir().file(QStringLiteral("half.db"));
    make_catalogue(half, {});
    exec_sql(half, "DROP VIEW catalogue; DROP TABLE contents");
    const std::pair<QString, QString> cases[] = {
        {notes, notes + QStringLiteral(": this file is not a Kartabel catalogue")},
        {half, half + QStringLiteral(": this catalogue file is damaged")},
    };
    for (const auto& [bad, words] : cases) {
        h.dialogs().expectOpen(bad);
        h.dialogs().expectError(words);
        h.trigger("mnu_open");
        h.expectScriptDone(bad.toUtf8().constData());
        EXPECT_EQ(wfile(h), h.dir().file(QStringLiteral("disks.db")));
        EXPECT_EQ(h.catalogue().cur_table(), QStringLiteral("disks"));
        EXPECT_EQ(h.shownNumber(), QStringLiteral("3"));
        EXPECT_TRUE(h.main().item_enabled(QStringLiteral("mnu_add")));
    }
    // The catalogue that was open is still the one shown and used.
    EXPECT_EQ(h.catalogue().cur_table(), QStringLiteral("disks"));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("3"));
    // After two refusals a good file must still open, which shows that the failed attempts left
    // nothing behind that blocks the next one.
    h.openNew(QStringLiteral("next.db"), numbered({8}));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("8"));
    h.expectScriptDone();
}

// A failed New names nothing it did not create: the label shows what is open.
TEST(New, AFileThatCannotBeCreatedLeavesTheNameOfTheOpenCatalogue) {
    Harness h;
    const QString open = h.openNew(QStringLiteral("open.db"), numbered({1}));
    // The folder in this path is never made, so creating the file fails. The settings dialog is
    // not queued, so the failure has to come before it.
    const QString nowhere = h.dir().file(QStringLiteral("no such folder/new.db"));
    h.dialogs().expectSave(nowhere);
    // Only the path is scripted, not the wording of the failure.
    h.dialogs().expectError(nowhere);
    h.trigger("mnu_new");
    h.expectScriptDone();
    EXPECT_EQ(wfile(h), open);
    EXPECT_EQ(h.catalogue().catalogue().path(), open);
}

// Open and New start in the folder of the catalogue opened last: the one open now, else the first of the
// settings file; with neither, or when that folder is gone, in the home folder.
TEST(OpenAndNew, StartInTheFolderOfTheCatalogueOpenedLast) {
    // Kept apart from the harness's own folder because the settings text must name these paths
    // before a harness is built from it.
    TempDir files;
    ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("first")));
    ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("second")));
    // The space in the file name matters, as spaces also separate the fields of a settings line.
    const QString first = files.file(QStringLiteral("first/a disks.db"));
    const QString second = files.file(QStringLiteral("second/b.db"));
    const QString gone = files.file(QStringLiteral("gone/c.db"));
    // The expected folders end in a slash, here and in the cases below, because they are compared
    // as plain strings.
    const QString home = QDir::homePath() + u'/';
    struct Case {
        const char* name;
        // No value means that there is no settings file at all, which differs from a file holding
        // just its language line.
        std::optional<QByteArray> cfg;
        QString folder;
    };
    // In the last case the second entry's folder does exist, yet home is expected: only the first
    // entry is looked at, without a search for one that still works.
    const Case cases[] = {
        {"no settings file", std::nullopt, home},
        {"no entry", QByteArray("US\r\n"), home},
        {"the first entry", "US\r\n" + first.toUtf8() + " 1 0\r\n" + second.toUtf8() + " 1 0\r\n",
         files.file(QStringLiteral("first/"))},
        {"a first entry whose folder is gone",
         "US\r\n" + gone.toUtf8() + " 1 0\r\n" + first.toUtf8() + " 1 0\r\n", home},
    };
    for (const Case& c : cases)
        for (const char* command : {"mnu_open", "mnu_new"}) {
            Harness h(c.cfg);
            if (command == std::string_view("mnu_open"))
                h.dialogs().expectOpen(std::nullopt);
            else
                h.dialogs().expectSave(std::nullopt);
            h.trigger(command);
            ASSERT_EQ(h.dialogs().fileOptions().size(), 1u) << c.name << " " << command;
            EXPECT_EQ(h.dialogs().fileOptions().back().initial_dir, c.folder) << c.name << " " << command;
            h.expectScriptDone(c.name);
        }
    // Once a catalogue is open, in its folder; a refused file changes nothing.
    Harness h("US\r\n" + first.toUtf8() + " 1 0\r\n");
    make_catalogue(second, numbered({1}));
    h.openCatalogue(second);
    // The refused file lies in first/ while the open catalogue is in second/, so a refusal that
    // moved the starting folder would show in the next dialogs.
    h.dialogs().expectOpen(files.file(QStringLiteral("first/old.ktf")));
    h.dialogs().expectMessage(QStringLiteral("Cannot treat old .KTF files"), Icon::None, Buttons::Ok);
    h.trigger("mnu_open");
    h.dialogs().expectOpen(std::nullopt);
    h.trigger("mnu_open");
    h.dialogs().expectSave(std::nullopt);
    h.trigger("mnu_new");
    // Four dialogs: the one openCatalogue went through, the refused Open, the cancelled Open and
    // the cancelled New. The first still starts from the settings entry, the other three from
    // second/.
    ASSERT_EQ(h.dialogs().fileOptions().size(), 4u);
    EXPECT_EQ(h.dialogs().fileOptions()[0].initial_dir, files.file(QStringLiteral("first/")));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(h.dialogs().fileOptions()[i].initial_dir, files.file(QStringLiteral("second/"))) << i;
    h.expectScriptDone("refused, then cancelled");
}

TEST(Open, TheFileChosenIsTheFileUsed) {
    Harness h;
    make_catalogue(h.dir().file(QStringLiteral("disks.db")), numbered({1}));
    // The two names differ only in the case of the suffix, and records 1 and 2 tell which file was
    // really read.
    const QString upper = h.openNew(QStringLiteral("disks.DB"), numbered({2}));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("2"));
    EXPECT_EQ(h.catalogue().catalogue().path(), upper);
    EXPECT_EQ(h.catalogue().cur_table(), QStringLiteral("disks"));
    h.expectScriptDone();
}

TEST(Handlers, EngineErrorReachesTheErrorBoxAndTheProgramKeepsRunning) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2}));
    exec_sql(path, "DROP VIEW catalogue; DROP TABLE record"); // another tool spoils the open file
    h.dialogs().expectError(QStringLiteral("disks.db"));
    h.trigger("mnu_add");
    h.expectScriptDone();
    EXPECT_TRUE(h.main().item_enabled(QStringLiteral("mnu_open")));
    // Opening another catalogue after the error shows that the program is still usable, not merely
    // running.
    h.openNew(QStringLiteral("again.db"), numbered({6}));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("6"));
    h.expectScriptDone();
}

TEST(OpenAtStart, TheCatalogueNamedOnTheCommandLineIsOpenedAsOpenWouldOpenIt) {
    Harness h;
    const QString path = h.dir().file(QStringLiteral("disks.db"));
    make_catalogue(path, numbered({5, 6}));
    // Given as typed in a terminal: relative to the folder the program starts in.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back right after the call,
    // before the checks.
    ASSERT_TRUE(QDir::setCurrent(h.dir().path()));
    // The catalogue has no entry in the settings yet, so its settings are asked for just as after
    // File > Open.
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("cmd_can"))->isHidden());
        click(d, "cmd_oke");
    });
    h.program().files.open_at_start(QStringLiteral("disks.db"));
    QDir::setCurrent(before);
    h.expectScriptDone("at start");
    // The relative name must have become a full path, both here and in the settings entry, or it
    // would mean another file once the current folder changes.
    EXPECT_EQ(wfile(h), path);
    EXPECT_EQ(h.catalogue().catalogue().path(), path);
    EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{5, 6}));
    EXPECT_TRUE(h.main().item_enabled(QStringLiteral("mnu_add")));
    ASSERT_EQ(h.settings().cfg_count(), 1);
    EXPECT_EQ(h.settings().cfg_entries[0].cfg_base, path);
}

TEST(OpenAtStart, ARefusedFileIsToldAndTheWindowStaysAsItStarts) {
    Harness h;
    const QString notes = h.dir().file(QStringLiteral("notes.db"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text\n");
    f.close();
    const QString old = h.dir().file(QStringLiteral("OLD.KTF"));
    const QString gone = h.dir().file(QStringLiteral("gone.db"));
    struct Case {
        QString path;
        // A function, so that each dialog is queued just before its own case and not all of them
        // at once.
        std::function<void()> expect;
    };
    const Case cases[] = {
        {notes,
         [&] { h.dialogs().expectError(notes + QStringLiteral(": this file is not a Kartabel catalogue")); }},
        {old,
         [&] {
             h.dialogs().expectMessage(QStringLiteral("Cannot treat old .KTF files"), Icon::None,
                                       Buttons::Ok);
         }},
        {gone, [&] { h.dialogs().expectError(gone + QStringLiteral(": this file does not exist")); }},
    };
    for (const Case& c : cases) {
        c.expect();
        h.program().files.open_at_start(c.path);
        h.expectScriptDone(c.path.toUtf8().constData());
        EXPECT_EQ(wfile(h), QString());
        EXPECT_THROW(h.catalogue().catalogue(), std::logic_error); // none is open
        EXPECT_FALSE(h.main().item_enabled(QStringLiteral("pdn_edit")));
        // A refused file must leave no entry in the settings either.
        EXPECT_EQ(h.settings().cfg_count(), 0);
        EXPECT_FALSE(QFileInfo::exists(gone)) << "nothing is created in its place";
    }
}

} // namespace
} // namespace ktb::test

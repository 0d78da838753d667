// Tools > Duplicates..., Tools > Copies of a folder... and Records > Go to medium... through the window: the
// lists filled away from the window, a file shown in the main window, copied and saved, Cancel while the
// folder's files are read, the catalogues that cannot be read named, the medium mounted now found, and every
// caption in both languages with access keys of its own.
#include "gui/copies/copies_commands.h"
#include "gui/copies/duplicates_model.h"
#include "gui/copies/duplicates_window.h"
#include "gui/copies/folder_copies_model.h"
#include "gui/copies/folder_copies_window.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <set>
#include <thread>

namespace ktb::test {
namespace {

// Parent folders are made first, so a path such as work/sub/deep.txt can be written before work
// exists. The ASSERT leaves only this helper when the file can't be opened; the calling test goes
// on.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The rows a table shows, its cells joined by '|'.
QStringList rows(const QTableView& table) {
    // Reads the model the table holds and not the painted view, so the rows come in the order of
    // that model and take in cells scrolled out of sight. data() without a role gives the display
    // text.
    QStringList out;
    const QAbstractItemModel& m = *table.model();
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// Each caption with an access key has one of its own.
void expectOwnKeys(const QStringList& captions, const char* where) {
    // Keys are compared in lower case, so "&Save" and "&stop" would clash on 's': the second
    // insert reports false and the expectation fails.
    std::set<QChar> keys;
    for (const QString& t : captions) {
        const qsizetype amp = t.indexOf(u'&');
        // Needed before the next line: with no '&' the index is -1, and at(amp + 1) would quietly
        // take the caption's first letter as its key.
        ASSERT_GE(amp, 0) << where << ": " << t.toStdString();
        EXPECT_TRUE(keys.insert(t.at(amp + 1).toLower()).second) << where << ": " << t.toStdString();
    }
}

// Each test starts from one open catalogue of three records. Records 3 and 12 both hold a
// beach.jpg of 5000 bytes filled with 'b', under different folders, which makes the one pair of
// copies; notes.txt and film.mkv are in one record each. Record 20 gets no stored scan, so it
// stands for the records that can't be compared.
class CopiesWindows : public ::testing::Test {
protected:
    void SetUp() override {
        disks = h.openNew(QStringLiteral("disks.db"),
                          {rec(3, "Photos"), rec(12, "Backup"), rec(20, "Never scanned", {}, "x\r\n")});
        h.expectScriptDone("open");
        store_scan(disks, 3, scan_of_files({{"beach.jpg", 5000, 'b'}, {"notes.txt", 30, 'n'}}, true));
        store_scan(disks, 12, scan_of_files({{"old/beach.jpg", 5000, 'b'}, {"film.mkv", 9000, 'f'}}, true));
    }
    CopiesCommands& commands() { return h.program().copies; }
    // Finds a child by object name and by type. A base class will do for T, which is how the
    // caption test reads radio buttons, check boxes and push buttons alike as QAbstractButton.
    template <typename T> T& in(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    Harness h;
    // The full path as openNew returned it. The tables show only "disks.db", while the saved CSV
    // is expected to carry this whole path.
    QString disks;
};

TEST_F(CopiesWindows, DuplicatesListedShownInTheMainWindowCopiedAndSaved) {
    h.trigger("mnu_duplicates");
    Tfrm_duplicates& w = commands().duplicates();
    ASSERT_TRUE(w.isVisible());
    click(w, "cmd_find");
    // The wait runs the event loop, which a bare sleep would not, so the window can take in the
    // result of a search done away from it. It gives up after 30 seconds, and ASSERT then ends the
    // test before stale rows are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.searching(); }, 30000));
    QTableView& table = in<QTableView>(w, "grd_found");
    EXPECT_EQ(rows(table), (QStringList{"1|hash|5000|disks.db|3|Photos|beach.jpg",
                                        "1|hash|5000|disks.db|12|Backup|old/beach.jpg"}));
    // The bytes beyond one copy are (2 - 1) * 5000 = 5000 for this group. Record 20 is named
    // because it has contents but no scanned entries to compare.
    EXPECT_EQ(
        in<QLabel>(w, "lbl_status").text(),
        QStringLiteral("1 group of copies, 2 files, 5000 bytes beyond one copy of each\n"
                       "disks.db: these records keep no entries and were not compared (scan them again): "
                       "20"));

    // Enter on a file shows its record.
    table.setFocus();
    // Row 1 is the copy in record 12, so the number expected below tells it apart from the group's
    // other file in record 3.
    table.setCurrentIndex(table.model()->index(1, 0));
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("12"));

    table.selectRow(1);
    click(w, "cmd_copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("1\thash\t5000\tdisks.db\t12\tBackup\told/beach.jpg\n"));
    // With no row selected, Save is expected to write both rows; left selected, row 1 would blur
    // whether the selection or the list was saved.
    table.clearSelection();
    // The name is given without an extension, and the file is read back below with ".csv" added.
    const QString csv = h.dir().file(QStringLiteral("duplicates"));
    // The answers are queued before the click, because the dialogs come up while the click is
    // being handled.
    h.dialogs().expectSave(csv).expectMessage(QStringLiteral("Text file created"), Icon::Information,
                                              Buttons::Ok);
    click(w, "cmd_save");
    h.expectScriptDone("save");
    QFile f(csv + QStringLiteral(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ("group,basis,size,catalogue,NUM,path\r\n1,hash,5000," + disks +
                            ",3,beach.jpg\r\n1,hash,5000," + disks + ",12,old/beach.jpg\r\n")
                               .toUtf8());

    // A minimum size that is no number starts nothing; one above the files finds nothing.
    in<QLineEdit>(w, "txt_minsize").setText(QStringLiteral("big"));
    h.dialogs().expectError(QStringLiteral("big"));
    click(w, "cmd_find");
    h.expectScriptDone("not a number");
    // The refused search must leave the two rows of the earlier one in place.
    EXPECT_EQ(rows(table).size(), 2);
    // film.mkv, at 9000 bytes, is still above this minimum, but only record 12 holds it, so it
    // makes no group. The 5000-byte pair falls below and drops out.
    in<QLineEdit>(w, "txt_minsize").setText(QStringLiteral("6000"));
    click(w, "cmd_find");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.searching(); }, 30000));
    EXPECT_TRUE(rows(table).isEmpty());
    EXPECT_TRUE(
        in<QLabel>(w, "lbl_status").text().startsWith(QStringLiteral("No file is held by two records")));
}

TEST_F(CopiesWindows, EveryCatalogueNamesTheOneThatCannotBeRead) {
    const QString other = h.dir().file(QStringLiteral("other.db"));
    make_catalogue(other, {rec(7, "USB")});
    // Same name, size and fill as the notes.txt of record 3 in the open catalogue, so this pair
    // exists only when both catalogues are searched together. It is expected as group 2, after the
    // larger files of group 1.
    store_scan(other, 7, scan_of_files({{"notes.txt", 30, 'n'}}, true));
    const QString damaged = h.dir().file(QStringLiteral("damaged.db"));
    write(damaged, "not a catalogue");
    // The unreadable catalogue is listed ahead of the good one, so finding a match in other.db
    // shows that the failure did not end the search.
    h.settings().cfg_entries.push_back(CfgEntry{damaged, 1, 0});
    h.settings().cfg_entries.push_back(CfgEntry{other, 1, 0});
    h.trigger("mnu_duplicates");
    Tfrm_duplicates& w = commands().duplicates();
    in<QRadioButton>(w, "opt_every").setChecked(true);
    click(w, "cmd_find");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.searching(); }, 30000));
    EXPECT_EQ(rows(in<QTableView>(w, "grd_found")).first(),
              QStringLiteral("1|hash|5000|disks.db|3|Photos|beach.jpg"));
    EXPECT_TRUE(
        rows(in<QTableView>(w, "grd_found")).contains(QStringLiteral("2|hash|30|other.db|7|USB|notes.txt")));
    EXPECT_TRUE(in<QLabel>(w, "lbl_status")
                    .text()
                    .contains(QStringLiteral("Not searched: ") + damaged +
                              QStringLiteral(": this file is not a Kartabel catalogue")))
        << in<QLabel>(w, "lbl_status").text().toStdString();
}

TEST_F(CopiesWindows, CopiesOfAFolderAndCancelWhileItsFilesAreRead) {
    const QString work = h.dir().file(QStringLiteral("work"));
    write(work + QStringLiteral("/notes.txt"), "n");
    write(work + QStringLiteral("/film.mkv"), "f");
    write(work + QStringLiteral("/sub/deep.txt"), "d");
    h.trigger("mnu_copies");
    Tfrm_copies& w = commands().copies();
    ASSERT_TRUE(w.isVisible());
    h.dialogs().expectFolder(work);
    click(w, "cmd_browse");
    EXPECT_EQ(in<QLineEdit>(w, "txt_folder").text(), work);

    // The real comparison: the files' sizes match no medium's, so no file of the folder is held.
    click(w, "cmd_go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.comparing(); }, 30000));
    // Both names also occur in the scanned records, yet the count is 0: these files are one byte
    // long, against 30 and 9000 bytes there, and a shared name is not enough. sub/deep.txt is
    // absent until the recursive box is ticked.
    EXPECT_EQ(rows(in<QTableView>(w, "grd_copies")), (QStringList{"film.mkv|0|hash|", "notes.txt|0|hash|"}));
    in<QCheckBox>(w, "chk_recursive").setChecked(true);
    click(w, "cmd_go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.comparing(); }, 30000));
    EXPECT_EQ(rows(in<QTableView>(w, "grd_copies")).size(), 3);

    // A comparison that reads until it is stopped: its progress shows, and Cancel ends it at once.
    std::atomic<bool> stopped{false};
    w.set_finder([&](const std::vector<QString>&, const std::string&, const FolderCopiesOptions&,
                     const std::atomic<bool>& stop, const FolderProgress& progress) {
        // 3 << 20 is 3145728 bytes and 10 << 20 is 10485760, which the status line must show as "3
        // of 10 MB".
        progress(CopiesStep::Hashing, 3 << 20, 10 << 20);
        // The loop has no other way out than the stop flag, so the comparison is sure to be still
        // running when the checks after the click look at it.
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopped = true;
        FolderCopies c;
        c.stopped = true;
        return c;
    });
    click(w, "cmd_go");
    EXPECT_TRUE(w.comparing());
    QLabel& status = in<QLabel>(w, "lbl_status");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status.text().startsWith(QStringLiteral("Reading the folder's files... 3 of 10 MB")); },
        30000))
        << status.text().toStdString();
    EXPECT_FALSE(in<QPushButton>(w, "cmd_go").isEnabled());
    click(w, "cmd_stop");
    // Checked without any wait: Cancel must free the window at once, even if the finder has not
    // yet noticed the flag.
    EXPECT_FALSE(w.comparing());
    EXPECT_TRUE(in<QPushButton>(w, "cmd_go").isEnabled());
    // Confirms that the flag really reached the finder. The wait also keeps the local variable
    // alive until the finder, which holds it by reference, has written to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopped.load(); }, 30000));
}

TEST_F(CopiesWindows, GoToMediumFindsTheRecordOfAMediumMountedNow) {
    ScannedMedium usb = scan_of_files({{"a", 1}}, false);
    // Upper case here and lower case in the mounted volume below, so the match must ignore case.
    usb.medium.uuid = "1234-ABCD";
    store_scan(disks, 12, usb);
    std::vector<Volume> mounted = {Volume{"/media/usb1", "USB", true, "1234-abcd"},
                                   Volume{"/", "", false, "9999"}};
    // The list is captured by reference, so the later push_back and assignment change what the
    // next lookup sees without setting the system again.
    commands().set_volume_system(VolumeSystem{[&] { return mounted; }, volume_space});
    h.trigger("mnu_medium");
    // No choice was queued: with a single known medium the command must go to its record without
    // asking. The volume at "/" has an identifier no record carries and must not count.
    h.expectScriptDone("one known");
    EXPECT_EQ(h.shownNumber(), QStringLiteral("12"));

    h.trigger("mnu_n1st");
    ScannedMedium card = scan_of_files({{"b", 1}}, false);
    card.medium.uuid = "5555-0000";
    // Record 20 had no medium identifier from a scan before this, so storing the card's scan is
    // what makes it a second candidate.
    store_scan(disks, 20, card);
    mounted.push_back(Volume{"/media/card", "CARD", true, "5555-0000"});
    // The answer 1 counts from zero and so picks the second entry, record 20.
    h.dialogs().expectChoice(
        QStringLiteral("Several media mounted now are records of this catalogue. Which one?"),
        Icon::Confirmation,
        {QStringLiteral("&1 12 - Backup (/media/usb1)"),
         QStringLiteral("&2 20 - Never scanned (/media/card)"), QStringLiteral("&Cancel")},
        1);
    h.trigger("mnu_medium");
    h.expectScriptDone("two known");
    EXPECT_EQ(h.shownNumber(), QStringLiteral("20"));

    mounted = {Volume{"/", "", false, "9999"}};
    h.dialogs().expectMessage(QStringLiteral("No medium mounted now is a record of this catalogue"),
                              Icon::Information, Buttons::Ok);
    h.trigger("mnu_medium");
    h.expectScriptDone("none known");
}

TEST_F(CopiesWindows, EveryCaptionInBothLanguagesWithAccessKeysOfItsOwn) {
    h.trigger("mnu_duplicates");
    h.trigger("mnu_copies");
    // Both windows are already open and stay open, so the captions checked are those changed in
    // place by the language switch.
    for (const char* lng : {"mnu_fr", "mnu_us"}) {
        h.trigger(lng);
        // The new items' keys against every other item of their menu.
        for (const char* menu : {"pdn_tools", "pdn_search"}) {
            const QList<QAction*> actions = h.main().menu(QString::fromLatin1(menu))->actions();
            // A vector and not a set, since repeats must survive to be counted below. Entries
            // without an access key, such as separators, add nothing.
            std::vector<QChar> keys;
            for (const QAction* a : actions)
                if (const qsizetype amp = a->text().indexOf(u'&'); amp >= 0)
                    keys.push_back(a->text().at(amp + 1).toLower());
            for (const char* item : {"mnu_duplicates", "mnu_copies", "mnu_medium"}) {
                // The two menus share one list of new items, so an item that is not in the menu at
                // hand is passed over.
                if (!actions.contains(h.main().action(QString::fromLatin1(item)))) continue;
                const QString t = h.main().caption(item);
                ASSERT_GE(t.indexOf(u'&'), 0) << item;
                // The item's own key is in the list once, so a count of 2 means another entry of
                // the same menu uses it too.
                EXPECT_EQ(std::count(keys.begin(), keys.end(), t.at(t.indexOf(u'&') + 1).toLower()), 1)
                    << lng << ": " << t.toStdString();
            }
        }
        QWidget& d = commands().duplicates();
        // Keys need to differ only within one window, so each window is checked by a call of its
        // own.
        expectOwnKeys({in<QLabel>(d, "lbl_minsize").text(), in<QAbstractButton>(d, "opt_this").text(),
                       in<QAbstractButton>(d, "opt_every").text(), in<QAbstractButton>(d, "cmd_find").text(),
                       in<QAbstractButton>(d, "cmd_stop").text(), in<QAbstractButton>(d, "cmd_copy").text(),
                       in<QAbstractButton>(d, "cmd_save").text(), in<QAbstractButton>(d, "cmd_close").text()},
                      lng);
        QWidget& c = commands().copies();
        expectOwnKeys({in<QLabel>(c, "lbl_folder").text(), in<QAbstractButton>(c, "cmd_browse").text(),
                       in<QAbstractButton>(c, "chk_recursive").text(),
                       in<QAbstractButton>(c, "opt_this").text(), in<QAbstractButton>(c, "opt_every").text(),
                       in<QAbstractButton>(c, "cmd_go").text(), in<QAbstractButton>(c, "cmd_stop").text(),
                       in<QAbstractButton>(c, "cmd_copy").text(), in<QAbstractButton>(c, "cmd_save").text(),
                       in<QAbstractButton>(c, "cmd_close").text()},
                      lng);
        // A label can't take the focus itself; its access key moves to the buddy, so without this
        // link the key would not reach the field.
        EXPECT_EQ(in<QLabel>(d, "lbl_minsize").buddy(), &in<QLineEdit>(d, "txt_minsize"));
        EXPECT_EQ(in<QLabel>(c, "lbl_folder").buddy(), &in<QLineEdit>(c, "txt_folder"));
    }
    // The loop ended in English, so French has to be chosen again before the titles are compared.
    h.trigger("mnu_fr");
    EXPECT_EQ(commands().duplicates().windowTitle(), QStringLiteral("Doublons"));
    EXPECT_EQ(commands().copies().model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Fichier"));
    EXPECT_EQ(h.main().caption("mnu_copies"), QStringLiteral("&Copies d'un dossier..."));
}

} // namespace
} // namespace ktb::test

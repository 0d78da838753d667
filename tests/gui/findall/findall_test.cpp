// Records > Find all through the window: the search as the person types, a new text in place of a running
// search, the limit, every catalogue with some that cannot be read, and a match shown in the main window,
// from another catalogue, from outside the selection view, and never over a record in editing.
#include "core/catalogue/catalogue.h"
#include "gui/findall/findall_commands.h"
#include "gui/findall/findall_window.h"
#include "gui/findall/found_model.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <set>

namespace ktb::test {
namespace {

const QString kEditing = QStringLiteral(
    "A record is being edited: save it or cancel its changes on the navigator, then show the match again.");

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class FindAllWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The open catalogue, stored out of number order; records 3 and 7 selected.
        disks = h.openNew(QStringLiteral("disks.db"),
                          {rec(7, "Old Disks", "img", "photos\\DISK1.jpg\r\nnotes.txt\r\ndisk2.jpg\r\n", 1),
                           rec(3, "Letters", "doc", "letters\\jean.doc\r\n", 1),
                           rec(5, "Music", "disk", "mp3\\track.mp3\r\n", 0)});
        h.expectScriptDone("open");
        h.trigger("mnu_findall");
        ASSERT_TRUE(w().isVisible());
    }

    Tfrm_findall& w() { return h.program().findall.window(); }
    template <typename T> T& in(const char* name) {
        T* c = w().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    QLineEdit& field() { return in<QLineEdit>("txt_text"); }
    QTableView& table() { return in<QTableView>("grd_found"); }
    QString status() { return in<QLabel>("lbl_status").text(); }

    // Waits until the search of `text` has ended.
    void waitFor(const QString& text) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return w().searched() == text && w().end().has_value(); }, 30000))
            << text.toStdString();
    }
    // Types `text` over the field and waits for its search.
    void search(const QString& text) {
        field().clear();
        QTest::keyClicks(&field(), text);
        waitFor(text);
    }
    // The rows as the table shows them: catalogue, number, Files, line.
    QStringList rows() {
        QStringList out;
        const QAbstractItemModel& m = *table().model();
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            // The match itself; its entry's figures are checked on their own.
            for (int c = 0; c < FoundModel::Size; ++c)
                cells << m.index(r, c).data().toString();
            out << cells.join(u'|');
        }
        return out;
    }
    void doubleClick(int row) {
        table().scrollTo(table().model()->index(row, 0));
        const QRect cell = table().visualRect(table().model()->index(row, 3));
        ASSERT_TRUE(table().viewport()->rect().contains(cell.center())) << row;
        // The press that a double-click begins with, then the double-click itself.
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, cell.center());
    }
    QPlainTextEdit& memo() { return *h.main().findChild<QPlainTextEdit*>(QStringLiteral("DBM_dsc")); }

    Harness h;
    QString disks;
};

TEST_F(FindAllWindow, SearchesWhenThePersonPausesOrPressesEnterInTheFoundOrderOrByAColumn) {
    QTest::keyClicks(&field(), QStringLiteral("disk"));
    EXPECT_TRUE(w().searched().isEmpty()) << "a search for each key typed";
    waitFor(QStringLiteral("disk"));
    // The view's order, the fields before the lines; the selection mark plays no part in This catalogue.
    const QStringList found{"disks.db|5|Music|disk", "disks.db|7|Old Disks|Old Disks",
                            "disks.db|7|Old Disks|photos\\DISK1.jpg", "disks.db|7|Old Disks|disk2.jpg"};
    EXPECT_EQ(rows(), found);
    EXPECT_EQ(status(), QStringLiteral("4 matches in 2 records"));

    // Sorted by a column, then back to the found order.
    table().sortByColumn(FoundModel::Line, Qt::AscendingOrder);
    EXPECT_EQ(rows(), (QStringList{found[0], found[3], found[1], found[2]}));
    table().sortByColumn(FoundModel::Number, Qt::DescendingOrder);
    EXPECT_TRUE(rows().first().startsWith(QStringLiteral("disks.db|7|")));
    EXPECT_EQ(rows().last(), found[0]);
    table().sortByColumn(-1, Qt::AscendingOrder);
    EXPECT_EQ(rows(), found);

    // Enter searches at once; a text found nowhere says so as Find does.
    field().setText(QStringLiteral("jean"));
    QTest::keyClick(&field(), Qt::Key_Return);
    EXPECT_EQ(w().searched(), QStringLiteral("jean"));
    waitFor(QStringLiteral("jean"));
    EXPECT_EQ(rows(), QStringList{"disks.db|3|Letters|letters\\jean.doc"});
    EXPECT_EQ(status(), QStringLiteral("1 match in 1 record"));
    search(QString::fromUtf8("ÉTÉ"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(status(), QString::fromUtf8("Not found: ÉTÉ"));
    // An empty text searches nothing and says nothing.
    field().clear();
    QTest::keyClick(&field(), Qt::Key_Return);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(status(), QString());
    h.expectScriptDone();
}

// Another program holds a catalogue locked while it writes.
class Locked {
public:
    explicit Locked(const QString& path) : db_(path.toStdString(), sql::Database::Mode::ReadWrite) {
        db_.exec("BEGIN EXCLUSIVE");
    }
    ~Locked() { db_.exec("ROLLBACK"); }

private:
    sql::Database db_;
};

TEST_F(FindAllWindow, EveryCatalogueNamesThoseItCannotSearchAndSearchesTheOthers) {
    const QString second = h.dir().file(QStringLiteral("second.db"));
    make_catalogue(second, {rec(1, "Backup", "disk", "DISK\\a.txt\r\n")});
    const QString missing = h.dir().file(QStringLiteral("missing.db"));
    const QString cut = h.dir().file(QStringLiteral("cut.db"));
    put_file(cut, file_bytes(second).left(70000));
    for (const QString& p : {missing, second, cut})
        h.settings().cfg_entries.push_back(CfgEntry{p});
    in<QRadioButton>("opt_every").click();
    search(QStringLiteral("disk"));
    EXPECT_EQ(rows(), (QStringList{"disks.db|5|Music|disk", "disks.db|7|Old Disks|Old Disks",
                                   "disks.db|7|Old Disks|photos\\DISK1.jpg", "disks.db|7|Old Disks|disk2.jpg",
                                   "second.db|1|Backup|disk", "second.db|1|Backup|DISK\\a.txt"}));
    EXPECT_EQ(status(), QStringLiteral("6 matches in 3 records\n"
                                       "Not searched: %1: this file does not exist\n"
                                       "Not searched: %2: this catalogue file is damaged (file cut short)")
                            .arg(missing, cut));
    // The status follows the language, as every caption does.
    h.trigger("mnu_fr");
    EXPECT_TRUE(
        status().startsWith(QStringLiteral("6 correspondances dans 3 enregistrements\nNon cherché: ")));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Rechercher tout"));
    EXPECT_EQ(in<QRadioButton>("opt_every").text(), QStringLiteral("Tous les cata&logues"));
    EXPECT_EQ(table().model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Numéro"));
    h.trigger("mnu_us");
    EXPECT_EQ(in<QPushButton>("cmd_save").text(), QStringLiteral("&Save..."));
    EXPECT_EQ(in<QLabel>("lbl_text").buddy(), &field());
    // Each label and button has an access key of its own, in each language.
    for (const char* lng : {"mnu_fr", "mnu_us"}) {
        h.trigger(lng);
        QStringList texts{in<QLabel>("lbl_text").text()};
        for (const char* b : {"opt_this", "opt_every", "cmd_copy", "cmd_save", "cmd_close"})
            texts << w().findChild<QAbstractButton*>(QString::fromLatin1(b))->text();
        std::set<QChar> keys;
        for (const QString& t : texts) {
            const qsizetype amp = t.indexOf(u'&');
            ASSERT_GE(amp, 0) << lng << ": " << t.toStdString();
            EXPECT_TRUE(keys.insert(t.at(amp + 1).toLower()).second) << lng << ": " << t.toStdString();
        }
    }

    // A catalogue busy in another program is waited for a moment, then named; a new text meanwhile stops
    // the search under way, and only the new text's matches show.
    {
        const Locked lock(second);
        field().setText(QStringLiteral("disk"));
        QTest::keyClick(&field(), Qt::Key_Return);
        // The open catalogue's matches show while the search waits for the busy one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rows().size() == 4; }, 30000));
        EXPECT_TRUE(w().searching());
        EXPECT_TRUE(status().startsWith(QStringLiteral("Searching... 4 matches in 2 records\n")))
            << status().toStdString();
        search(QStringLiteral("letters"));
        EXPECT_EQ(rows(),
                  (QStringList{"disks.db|3|Letters|Letters", "disks.db|3|Letters|letters\\jean.doc"}));
        EXPECT_TRUE(
            status().contains(second + QStringLiteral(": the catalogue is in use by another program")))
            << status().toStdString();
    }
    h.expectScriptDone();
}

// A matching line shows the size and modification time of its entry as the record's scan saw them; blank for
// a field, for a record scanned before entries were kept, and for one whose contents another program changed
// since. Sorted by size, the known sizes come first, by number.
TEST_F(FindAllWindow, AMatchingLineShowsTheSizeAndTimeOfItsEntry) {
    const QString scans = h.dir().file(QStringLiteral("scans.db"));
    const ScannedMedium tree = scan_of_tree({"DATA/", "README.TXT", "DATA/X.DAT", "DATA/README.md"});
    {
        const auto c = Catalogue::create(scans);
        for (const std::int64_t num : {1, 2}) {
            FieldChanges f;
            f[NUM] = QString::number(num);
            f[BAS] = QStringLiteral("Scanned");
            c->insert(f, &tree);
        }
        FieldChanges plain;
        plain[NUM] = QStringLiteral("3");
        plain[DSC] = QStringLiteral("readme.txt\r\n");
        c->insert(plain);
    }
    exec_sql(scans, "UPDATE contents SET DSC = DSC || 'added by hand' || char(13, 10) WHERE id = 2");
    h.openCatalogue(scans);
    h.expectScriptDone("open");
    search(QStringLiteral("readme"));
    const QAbstractItemModel& m = *table().model();
    QStringList got;
    for (int r = 0; r < m.rowCount(); ++r)
        got << QStringList{m.index(r, FoundModel::Number).data().toString(),
                           m.index(r, FoundModel::Line).data().toString(),
                           m.index(r, FoundModel::Size).data().toString(),
                           m.index(r, FoundModel::Modified).data().toString()}
                   .join(u'|');
    // scan_of_tree: each file's size is its place times 1000, its time 1700000000 plus its place.
    EXPECT_EQ(got, (QStringList{"1|readme.txt|1000|2023-11-14T22:13:21Z",
                                "1|data\\readme.md|3000|2023-11-14T22:13:23Z", "2|readme.txt||",
                                "2|data\\readme.md||", "3|readme.txt||"}));
    EXPECT_EQ(m.headerData(FoundModel::Size, Qt::Horizontal).toString(), QStringLiteral("Size"));
    EXPECT_EQ(m.headerData(FoundModel::Modified, Qt::Horizontal).toString(), QStringLiteral("Modified"));
    table().sortByColumn(FoundModel::Size, Qt::AscendingOrder);
    QStringList sizes;
    for (int r = 0; r < m.rowCount(); ++r)
        sizes << m.index(r, FoundModel::Size).data().toString();
    EXPECT_EQ(sizes, (QStringList{"1000", "3000", "", "", ""}));
}

TEST_F(FindAllWindow, StopsAtTenThousandMatchesAndSaysSo) {
    std::vector<RecordSpec> many;
    for (int i = 1; i <= 2001; ++i)
        many.push_back(rec(i, QStringLiteral("Box %1").arg(i), {},
                           QStringLiteral("a.disk\r\nb.disk\r\n"
                                          "c.disk\r\nd.disk\r\n"
                                          "e.disk\r\n")));
    h.openNew(QStringLiteral("many.db"), many);
    h.expectScriptDone("open");
    search(QStringLiteral("DISK"));
    EXPECT_EQ(w().end(), FindAllEnd::Limit);
    EXPECT_EQ(table().model()->rowCount(), 10000);
    EXPECT_EQ(
        status(),
        QStringLiteral("10000 matches in 2000 records; the search stopped at the limit of 10000 matches"));
}

TEST_F(FindAllWindow, AMatchOfAnotherCatalogueOpensItAsOpenDoes) {
    const QString second = h.dir().file(QStringLiteral("second.db"));
    make_catalogue(second,
                   {rec(4, "Backup", {}, "one\r\ntwo\r\nold\\Disk3.jpg\r\n"), rec(2, "Photos", {}, "x\r\n")});
    h.settings().cfg_entries.push_back(CfgEntry{second});
    in<QRadioButton>("opt_every").click();
    search(QStringLiteral("disk3"));
    ASSERT_EQ(rows(), QStringList{"second.db|4|Backup|old\\Disk3.jpg"});

    doubleClick(0);
    h.expectScriptDone("double-click");
    EXPECT_EQ(h.catalogue().catalogue().path(), second);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("4"));
    EXPECT_EQ(memo().textCursor().selectedText(), QStringLiteral("old\\Disk3.jpg"));
    EXPECT_EQ(memo().textCursor().blockNumber(), 2);

    // Back in the first catalogue by Enter on a row; one that is no catalogue any more is refused as Open
    // refuses it, and the open catalogue stays.
    search(QStringLiteral("DISK2"));
    ASSERT_EQ(rows(), QStringList{"disks.db|7|Old Disks|disk2.jpg"});
    table().setFocus();
    table().setCurrentIndex(table().model()->index(0, 0));
    QTest::keyClick(&table(), Qt::Key_Return);
    h.expectScriptDone("Enter");
    EXPECT_EQ(h.catalogue().catalogue().path(), disks);
    EXPECT_EQ(memo().textCursor().selectedText(), QStringLiteral("disk2.jpg"));

    search(QStringLiteral("disk3"));
    put_file(second, "not a catalogue any more\n");
    h.dialogs().expectError(second + QStringLiteral(": this file is not a Kartabel catalogue"));
    doubleClick(0);
    h.expectScriptDone("refused");
    EXPECT_EQ(h.catalogue().catalogue().path(), disks);
}

TEST_F(FindAllWindow, AMatchOutsideTheSelectionShowsTheFullViewOneInsideKeepsIt) {
    h.catalogue().open_selection_view();
    // This catalogue searches the view shown: the selected records alone.
    search(QStringLiteral("t"));
    const QString jean = QStringLiteral("disks.db|3|Letters|letters\\jean.doc");
    EXPECT_EQ(rows(),
              (QStringList{"disks.db|3|Letters|Letters", jean, "disks.db|7|Old Disks|photos\\DISK1.jpg",
                           "disks.db|7|Old Disks|notes.txt"}));
    doubleClick(3);
    EXPECT_EQ(h.cursor().kind(), ViewKind::Selection);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("7"));
    EXPECT_EQ(memo().textCursor().selectedText(), QStringLiteral("notes.txt"));
    // A row of a sorted table is the match it shows.
    table().sortByColumn(FoundModel::Line, Qt::DescendingOrder);
    ASSERT_EQ(rows().indexOf(jean), 2);
    doubleClick(2);
    EXPECT_EQ(h.cursor().kind(), ViewKind::Selection);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("3"));
    EXPECT_EQ(memo().textCursor().selectedText(), QStringLiteral("letters\\jean.doc"));

    // Every catalogue searches the full view of each.
    in<QRadioButton>("opt_every").click();
    waitFor(QStringLiteral("t"));
    const QString track = QStringLiteral("disks.db|5|Music|mp3\\track.mp3");
    ASSERT_EQ(rows().size(), 5);
    const int row = static_cast<int>(rows().indexOf(track));
    ASSERT_GE(row, 0);
    doubleClick(row);
    h.expectScriptDone();
    EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered);
    EXPECT_FALSE(h.catalogue().sel_view());
    EXPECT_EQ(h.shownNumber(), QStringLiteral("5"));
    EXPECT_EQ(memo().textCursor().selectedText(), QStringLiteral("mp3\\track.mp3"));
}

TEST_F(FindAllWindow, ARecordInEditingIsNeverLeft) {
    search(QStringLiteral("disk"));
    h.trigger("mnu_mod"); // record 3, the first of the view
    ASSERT_TRUE(h.cursor().editing());
    auto* bas = h.main().findChild<QLineEdit*>(QStringLiteral("DBE_bas"));
    bas->setText(QStringLiteral("Letters, typed"));
    bas->setModified(true);
    h.dialogs().expectMessage(kEditing, Icon::Warning, Buttons::Ok);
    doubleClick(1);
    h.expectScriptDone("refused");
    EXPECT_TRUE(h.cursor().editing());
    EXPECT_EQ(h.shownNumber(), QStringLiteral("3"));
    EXPECT_EQ(bas->text(), QStringLiteral("Letters, typed"));
    // Once the edit is stored, the match shows.
    h.main().navigator().press(NavButton::Post);
    doubleClick(1);
    h.expectScriptDone("after Post");
    EXPECT_EQ(h.shownNumber(), QStringLiteral("7"));
    EXPECT_EQ(stored_records(disks)[1].bas, QStringLiteral("Letters, typed"));
}

TEST_F(FindAllWindow, AMatchDeletedSinceTheSearchIsSaidGoneAndNothingMoves) {
    h.catalogue().open_selection_view();
    in<QRadioButton>("opt_every").click();
    search(QStringLiteral("track"));
    ASSERT_EQ(rows(), QStringList{"disks.db|5|Music|mp3\\track.mp3"});
    exec_sql(disks, "DELETE FROM record WHERE NUM = 5");
    h.dialogs().expectMessage(
        QStringLiteral("This record is no longer in the catalogue; search again to see what "
                       "it holds now: 5"),
        Icon::Warning, Buttons::Ok);
    doubleClick(0);
    h.expectScriptDone();
    EXPECT_EQ(h.cursor().kind(), ViewKind::Selection);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("3"));
}

TEST_F(FindAllWindow, CopyAndSaveTheRowsChosen) {
    search(QStringLiteral("disk"));
    EXPECT_FALSE(in<QPushButton>("cmd_copy").isEnabled());
    table().selectRow(1);
    table().selectionModel()->select(table().model()->index(3, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    click(w(), "cmd_copy");
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("disks.db\t7\tOld Disks\tOld Disks\t\t\ndisks.db\t7\tOld Disks\tdisk2.jpg\t\t\n"));

    const QString csv = h.dir().file(QStringLiteral("found"));
    h.dialogs().expectSave(csv);
    h.dialogs().expectMessage(QStringLiteral("Text file created"), Icon::Information, Buttons::Ok);
    click(w(), "cmd_save");
    h.expectScriptDone("save");
    EXPECT_EQ(file_bytes(csv + QStringLiteral(".csv")),
              QByteArray("Catalogue,Number,Files,Matching line,Size,Modified\r\n"
                         "disks.db,7,Old Disks,Old Disks,,\r\n"
                         "disks.db,7,Old Disks,disk2.jpg,,\r\n"));
    // Never over the open catalogue.
    h.dialogs().expectSave(disks);
    h.dialogs().expectError(QStringLiteral("it is the open catalogue"));
    click(w(), "cmd_save");
    h.expectScriptDone("refused");
    EXPECT_EQ(count_rows(disks, "record"), 3);
}

} // namespace
} // namespace ktb::test

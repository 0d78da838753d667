// Records > Browse through the window: it follows the main window both ways (but never moves it in the middle
// of an edit), keeps up with a Post, a Delete, a filter run and another program's change by itself, shows a
// medium's folders, entries and what fills them, speaks both languages at run time, keeps its place, and
// shows a match of Find all.
#include "core/catalogue/catalogue.h"
#include "gui/browse/browse_commands.h"
#include "gui/browse/browse_window.h"
#include "gui/browse/treemap_view.h"
#include "gui/browse/window_place.h"
#include "gui/findall/findall_commands.h"
#include "gui/findall/findall_window.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace ktb::test {
namespace {

const QString kAskDelete = QStringLiteral("Are you sure you want to remove this record: ");
const QString kDeleted = QStringLiteral("Record deleted: ");
const QString kScanAgain = QStringLiteral("Scan this medium again to see sizes and dates");

// Record 12 keeps what its scan saw; 3 was scanned before entries were kept; 7 holds nothing.
class BrowseWindow : public ::testing::Test {
protected:
    void SetUp() override {
        path = h.dir().file(QStringLiteral("disks.db"));
        make_catalogue(path, {rec(12, "Holidays", "jpg"),
                              rec(3, "Letters", "doc", "[mail]\r\nmail\\jean.doc\r\n"), rec(7, "Empty")});
        {
            const auto c = Catalogue::open(path);
            const std::int64_t id = id_of(*c, 12);
            c->update(id, *c->stored(id), FieldChanges{}, &scan);
        }
        h.openCatalogue(path);
        h.expectScriptDone("open");
    }
    static std::int64_t id_of(Catalogue& c, std::int64_t num) {
        for (const Row& r : c.rows(ViewKind::FullOrdered))
            if (r.num == num) return r.id;
        ADD_FAILURE() << "no record " << num;
        return 0;
    }
    Tfrm_browse& w() { return h.program().browse.window(); }
    template <typename T> T& in(const char* name) {
        T* c = w().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    QTableView& media() { return in<QTableView>("tbl_media"); }
    QTableView& files() { return in<QTableView>("tbl_files"); }
    QTreeView& tree() { return in<QTreeView>("tre_folders"); }
    QString status() { return in<QLabel>("lbl_status").text(); }
    void open() {
        h.trigger("mnu_browse");
        ASSERT_TRUE(w().isVisible());
        settle();
    }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w().reading(); }, 20000));
    }
    // A column of every row of a table, as it shows them.
    static QStringList column(const QAbstractItemView& v, int c) {
        QStringList out;
        for (int r = 0; r < v.model()->rowCount(); ++r)
            out << v.model()->index(r, c).data().toString();
        return out;
    }
    QString chosenNumber() { return media().currentIndex().siblingAtColumn(0).data().toString(); }
    // Clicks a row of the media table as the person would.
    void clickRow(int row) {
        const QRect cell = media().visualRect(media().model()->index(row, 1));
        QTest::mouseClick(media().viewport(), Qt::LeftButton, {}, cell.center());
        settle();
    }
    int rowOf(const QAbstractItemView& v, int c, const QString& text) {
        return static_cast<int>(column(v, c).indexOf(text));
    }

    Harness h;
    QString path;
    ScannedMedium scan = scan_of_tree(
        {"Photos/", "README.TXT", "Photos/2019/", "Photos/a.jpg", "Photos/2019/b.jpg", "Photos/2019/c.mkv"});
};

TEST_F(BrowseWindow, FollowsTheMainWindowBothWaysButNeverMovesItInAnEdit) {
    QAction* item = h.main().action(QStringLiteral("mnu_browse"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(w().objectName(), QStringLiteral("frm_browse"));
    EXPECT_FALSE(w().isModal());
    EXPECT_EQ(column(media(), 0), (QStringList{"3", "7", "12"}));
    EXPECT_EQ(chosenNumber(), QStringLiteral("3"));

    // The main window moves: its record is chosen, and its medium shown.
    h.trigger("mnu_nlst");
    settle();
    EXPECT_EQ(chosenNumber(), QStringLiteral("12"));
    EXPECT_EQ(tree().model()->index(0, 0).data().toString(), QStringLiteral("HOLIDAYS"));
    // A row chosen: the main window goes to it.
    clickRow(1);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("7"));
    // Sorted by another column, the rows still lead to their records.
    media().sortByColumn(MediaModel::Files, Qt::DescendingOrder);
    EXPECT_EQ(column(media(), 0), (QStringList{"3", "12", "7"})); // Letters, Holidays, Empty
    clickRow(1);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("12"));

    // In the middle of an edit the table shows another medium, and the main window stays on the record.
    h.trigger("mnu_mod");
    ASSERT_TRUE(h.cursor().editing());
    clickRow(0);
    EXPECT_EQ(chosenNumber(), QStringLiteral("3"));
    EXPECT_EQ(tree().model()->index(0, 0).data().toString(), QStringLiteral("Letters"));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("12"));
    EXPECT_TRUE(h.cursor().editing());
    h.main().navigator().press(NavButton::Cancel);
    settle();
    EXPECT_EQ(h.shownNumber(), QStringLiteral("12"));
    EXPECT_EQ(chosenNumber(), QStringLiteral("12"));
    h.expectScriptDone();
}

TEST_F(BrowseWindow, APostADeleteAFilterRunAndAnotherProgramsChangeShowByThemselves) {
    ASSERT_NO_FATAL_FAILURE(open());
    // A Post.
    h.trigger("mnu_mod");
    auto* bas = h.main().findChild<QLineEdit*>(QStringLiteral("DBE_bas"));
    bas->setText(QStringLiteral("Letters, kept"));
    bas->setModified(true);
    h.main().navigator().press(NavButton::Post);
    settle();
    EXPECT_EQ(media().model()->index(0, MediaModel::Files).data().toString(),
              QStringLiteral("Letters, kept"));
    // A filter run: the records out of the selection show as such.
    h.dialogs().expectModal(QStringLiteral("Frm_filter"), [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("txt_fnum_bi"))->setText(QStringLiteral("7"));
        click(d, "cmd_oke");
    });
    h.trigger("Mnu_define");
    h.expectScriptDone("filter");
    settle();
    const auto in_view = [&](int row) {
        return media().model()->index(row, 0).data(MediaModel::InViewRole).toBool();
    };
    EXPECT_TRUE(in_view(0));
    EXPECT_TRUE(in_view(1));
    EXPECT_FALSE(in_view(2));
    // A Delete.
    h.dialogs().expectMessage(kAskDelete + QStringLiteral("3"), Icon::Confirmation, Buttons::OkCancel, true);
    h.dialogs().expectMessage(kDeleted + QStringLiteral("3"), Icon::Information, Buttons::Ok);
    h.trigger("mnu_del");
    h.expectScriptDone("delete");
    settle();
    EXPECT_EQ(column(media(), 0), (QStringList{"7", "12"}));
    // Another program adds a record and renames one: seen at the main window's next look.
    exec_sql(path, "INSERT INTO record (NUM, BAS, SEL) VALUES (9, 'theirs', 1);"
                   "UPDATE record SET BAS = 'Empty, theirs' WHERE NUM = 7");
    ASSERT_TRUE(QTest::qWaitFor([&] { return column(media(), 0).size() == 3; }, 20000));
    settle();
    EXPECT_EQ(column(media(), MediaModel::Files), (QStringList{"Empty, theirs", "theirs", "Holidays"}));
    // Another catalogue opened: the table follows.
    h.openNew(QStringLiteral("other.db"), {rec(40, "forty")});
    settle();
    EXPECT_EQ(column(media(), 0), QStringList{"40"});
    EXPECT_TRUE(w().windowTitle().endsWith(QStringLiteral("other.db")));
}

TEST_F(BrowseWindow, AMediumsFoldersEntriesAndWhatFillsIt) {
    h.trigger("mnu_nlst"); // record 12
    ASSERT_NO_FATAL_FAILURE(open());
    // The root holds Photos and README.TXT: 3000 + 4000 + 5000 bytes below Photos, 1000 in the file.
    EXPECT_EQ(column(files(), FilesModel::Name), (QStringList{"Photos", "README.TXT"}));
    EXPECT_EQ(files().model()->index(0, FilesModel::Size).data().toString(), QStringLiteral("11.7 KB"));
    EXPECT_EQ(files().model()->index(0, FilesModel::Size).data(Qt::ToolTipRole).toString(),
              QStringLiteral("12,000 bytes"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("HOLIDAYS: 4 files, 2 folders,")));
    auto& picture = in<TreemapView>("pic_usage");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.legend().isEmpty(); }, 20000));
    EXPECT_TRUE(picture.legend().contains(QStringLiteral("Documents 8%"))); // README.TXT: 1000 of 13000

    // A double click on a folder opens it; Copy gives the paths of the entries chosen.
    const QRect photos = files().visualRect(files().model()->index(0, 0));
    // The press that a double click begins with, then the double click itself.
    QTest::mouseClick(files().viewport(), Qt::LeftButton, {}, photos.center());
    QTest::mouseDClick(files().viewport(), Qt::LeftButton, {}, photos.center());
    settle();
    EXPECT_EQ(column(files(), FilesModel::Name), (QStringList{"2019", "a.jpg"}));
    EXPECT_EQ(tree().currentIndex().data().toString(), QStringLiteral("Photos"));
    files().selectAll();
    click(w(), "cmd_copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Photos/2019\nPhotos/a.jpg\n"));

    // A click on a folder's area in the picture opens it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return picture.tile_at({5, 5}) >= 0 && w().medium().treemap_node() == w().medium().chosen();
        },
        20000));
    int folder = -1;
    for (int t = 0; t < static_cast<int>(w().medium().treemap().tiles.size()); ++t)
        if (w().medium().treemap().tiles[static_cast<std::size_t>(t)].name == "2019") folder = t;
    ASSERT_GE(folder, 0);
    const QRectF area = picture.tile_rect(folder);
    QTest::mouseClick(&picture, Qt::LeftButton, {},
                      QPoint(int(area.x() + area.width() / 2), int(area.bottom() - 2)));
    settle();
    EXPECT_EQ(tree().currentIndex().data().toString(), QStringLiteral("2019"));
    EXPECT_EQ(column(files(), FilesModel::Name), (QStringList{"b.jpg", "c.mkv"}));

    // A record scanned before entries were kept: its lines, no size, and what to do about it.
    media().setCurrentIndex(media().model()->index(0, 0)); // record 3
    settle();
    EXPECT_EQ(column(files(), FilesModel::Name), QStringList{"mail"});
    EXPECT_EQ(files().model()->index(0, FilesModel::Size).data().toString(), QString());
    EXPECT_TRUE(status().contains(kScanAgain)) << status().toStdString();
    EXPECT_FALSE(picture.message().isEmpty());
    h.expectScriptDone();
}

TEST_F(BrowseWindow, ARecordEditedAfterItsScanSaysSo) {
    h.trigger("mnu_nlst");
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(status().contains(QStringLiteral("edited")));
    // README.TXT's line taken out by hand.
    h.trigger("mnu_mod");
    auto* memo = h.main().findChild<QPlainTextEdit*>(QStringLiteral("DBM_dsc"));
    QStringList lines = memo->toPlainText().split(u'\n');
    lines.removeAt(1);
    memo->setPlainText(lines.join(u'\n'));
    h.main().navigator().press(NavButton::Post);
    settle();
    EXPECT_TRUE(status().contains(QStringLiteral("edited after the scan"))) << status().toStdString();
    EXPECT_EQ(column(files(), FilesModel::Name), QStringList{"Photos"});
}

TEST_F(BrowseWindow, SpeaksBothLanguagesAtRunTime) {
    ASSERT_NO_FATAL_FAILURE(open()); // on record 3
    const auto header = [&](int c) { return media().model()->headerData(c, Qt::Horizontal).toString(); };
    for (const char* lng : {"mnu_fr", "mnu_us"}) {
        h.trigger(lng);
        const bool fr = std::string_view(lng) == "mnu_fr";
        EXPECT_EQ(w().windowTitle(),
                  fr ? QStringLiteral("Parcourir - disks.db") : QStringLiteral("Browse - disks.db"));
        EXPECT_EQ(in<QLabel>("lbl_filter").text(),
                  fr ? QStringLiteral("Fil&tre:") : QStringLiteral("&Filter:"));
        EXPECT_EQ(header(MediaModel::Number), fr ? QString::fromUtf8("Numéro") : QStringLiteral("Number"));
        EXPECT_EQ(in<QPushButton>("cmd_close").text(),
                  fr ? QStringLiteral("&Fermer") : QStringLiteral("C&lose"));
        EXPECT_TRUE(
            status().contains(fr ? QString::fromUtf8("Analyser à nouveau ce support pour voir les tailles et "
                                                     "les dates")
                                 : kScanAgain))
            << lng;
    }
}

TEST_F(BrowseWindow, TheFilterNarrowsTheTableAsThePersonTypes) {
    ASSERT_NO_FATAL_FAILURE(open());
    QTest::keyClicks(&in<QLineEdit>("txt_filter"), QStringLiteral("l"));
    EXPECT_EQ(column(media(), 0), (QStringList{"3", "12"})); // Letters, Holidays
    QTest::keyClicks(&in<QLineEdit>("txt_filter"), QStringLiteral("et"));
    EXPECT_EQ(column(media(), 0), QStringList{"3"});
}

TEST_F(BrowseWindow, KeepsItsPlaceFromOneRunToTheNext) {
    ASSERT_NO_FATAL_FAILURE(open());
    w().setGeometry(QRect(QPoint(60, 50), QSize(700, 500)));
    const QRect placed = w().geometry();
    w().close();
    EXPECT_TRUE(QFile::exists(window_place_file(h.cfgFile())));
    // As the next run of the program builds it.
    Tfrm_browse again(h.session(), h.main());
    again.present();
    EXPECT_EQ(again.size(), placed.size());
    // A window of the size it comes in fits a screen of 1366 by 768, its title bar and a panel included.
    EXPECT_LE(Tfrm_browse::kDefaultSize.width(), 1366);
    EXPECT_LE(Tfrm_browse::kDefaultSize.height(), 768 - 80);
    EXPECT_LE(w().minimumSizeHint().width(), 1366);
    EXPECT_LE(w().minimumSizeHint().height(), 768 - 80);
}

TEST_F(BrowseWindow, FindAllShowsAMatchInBrowseWithItsEntryChosen) {
    h.trigger("mnu_findall");
    Tfrm_findall& found = h.program().findall.window();
    auto* text = found.findChild<QLineEdit*>(QStringLiteral("txt_text"));
    text->setText(QStringLiteral("c.mkv"));
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.end().has_value(); }, 20000));
    auto* table = found.findChild<QTableView*>(QStringLiteral("grd_found"));
    ASSERT_EQ(table->model()->rowCount(), 1);
    for (const bool by_key : {false, true}) {
        w().close();
        table->setCurrentIndex(table->model()->index(0, 0));
        if (by_key)
            QTest::keyClick(table, Qt::Key_Return, Qt::ShiftModifier);
        else
            click(found, "cmd_browse");
        ASSERT_TRUE(w().isVisible()) << by_key;
        settle();
        EXPECT_EQ(chosenNumber(), QStringLiteral("12")) << by_key;
        EXPECT_EQ(tree().currentIndex().data().toString(), QStringLiteral("2019")) << by_key;
        const QModelIndexList chosen = files().selectionModel()->selectedRows(FilesModel::Name);
        ASSERT_EQ(chosen.size(), 1) << by_key;
        EXPECT_EQ(chosen.front().data().toString(), QStringLiteral("c.mkv")) << by_key;
        // The main window moves to it too.
        EXPECT_EQ(h.shownNumber(), QStringLiteral("12")) << by_key;
        h.trigger("mnu_n1st");
    }
    h.expectScriptDone();
}

} // namespace
} // namespace ktb::test

#include "core/base/native_path.h"
#include "core/catalogue/catalogue.h"
#include "gui/toolkit/drive_box.h"
#include "gui/toolkit/open_file_dialog.h"
#include "gui/toolkit/qt_dialogs.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb::test {
namespace {

const QString kCafeShown = QStringLiteral("caf\uFFFD.db");

// The names a view shows, in its order.
QStringList listed(const QAbstractItemView& view) {
    QStringList names;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; model && row < model->rowCount(view.rootIndex()); ++row)
        names << model->index(row, 0, view.rootIndex()).data().toString();
    return names;
}

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A folder holding a catalogue of a UTF-8 name, one whose name is not UTF-8, a sub-folder, a file of another
// type and a hidden one.
class OpenFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = QDir::cleanPath(dir.path());
        make_catalogue(root + QStringLiteral("/ok.db"), {});
        cafe = path_from_native(native_path(root) + "/caf\xe9.db");
        make_catalogue(cafe, {});
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub")));
        touch(root + QStringLiteral("/sub/inner.db"));
        touch(root + QStringLiteral("/notes.txt"));
        touch(root + QStringLiteral("/.hidden.db"));
    }
    // The temporary folder's own removal leaves out the names that are not UTF-8.
    void TearDown() override {
        ::unlink(native_path(cafe).constData());
        ::rmdir((native_path(root) + "/d\xe9").constData());
    }

    // The dialog shown on `root`, as the program shows it.
    std::unique_ptr<OpenFileDialog> shown(const QString& filter = QStringLiteral("Kartabel files|*.db"),
                                          Language lng = Language::English) {
        FileDialogOptions options;
        options.filter = filter;
        options.initial_dir = root;
        auto dlg = std::make_unique<OpenFileDialog>(boxes, options, lng);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        return dlg;
    }
    template <typename T> static T* part(QDialog& dlg, const char* name) {
        T* found = dlg.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Types `text` into the control `name` in place of what it holds, then Enter.
    static void type(QDialog& dlg, const char* name, const QString& text) {
        auto* edit = part<QLineEdit>(dlg, name);
        edit->setFocus();
        edit->selectAll();
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(edit, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TempDir dir;
    QString root, cafe;
    ScriptedDialogs boxes;
};

// The whole way through the program's boxes: the entry of a name that is not UTF-8 is shown with U+FFFD, and
// Enter on it gives the name's own bytes, which open as the catalogue they name.
TEST_F(OpenFileDialogTest, ANameThatIsNotUtf8IsListedAndOpensWithItsOwnBytes) {
    QtDialogs dialogs(QStringLiteral("Kartabel 32-bits"));
    FileDialogOptions options;
    options.filter = QStringLiteral("Kartabel files|*.db");
    options.initial_dir = root;
    QString title;
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        title = dlg->windowTitle();
        // Whatever view lists the folder, once it lists the folder's other catalogue.
        QAbstractItemView* view = nullptr;
        (void)QTest::qWaitFor([&] {
            for (auto* v : dlg->findChildren<QAbstractItemView*>())
                if (listed(*v).contains(QStringLiteral("ok.db"))) view = v;
            return view != nullptr;
        });
        if (view) {
            seen = listed(*view);
            const qsizetype row = seen.indexOf(kCafeShown);
            if (row >= 0) {
                view->setFocus();
                view->setCurrentIndex(view->model()->index(static_cast<int>(row), 0, view->rootIndex()));
                QTest::keyClick(view, Qt::Key_Return);
            }
        }
        if (dlg->isVisible()) dlg->reject();
    });
    const std::optional<QString> chosen = dialogs.openFile(options);
    EXPECT_EQ(title, QStringLiteral("Open"));
    // Folders first, then the catalogues; neither the text file nor the hidden one.
    EXPECT_EQ(seen, QStringList({QStringLiteral("sub"), kCafeShown, QStringLiteral("ok.db")}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(native_path(*chosen), native_path(root) + "/caf\xe9.db");
    EXPECT_NO_THROW(Catalogue::open(*chosen));
}

TEST_F(OpenFileDialogTest, ATypedNameOpensAFileOrEntersAFolderAndAMissingOneKeepsTheDialog) {
    struct Case {
        const char* what;
        QString typed;
        QString opened; // empty: the dialog stays
        QString error;  // the error box, when one is due
        QString folder; // where the dialog stays
    };
    const QString sub = root + QStringLiteral("/sub");
    const Case cases[] = {
        {"a name of the folder", QStringLiteral("ok.db"), root + QStringLiteral("/ok.db"), {}, {}},
        {"a name as the list shows it", kCafeShown, cafe, {}, {}},
        {"a path below the folder",
         QStringLiteral("sub/inner.db"),
         sub + QStringLiteral("/inner.db"),
         {},
         {}},
        {"a whole path", sub + QStringLiteral("/inner.db"), sub + QStringLiteral("/inner.db"), {}, {}},
        {"a folder", QStringLiteral("sub"), {}, {}, sub},
        {"a missing name",
         QStringLiteral("missing.db"),
         {},
         root + QStringLiteral("/missing.db: this file does not exist"),
         root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.error.isEmpty()) boxes.expectError(c.error);
        auto dlg = shown();
        type(*dlg, "edt_file_name", c.typed);
        EXPECT_EQ(dlg->result(), c.opened.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dlg->isVisible(), c.opened.isEmpty());
        if (!c.opened.isEmpty()) {
            EXPECT_EQ(native_path(dlg->chosen()), native_path(c.opened));
        }
        if (!c.folder.isEmpty()) {
            EXPECT_EQ(dlg->folder(), c.folder);
        }
        EXPECT_TRUE(boxes.allDone()) << boxes.problems().join('\n').toStdString();
    }
}

TEST_F(OpenFileDialogTest, TheListAndTheFolderLineMoveThroughFolders) {
    const QByteArray odd = native_path(root) + "/d\xe9";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    auto dlg = shown();
    auto* list = part<QListWidget>(*dlg, "lst_files");
    const auto enter = [&](const QString& name) {
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        list->setFocus();
        list->setCurrentItem(items.front());
        QTest::keyClick(list, Qt::Key_Return);
    };
    // Enter on a folder enters it; Up goes back and stands on the folder it left.
    enter(QStringLiteral("sub"));
    EXPECT_EQ(dlg->folder(), root + QStringLiteral("/sub"));
    EXPECT_EQ(listed(*list), QStringList{QStringLiteral("inner.db")});
    part<QPushButton>(*dlg, "cmd_up")->click();
    EXPECT_EQ(dlg->folder(), root);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("sub"));
    // A folder whose name is not UTF-8 is entered, and its line, Enter as it shows, keeps it.
    enter(QStringLiteral("d\uFFFD"));
    EXPECT_EQ(native_path(dlg->folder()), odd);
    auto* line = part<QLineEdit>(*dlg, "edt_folder");
    EXPECT_EQ(line->text(), root + QStringLiteral("/d\uFFFD"));
    type(*dlg, "edt_folder", line->text());
    EXPECT_EQ(native_path(dlg->folder()), odd);
    // A folder typed is shown; one that cannot be read says so and changes nothing.
    type(*dlg, "edt_folder", root + QStringLiteral("/sub"));
    EXPECT_EQ(dlg->folder(), root + QStringLiteral("/sub"));
    boxes.expectError(QStringLiteral("this folder cannot be read"));
    type(*dlg, "edt_folder", root + QStringLiteral("/nowhere"));
    EXPECT_EQ(dlg->folder(), root + QStringLiteral("/sub"));
    EXPECT_TRUE(dlg->isVisible());
    // A double click on a file opens it.
    part<QPushButton>(*dlg, "cmd_up")->click();
    const auto items = list->findItems(QStringLiteral("ok.db"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // The press that a double click begins with, then the double click itself.
    const QPoint at = list->visualItemRect(items.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->chosen(), root + QStringLiteral("/ok.db"));
    EXPECT_TRUE(boxes.allDone()) << boxes.problems().join('\n').toStdString();
}

TEST_F(OpenFileDialogTest, TheTypeChosenHidesOtherFilesAndNamesSortAsAFileManagerSortsThem) {
    for (const char* name : {"x10.db", "Beta.db", "x2.db", "alpha.db"})
        touch(root + QStringLiteral("/sub/") + QLatin1String(name));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub/zeta")));
    auto dlg = shown(QStringLiteral("Kartabel files|*.db|All files|*"));
    auto* list = part<QListWidget>(*dlg, "lst_files");
    auto* types = part<QComboBox>(*dlg, "cbo_file_type");
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), QStringLiteral("Kartabel files (*.db)"));
    EXPECT_EQ(listed(*list), QStringList({QStringLiteral("sub"), kCafeShown, QStringLiteral("ok.db")}));
    types->setCurrentIndex(1);
    EXPECT_EQ(listed(*list), QStringList({QStringLiteral("sub"), kCafeShown, QStringLiteral("notes.txt"),
                                          QStringLiteral("ok.db")}));
    types->setCurrentIndex(0);
    type(*dlg, "edt_folder", root + QStringLiteral("/sub"));
    EXPECT_EQ(listed(*list),
              QStringList({QStringLiteral("zeta"), QStringLiteral("alpha.db"), QStringLiteral("Beta.db"),
                           QStringLiteral("inner.db"), QStringLiteral("x2.db"), QStringLiteral("x10.db")}));
}

// "Image or archive..." of the drive box offers every kind of file Kartabel reads first, images and archives
// together, then each kind alone, then all files.
TEST_F(OpenFileDialogTest, TheDriveBoxAsksForAMediumFileWithEveryKindItReadsFirst) {
    for (const char* name : {"floppy.img", "cd.ISO", "backup.zip", "src.tar.gz"})
        touch(root + u'/' + QLatin1String(name));
    DriveBox drives(boxes, nullptr, DriveBox::Offers::FoldersAndFiles);
    drives.fill({}, root);
    drives.setCurrentIndex(drives.count() - 1);
    ASSERT_EQ(drives.currentText(), QStringLiteral("Image or archive..."));
    boxes.expectOpen(std::nullopt);
    EXPECT_FALSE(drives.take_choice());
    ASSERT_EQ(boxes.fileOptions().size(), 1u);

    auto dlg = shown(boxes.fileOptions().back().filter);
    auto* list = part<QListWidget>(*dlg, "lst_files");
    auto* types = part<QComboBox>(*dlg, "cbo_file_type");
    ASSERT_EQ(types->count(), 4);
    const QString sub = QStringLiteral("sub"), img = QStringLiteral("floppy.img"),
                  iso = QStringLiteral("cd.ISO"), zip = QStringLiteral("backup.zip"),
                  tgz = QStringLiteral("src.tar.gz");
    const QStringList shown_by_type[] = {{sub, zip, iso, img, tgz}, {sub, iso, img}, {sub, zip, tgz}};
    for (int t = 0; t < 3; ++t) {
        types->setCurrentIndex(t);
        EXPECT_EQ(listed(*list), shown_by_type[t]) << types->itemText(t).toStdString();
    }
    EXPECT_TRUE(types->itemText(0).startsWith(QStringLiteral("Disk images and archives (")));
    types->setCurrentIndex(3);
    EXPECT_TRUE(listed(*list).contains(QStringLiteral("notes.txt")));
}

TEST_F(OpenFileDialogTest, TheFileNameHasTheFocusAndEveryLabelItsControlInBothLanguages) {
    struct Case {
        Language lng;
        const char* title;
        const char* name;
        const char* type;
        const char* open;
        const char* cancel;
        const char* up;
    };
    const Case cases[] = {
        {Language::English, "Open", "File &name:", "Files of &type:", "&Open", "Cancel", "Up"},
        {Language::French, "Ouvrir", "&Nom du fichier :", "&Type de fichier :", "&Ouvrir", "Annuler",
         "Dossier parent"},
    };
    for (const Case& c : cases) {
        auto dlg = shown(QStringLiteral("Kartabel files|*.db"), c.lng);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(QApplication::focusWidget(), part<QLineEdit>(*dlg, "edt_file_name"));
        EXPECT_EQ(part<QLabel>(*dlg, "lbl_file_name")->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(part<QLabel>(*dlg, "lbl_file_name")->buddy(), part<QLineEdit>(*dlg, "edt_file_name"));
        EXPECT_EQ(part<QLabel>(*dlg, "lbl_file_type")->text(), QString::fromUtf8(c.type));
        EXPECT_EQ(part<QLabel>(*dlg, "lbl_file_type")->buddy(), part<QComboBox>(*dlg, "cbo_file_type"));
        EXPECT_EQ(part<QPushButton>(*dlg, "cmd_open")->text(), QString::fromUtf8(c.open));
        EXPECT_EQ(part<QPushButton>(*dlg, "cmd_cancel")->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(part<QPushButton>(*dlg, "cmd_up")->text(), QString::fromUtf8(c.up));
        // Cancel closes it with nothing chosen.
        part<QPushButton>(*dlg, "cmd_cancel")->click();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_TRUE(dlg->chosen().isEmpty());
    }
}

} // namespace
} // namespace ktb::test

// Tools > Verify directory in the whole program, with the person's answers scripted.
#include "gui/toolkit/directory_list.h"
#include "gui/toolkit/gauge.h"
#include "gui/toolkit/printer_font.h"
#include "gui/verify/verify_commands.h"
#include "gui/verify/verify_dialog.h"
#include "support/harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <map>

namespace ktb::test {
namespace {

// These texts are spelled out here and not taken from the program's tables, so a wording changed
// there makes the tests fail.
const QString kPrintDone = QStringLiteral("Print completed");
const QString kTitle = QStringLiteral("Are the files in the chosen directory saved?");
const QString kMatchHint =
    QStringLiteral("The list of the files found in the database + number of the diskette where they are");
const QString kFailHint = QStringLiteral("These files are NOT saved on the diskettes seated on the database");
const QString kFrenchMatchHint =
    QStringLiteral("La liste des fichiers trouvés + le numéro de disquette associé");
const QString kFrenchFailHint =
    QStringLiteral("Ces fichiers NE SONT PAS sur les disquettes gérées dans cette base de données");

// Finds a child at any depth by name and type. A missing child or one of another type throws with
// the name in the message, so callers get a valid reference and need no null check.
template <class W> W& child(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    if (!w) throw std::runtime_error(std::string("no ") + name);
    return *w;
}

// The texts are taken untrimmed, from top to bottom, because the directory list shows the depth of
// a folder by leading blanks.
QStringList entries(QWidget& d, const char* list) {
    QStringList out;
    auto& l = child<QListWidget>(d, list);
    for (int i = 0; i < l.count(); ++i)
        out << l.item(i)->text();
    return out;
}

// isVisible is true only while all parents are shown too, so this is of use inside a dialog
// script; once the dialog is closed it gives false for every child.
bool shown(QWidget& d, const char* name) {
    return child<QWidget>(d, name).isVisible();
}

// The names are appended directly to root, which must therefore end with a separator. Folders on
// the way are created, and the files stay empty because the names alone count. ASSERT needs a void
// function and leaves this helper, not the calling test.
void makeFiles(const QString& root, const QStringList& files) {
    for (const QString& f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + f).path()));
        QFile file(root + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

// Opens the entry of the directory list that stands for `folder`, as Enter on it does.
void openInList(QWidget& d, const QString& folder) {
    auto& list = child<DirectoryListBox>(d, "dir_exist");
    for (int i = 0; i < list.count(); ++i) {
        // Entries are compared by the full path they stand for, as the shown text holds just an
        // indented name.
        if (DirectoryListBox::folder_of(*list.item(i)) != folder) continue;
        list.setCurrentRow(i);
        QTest::keyClick(&list, Qt::Key_Return);
        // Opening a folder refills the list, so the loop must not go on with the old positions.
        return;
    }
    ADD_FAILURE() << "no entry for " << folder.toStdString();
}

// The lines of a one-page printout, blank ones included, from where its words stand: the line spacing is the
// largest step that every gap between two printed lines is a whole number of.
QStringList printedLines(const QString& pdf) {
    // Rounding to hundredths brings words of one line under the same key despite tiny differences
    // in their position, and the map keeps the lines sorted from the top of the page down.
    std::map<long, QStringList> rows; // by top, in hundredths of a point
    for (const PdfWord& w : pdf_words(pdf))
        rows[std::lround(w.y_min * 100)] << w.text;
    if (rows.empty()) return {};
    std::vector<double> gaps;
    for (auto it = std::next(rows.begin()); it != rows.end(); ++it)
        gaps.push_back(double(it->first - std::prev(it)->first));
    // With a single printed line there is no gap to measure; any spacing but 0 then does, since
    // the line stands at distance 0 from the first.
    double spacing = gaps.empty() ? 1 : *std::min_element(gaps.begin(), gaps.end());
    // Tries the smallest gap itself, then a half, a third and so on to a sixth, so the first fit
    // is the largest step. With gaps of 3600 and 2400, 2400 fails because 3600 is 1.5 steps; 1200
    // fits with 3 and 2. The tolerance of 0.02 step absorbs rounding. If nothing fits, the
    // smallest gap is kept.
    for (int parts = 1; parts <= 6 && !gaps.empty(); ++parts) {
        const double step = *std::min_element(gaps.begin(), gaps.end()) / parts;
        if (std::all_of(gaps.begin(), gaps.end(),
                        [&](double g) { return std::abs(g / step - std::round(g / step)) < 0.02; })) {
            spacing = step;
            break;
        }
    }
    QStringList lines;
    for (const auto& [top, words] : rows) {
        // The distance from the first line, in steps, is the index this line must have. A line at
        // index 3 after one line at index 0 is preceded by two empty strings.
        const auto at = std::lround(double(top - rows.begin()->first) / spacing);
        while (lines.size() < at)
            lines << QString();
        lines << words.join(u' ');
    }
    return lines;
}

QFont courier10() {
    QFont f(QStringLiteral("Courier"));
    f.setPointSizeF(10);
    return f;
}

// Records stored out of number order, one without contents; 3 and 10 are selected. A folder with five files,
// a hidden one and a folder, offered as the second volume of the drive box.
class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names differ in case from those in the records below, one has no extension, and the
        // hidden file and the one inside "sub" must not turn up in the list of the folder itself.
        makeFiles(folder.path(),
                  {QStringLiteral("README.TXT"), QStringLiteral("data.bin"), QStringLiteral("x"),
                   QStringLiteral("Notes.txt"), QStringLiteral("missing.doc"), QStringLiteral(".hidden"),
                   QStringLiteral("sub/inner.txt")});
        path = h.openNew(
            QStringLiteral("disks.db"),
            {rec(10, QStringLiteral("ten"), {}, QStringLiteral("x\r\nsub\\data.bin\r\n"), 1),
             rec(5, QStringLiteral("five")),
             rec(9, QStringLiteral("nine"), {}, QStringLiteral("X\r\nold\\readme.txt\r\n[data.bin]\r\n")),
             rec(3, QStringLiteral("three"), {}, QStringLiteral("docs\\\r\nDATA.BIN\r\n"), 1)});
        // Replaces the volumes of the machine by two folders, so the drive box has the same
        // content wherever the tests run. The empty folder comes first, at index 0, and the one
        // with the files second, at index 1.
        dialog().set_volume_system(VolumeSystem{[this] {
                                                    return std::vector<Volume>{
                                                        {root(other), QStringLiteral("OTHER"), true},
                                                        {root(folder), QStringLiteral("DISK"), true}};
                                                },
                                                volume_space});
    }

    // cleanPath drops the trailing separator, which gives the form that the label, the drive box
    // and the error texts use.
    static QString root(const TempDir& dir) { return QDir::cleanPath(dir.path()); }
    Tfrm_exist& dialog() { return h.program().verify.dialog(); }

    // The dialog is expected to open, and `script` acts in it and closes it; the boxes it shows come next.
    void expectVerify(const std::function<void(QDialog&)>& script) {
        // This merely queues the script. It runs later, when the menu entry is triggered and the
        // dialog opens, so whatever it captures must still exist then.
        h.dialogs().expectModal(QStringLiteral("frm_exist"), script);
    }
    // Chooses the folder's volume in the drive box.
    static void chooseFolder(QDialog& d) { child<QComboBox>(d, "drv_exist").setCurrentIndex(1); }

    QString pdf(const char* name) const { return h.dir().file(QString::fromLatin1(name)); }

    Harness h;
    TempDir folder, other;
    QString path;
};

// Sorted without regard to case, with the names as they are on disk; the hidden file and the
// folder are left out.
const QStringList kFiles = {"data.bin", "missing.doc", "Notes.txt", "README.TXT", "x"};
// The part after the last backslash is compared without regard to case: "DATA.BIN" in record 3 and
// "sub\data.bin" in record 10 both match, but "[data.bin]" in record 9 does not. Names come out in
// lower case, one line for each record, sorted as text, so "- 10" stands before "- 3" and the
// stored order plays no part.
const QStringList kFound = {"data.bin - 10", "data.bin - 3", "readme.txt - 9", "x - 10", "x - 9"};
// Names not found are in lower case as well, so "Notes.txt" of the folder appears as "notes.txt".
const QStringList kNotFound = {"missing.doc", "notes.txt"};

TEST_F(VerifyTest, GoListsTheFilesFoundWithTheirNumbersAndTheOthersThenReturnClearsThem) {
    expectVerify([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), kTitle);
        EXPECT_EQ(d.pos(), h.main().pos() + QPoint(20, 20));
        for (const char* name : {"lst_match", "lst_fail", "chk_match", "chk_fail", "gge_process"})
            EXPECT_FALSE(shown(d, name)) << name;
        // At first the lists stand on the program's folder and the label is empty.
        EXPECT_EQ(child<DirectoryListBox>(d, "dir_exist").folder(), QDir::cleanPath(QDir::currentPath()));
        EXPECT_EQ(child<QLabel>(d, "lbl_exist").text(), QString());

        chooseFolder(d);
        EXPECT_EQ(child<QLabel>(d, "lbl_exist").text(), root(folder));
        EXPECT_EQ(entries(d, "fil_exist"), kFiles);
        EXPECT_EQ(entries(d, "dir_exist"), (QStringList{root(folder), QStringLiteral("  sub")}));

        click(d, "cmd_go");
        EXPECT_EQ(entries(d, "lst_match"), kFound);
        EXPECT_EQ(entries(d, "lst_fail"), kNotFound);
        for (const char* name : {"lst_match", "lst_fail", "chk_match", "chk_fail"})
            EXPECT_TRUE(shown(d, name)) << name;
        // The gauge is hidden again once the work is over but keeps its final value.
        const auto& gauge = child<ProgressGauge>(d, "gge_process");
        EXPECT_FALSE(gauge.isVisible());
        EXPECT_EQ(gauge.value(), 100);
        // The window behind stands on the last record of the view.
        EXPECT_EQ(h.shownNumber(), QStringLiteral("10"));

        // Return empties and hides the lists as well as closing the dialog. As the closed dialog
        // hides everything in it, isVisibleTo is used to ask whether the list itself was hidden.
        click(d, "cmd_return");
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(entries(d, "lst_match"), QStringList());
        EXPECT_EQ(entries(d, "lst_fail"), QStringList());
        EXPECT_FALSE(child<QWidget>(d, "lst_match").isVisibleTo(&d));
    });
    // Blocks until the script has closed the dialog. The check that follows tells whether every
    // queued expectation was met.
    h.trigger("mnu_verify");
    h.expectScriptDone();

    // The next opening stands on the folder chosen, read again, with the check boxes hidden.
    makeFiles(folder.path(), {QStringLiteral("new.txt")});
    expectVerify([&](QDialog& d) {
        EXPECT_EQ(child<QLabel>(d, "lbl_exist").text(), root(folder));
        // The file added between the two openings shows that the folder is read again and not
        // shown from memory.
        EXPECT_EQ(entries(d, "fil_exist"),
                  (QStringList{"data.bin", "missing.doc", "new.txt", "Notes.txt", "README.TXT", "x"}));
        EXPECT_FALSE(shown(d, "chk_match"));
        d.close();
    });
    h.trigger("mnu_verify");
    h.expectScriptDone("second opening");
}

// Every entry of a list is shown whole: as wide as the list's own items need to draw it without cutting,
// with a scroll bar that reaches its end.
void expectEntriesWhole(QListWidget& list, const char* name) {
    // A plain delegate, separate from the one the list uses, works out the width a full entry
    // needs, so an error in the list's own sizing cannot hide itself.
    QStyledItemDelegate plain;
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    int widest = 0;
    for (int i = 0; i < list.count(); ++i) {
        const QModelIndex index = list.model()->index(i, 0);
        const int need = plain.sizeHint(option, index).width();
        widest = std::max(widest, need);
        EXPECT_GE(list.visualRect(index).width(), need) << name << ": " << list.item(i)->text().toStdString();
    }
    // Maximum scroll plus viewport is the width that can be reached. With a viewport of 140 and an
    // entry of 400, the scroll bar must go to at least 260.
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), widest) << name;
}

TEST_F(VerifyTest, ALongEntryIsShownWholeWithItsNumber) {
    const QString longName =
        QStringLiteral("a file name long enough to run far past the right edge of either list.txt");
    makeFiles(folder.path(), {longName, QStringLiteral("long name of a file saved on no medium at all.txt")});
    // The record goes straight into the catalogue file, behind the program's back;
    // last_insert_rowid() ties the contents to the record just inserted. The menu entry triggered
    // next opens the view after that, so record 12 takes part. The second long name is in no
    // record and lands in the other list.
    exec_sql(path, ("INSERT INTO record (NUM) VALUES (12); INSERT INTO contents (id, DSC) VALUES "
                    "(last_insert_rowid(), 'docs\\" +
                    longName.toStdString() + "')")
                       .c_str());
    h.trigger("mnu_all");
    expectVerify([&](QDialog& d) {
        chooseFolder(d);
        click(d, "cmd_go");
        // Stops here if the long entry is missing, since the width checks would then pass on short
        // entries alone.
        ASSERT_TRUE(entries(d, "lst_match").contains(longName + QStringLiteral(" - 12")));
        for (const char* name : {"lst_match", "lst_fail", "fil_exist"})
            expectEntriesWhole(child<QListWidget>(d, name), name);
        click(d, "cmd_return");
    });
    h.trigger("mnu_verify");
    h.expectScriptDone();
}

TEST_F(VerifyTest, TheSelectionViewIsVerifiedAloneAndAnEmptyFolderGivesEmptyLists) {
    // Records 3 and 10 are selected and 9 is not. Both lines ending in 9 therefore disappear, and
    // "readme.txt", known to that record alone, moves to the files not found.
    h.catalogue().open_selection_view();
    expectVerify([&](QDialog& d) {
        chooseFolder(d);
        click(d, "cmd_go");
        EXPECT_EQ(entries(d, "lst_match"), (QStringList{"data.bin - 10", "data.bin - 3", "x - 10"}));
        EXPECT_EQ(entries(d, "lst_fail"), (QStringList{"missing.doc", "notes.txt", "readme.txt"}));
        EXPECT_EQ(h.shownNumber(), QStringLiteral("10"));

        // A second Go starts again from scratch: here, a folder without files.
        child<QComboBox>(d, "drv_exist").setCurrentIndex(0);
        EXPECT_EQ(entries(d, "fil_exist"), QStringList());
        // The lists of the first run must be emptied even though the new folder adds nothing to
        // them.
        click(d, "cmd_go");
        EXPECT_EQ(entries(d, "lst_match"), QStringList());
        EXPECT_EQ(entries(d, "lst_fail"), QStringList());
        click(d, "cmd_return");
    });
    h.trigger("mnu_verify");
    h.expectScriptDone();
}

TEST_F(VerifyTest, AnEmptyViewLeavesEveryFileNotFound) {
    h.openNew(QStringLiteral("empty.db"), {});
    expectVerify([&](QDialog& d) {
        chooseFolder(d);
        click(d, "cmd_go");
        EXPECT_EQ(entries(d, "lst_match"), QStringList());
        EXPECT_EQ(entries(d, "lst_fail"),
                  (QStringList{"data.bin", "missing.doc", "notes.txt", "readme.txt", "x"}));
        // There is no record to step through, yet the gauge has to end at 100.
        EXPECT_EQ(child<ProgressGauge>(d, "gge_process").value(), 100);
        click(d, "cmd_return");
    });
    h.trigger("mnu_verify");
    h.expectScriptDone();
}

TEST_F(VerifyTest, TheDirectoryListOpensFoldersAndTheFileListFollows) {
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("sub/deeper"))));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("gone"))));
    const QString sub = root(folder) + QStringLiteral("/sub");
    expectVerify([&](QDialog& d) {
        chooseFolder(d);
        EXPECT_EQ(entries(d, "dir_exist"),
                  (QStringList{root(folder), QStringLiteral("  gone"), QStringLiteral("  sub")}));
        // Opening "sub" replaces its neighbours by its own folders: "gone" disappears, the parent
        // stays above, and each level is indented by two more blanks.
        openInList(d, sub);
        EXPECT_EQ(child<QLabel>(d, "lbl_exist").text(), sub);
        EXPECT_EQ(entries(d, "fil_exist"), QStringList{"inner.txt"});
        EXPECT_EQ(entries(d, "dir_exist"),
                  (QStringList{root(folder), QStringLiteral("  sub"), QStringLiteral("    deeper")}));
        // The entry of the parent leads back up, so the list works in both directions.
        openInList(d, root(folder));
        EXPECT_EQ(entries(d, "fil_exist"), kFiles);

        // A folder gone since it was listed is told of, and the lists stay where they were.
        ASSERT_TRUE(QDir(folder.file(QStringLiteral("gone"))).removeRecursively());
        openInList(d, root(folder) + QStringLiteral("/gone"));
        EXPECT_EQ(child<QLabel>(d, "lbl_exist").text(), root(folder));
        EXPECT_EQ(entries(d, "fil_exist"), kFiles);
        d.close();
    });
    // Queued after the modal because the error box appears while the dialog's script is already
    // running. In the second half the order is reversed, since there the error comes before the
    // dialog opens.
    h.dialogs().expectError(root(folder) + QStringLiteral("/gone: this folder cannot be read"));
    h.trigger("mnu_verify");
    h.expectScriptDone("gone while shown");

    // The folder shown gone between two openings: the next opening tells so, and the dialog opens with no
    // file.
    expectVerify([&](QDialog& d) {
        openInList(d, sub);
        d.close();
    });
    h.trigger("mnu_verify");
    ASSERT_TRUE(QDir(sub).removeRecursively());
    h.dialogs().expectError(sub + QStringLiteral(": this folder cannot be read"));
    expectVerify([&](QDialog& d) {
        EXPECT_EQ(entries(d, "fil_exist"), QStringList());
        // Go on a folder that no longer exists finds no files, so the list of missing ones stays
        // empty and no second error is expected.
        click(d, "cmd_go");
        EXPECT_EQ(entries(d, "lst_fail"), QStringList());
        d.close();
    });
    h.trigger("mnu_verify");
    h.expectScriptDone("gone between openings");
}

TEST_F(VerifyTest, OtherFolderAsksForAFolderAndCancelStaysWhereItWas) {
    expectVerify([&](QDialog& d) {
        chooseFolder(d);
        auto& box = child<QComboBox>(d, "drv_exist");
        ASSERT_EQ(box.count(), 3);
        EXPECT_EQ(box.itemText(2), QStringLiteral("Other folder..."));
        // The last entry is a command and not a place. It asks for a folder, and after the
        // cancelled answer the box goes back to index 1 with the label unchanged.
        box.setCurrentIndex(2);
        EXPECT_EQ(box.currentIndex(), 1);
        EXPECT_EQ(child<QLabel>(d, "lbl_exist").text(), root(folder));
        // Choosing the same entry again has an effect because the index had returned to 1. This
        // time the folder given becomes the current entry of the box.
        box.setCurrentIndex(2);
        EXPECT_EQ(box.currentText(), root(folder) + QStringLiteral("/sub"));
        EXPECT_EQ(child<QLabel>(d, "lbl_exist").text(), root(folder) + QStringLiteral("/sub"));
        EXPECT_EQ(entries(d, "fil_exist"), QStringList{"inner.txt"});
        d.close();
    });
    // The two answers are used in this order, the cancel first and then "sub", by the two choices
    // made in the script.
    h.dialogs().expectFolder(std::nullopt);
    h.dialogs().expectFolder(folder.file(QStringLiteral("sub")));
    h.trigger("mnu_verify");
    h.expectScriptDone();
}

TEST_F(VerifyTest, PrintWritesTheHeadingAndTheCheckedListsEachUnderItsHint) {
    // The heading is the path of the catalogue without its extension; dir().path() already ends
    // with a separator.
    const QString heading = h.dir().path() + QStringLiteral("disks");
    expectVerify([&](QDialog& d) {
        chooseFolder(d);
        click(d, "cmd_go");
        click(d, "cmd_print");
        // Unticks the box that starts ticked, so the second printout leaves out the list of files
        // found and its hint.
        child<QCheckBox>(d, "chk_match").click();
        click(d, "cmd_print");
        click(d, "cmd_return");
    });
    // A printout asks for the printer, then the font, then reports that it is done. Cancelling the
    // font, as in the second round, does not stop the printing: the message and the file are still
    // expected.
    h.dialogs()
        .expectPrintToFile(pdf("both.pdf"))
        .expectFont(courier10())
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok)
        .expectPrintToFile(pdf("fail.pdf"))
        .expectFont(std::nullopt)
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok);
    h.trigger("mnu_verify");
    const std::vector<QFont> proposed = h.dialogs().initialFonts();
    h.expectScriptDone();
    // Under the heading come two blank lines, then the hint, one blank line and the entries; two
    // more blank lines separate the lists.
    EXPECT_EQ(printedLines(pdf("both.pdf")), QStringList({heading, "", "", kMatchHint, ""}) + kFound +
                                                 QStringList({"", "", kFailHint, ""}) + kNotFound);
    EXPECT_EQ(printedLines(pdf("fail.pdf")), QStringList({heading, "", "", kFailHint, ""}) + kNotFound);
    // The dialog opens on the system's Courier, upright; the font chosen is proposed again, and the check box
    // keeps its state into the next opening.
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[0], font_dialog_start());
    EXPECT_EQ(proposed[1].family(), QStringLiteral("Courier"));
    EXPECT_EQ(dialog().dlg_fnt().family(), QStringLiteral("Courier"));
    EXPECT_FALSE(child<QCheckBox>(dialog(), "chk_match").isChecked());
}

TEST_F(VerifyTest, PrintBeforeAnyGoHasTheHeadingsAloneAndCancelPrintsNothing) {
    expectVerify([&](QDialog& d) {
        click(d, "cmd_print");
        EXPECT_FALSE(shown(d, "chk_match"));
        click(d, "cmd_print");
        d.close();
    });
    // A cancelled printer choice ends the matter: no font is asked for and no message shown, and
    // the check boxes stay hidden. The remaining expectations belong to the second press.
    h.dialogs()
        .expectPrint(false)
        .expectPrintToFile(pdf("empty.pdf"))
        .expectFont(courier10())
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok);
    h.trigger("mnu_verify");
    h.expectScriptDone();
    // Both boxes are ticked from the start, so both hints are printed over empty lists. Three
    // blank lines follow the first, one that belongs under it and two before the next. A blank
    // line after the last hint cannot be seen here, because lines are rebuilt from printed words.
    EXPECT_EQ(printedLines(pdf("empty.pdf")), QStringList({h.dir().path() + QStringLiteral("disks"), "", "",
                                                           kMatchHint, "", "", "", kFailHint}));
    // Finding one PDF shows that the cancelled attempt wrote no file.
    EXPECT_EQ(QDir(h.dir().path()).entryList({QStringLiteral("*.pdf")}), QStringList{"empty.pdf"});
}

TEST_F(VerifyTest, ListsKeptFromAnEarlierOpeningAreHeadedInTheNewLanguage) {
    expectVerify([&](QDialog& d) {
        chooseFolder(d);
        click(d, "cmd_go");
        d.close(); // by the window, not by Return: the lists stay
    });
    h.trigger("mnu_verify");
    h.expectScriptDone("first");
    // Changing the language between the openings must renew the title, the hints and the printed
    // headings while the entries of the earlier run stay as they are.
    h.trigger("mnu_fr");
    expectVerify([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Les fichiers du répertoire choisi sont-ils sauvegardés?"));
        EXPECT_TRUE(shown(d, "lst_match"));
        EXPECT_FALSE(shown(d, "chk_match"));
        EXPECT_EQ(entries(d, "lst_match"), kFound);
        EXPECT_EQ(child<QWidget>(d, "lst_match").toolTip(), kFrenchMatchHint);
        click(d, "cmd_print");
        d.close();
    });
    h.dialogs()
        .expectPrintToFile(pdf("french.pdf"))
        .expectFont(courier10())
        .expectMessage(QStringLiteral("Impression effectuée"), Icon::Information, Buttons::Ok);
    h.trigger("mnu_verify");
    h.expectScriptDone("second");
    EXPECT_EQ(printedLines(pdf("french.pdf")),
              QStringList({h.dir().path() + QStringLiteral("disks"), "", "", kFrenchMatchHint, ""}) + kFound +
                  QStringList({"", "", kFrenchFailHint, ""}) + kNotFound);
}

TEST(VerifyLanguage, TextsFollowTheLanguageAndAnotherCodeKeepsTheDesignedOnes) {
    // Held for the whole test, so that the dialogs are built and the height of the help lines is
    // measured at the design size of the font.
    const AppFont design(kDesignPoints);
    struct Case {
        const char* code;
        QString title, go, print, back, match, fail, matchHint, failHint;
        QStringList help;
    };
    // The third code has no captions of its own, so the dialog keeps the texts it was built with,
    // and the hints and help lines, which exist only in the captions, stay empty.
    const Case cases[] = {
        {"US",
         kTitle,
         "&Go",
         "&Print",
         "&Return",
         "Pr&int the list above",
         "Print the &list above",
         kMatchHint,
         kFailHint,
         {"Here you can easily verify if the files of the chosen directory are saved.",
          "Chose the directory, then press 'Go'.",
          "Then 2 lists appear, the saved files and the not saved ones.", "Press Return to go back",
          "See the help KTB.HLP for details..."}},
        {"FR",
         QStringLiteral("Les fichiers du répertoire choisi sont-ils sauvegardés?"),
         "&En avant",
         "Im&primer",
         "&Retour",
         "&Imprimer la liste ci-dessus",
         "Imprimer &la liste ci-dessus",
         kFrenchMatchHint,
         kFrenchFailHint,
         {QStringLiteral(
              "Vérification facile pour savoir si les fichiers du répertoire choisi sont sauvegardés"),
          "Choisir le répertoire, puis appuyer sur 'En avant'.",
          QStringLiteral("Deux listes apparaissent: les fichiers sauvegardés et les autres"),
          "Appuyer sur 'Retour'pour revenir.", QStringLiteral("Voir l'aide KTB.HLP pour les détails...")}},
        {"XX",
         "Are these files saved?",
         "Go",
         "Print",
         "Return",
         "Pr&int the list above",
         "Print the &list above",
         "",
         "",
         {}},
    };
    for (const Case& c : cases) {
        // A new program is started for each language, with the code and a line end as its setting,
        // so nothing carries over from the case before.
        Harness h(QByteArray(c.code) + "\r\n");
        h.openNew(QStringLiteral("disks.db"), {rec(7, {})});
        h.dialogs().expectModal(QStringLiteral("frm_exist"), [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), c.title) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_go").text(), c.go) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_print").text(), c.print) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_return").text(), c.back) << c.code;
            EXPECT_EQ(child<QCheckBox>(d, "chk_match").text(), c.match) << c.code;
            EXPECT_EQ(child<QCheckBox>(d, "chk_fail").text(), c.fail) << c.code;
            EXPECT_EQ(child<QWidget>(d, "lst_match").toolTip(), c.matchHint) << c.code;
            EXPECT_EQ(child<QWidget>(d, "lst_fail").toolTip(), c.failHint) << c.code;
            const QString help = child<QTextEdit>(d, "mem_exist").toPlainText();
            // Splitting an empty string gives a list with one empty entry, not an empty list, so
            // that case is handled apart.
            EXPECT_EQ(help.isEmpty() ? QStringList() : help.split(u'\n'), c.help) << c.code;
            // The help lines cannot be scrolled: they fit their box.
            auto& memo = child<QTextEdit>(d, "mem_exist");
            EXPECT_LE(memo.document()->size().height(), memo.viewport()->height()) << c.code;
            EXPECT_FALSE(memo.verticalScrollBar()->isVisible()) << c.code;
            d.close();
        });
        h.trigger("mnu_verify");
        h.expectScriptDone(c.code);
    }
}

TEST(VerifyDialog, ControlsSitWhereTheyBelongInTabOrder) {
    const AppFont design(kDesignPoints);
    Harness h;
    QDialog& d = h.program().verify.dialog();
    // The dialog is never shown in this test; its size and places are settled when it is built.
    EXPECT_EQ(d.size(), QSize(560, 425));
    // It opens at the least size its contents need, and the person may make it larger.
    EXPECT_EQ(d.minimumSize(), d.size());
    EXPECT_GT(d.maximumSize().width(), d.width());
    EXPECT_GT(d.maximumSize().height(), d.height());
    // Positions and sizes in pixels within the parent. The label is checked below by its position
    // alone.
    const std::pair<const char*, QRect> places[] = {
        {"drv_exist", {16, 24, 145, 22}},    {"dir_exist", {16, 56, 145, 145}},
        {"fil_exist", {16, 208, 145, 153}},  {"mem_exist", {184, 24, 193, 177}},
        {"gge_process", {384, 24, 25, 177}}, {"cmd_go", {448, 24, 89, 33}},
        {"cmd_print", {448, 64, 89, 33}},    {"cmd_return", {448, 104, 89, 33}},
        {"lst_match", {184, 208, 193, 153}}, {"lst_fail", {384, 208, 153, 153}},
        {"chk_match", {184, 368, 193, 17}},  {"chk_fail", {384, 368, 153, 17}},
    };
    for (const auto& [name, place] : places)
        EXPECT_EQ(child<QWidget>(d, name).geometry(), place) << name;
    EXPECT_EQ(child<QWidget>(d, "lbl_exist").pos(), QPoint(16, 0));
    // The label's shortcut letter moves the focus to its buddy, the directory list, as a label
    // cannot take it itself.
    EXPECT_EQ(child<QLabel>(d, "lbl_exist").buddy(), &child<QWidget>(d, "dir_exist"));
    EXPECT_EQ(child<QProgressBar>(d, "gge_process").orientation(), Qt::Vertical);
    // The file list and the help text are there to be read, so Tab passes over them and they are
    // absent from the order below.
    for (const char* name : {"fil_exist", "mem_exist"})
        EXPECT_EQ(child<QWidget>(d, name).focusPolicy(), Qt::NoFocus) << name;
    EXPECT_TRUE(child<QCheckBox>(d, "chk_match").isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "chk_fail").isChecked());

    const QStringList order{"drv_exist", "dir_exist", "cmd_go",    "cmd_print", "cmd_return",
                            "chk_match", "chk_fail",  "lst_match", "lst_fail"};
    QWidget* w = &child<QWidget>(d, "drv_exist");
    QStringList seen;
    // The focus chain is a ring that also holds widgets not listed here, so other names are
    // skipped and each expected one is noted the first time it is met. The limit of 100 steps ends
    // the walk if one of them is missing from the ring.
    for (int i = 0; i < 100 && seen.size() < order.size(); ++i, w = w->nextInFocusChain())
        if (order.contains(w->objectName()) && !seen.contains(w->objectName())) seen << w->objectName();
    EXPECT_EQ(seen, order);
    for (const char* name : {"cmd_go", "cmd_print", "cmd_return"}) {
        auto& b = child<QPushButton>(d, name);
        // In a QDialog, Enter presses an auto-default or default button. Enter is needed to open a
        // folder in the directory list, so none of the three may claim it.
        EXPECT_FALSE(b.autoDefault() || b.isDefault()) << name;
    }
}

} // namespace
} // namespace ktb::test

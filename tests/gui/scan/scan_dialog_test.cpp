/*
 * Runs the dialog for scanning a medium and for calculating its space inside a whole program with
 * a real catalogue, and checks what it shows, what it puts in the record and what reaches the
 * database. A test lists its expected dialogs, messages and file choices first, in the order they
 * come up, and then triggers the menu item; the handler given for a dialog acts while that dialog
 * is open. The medium comes through three replaceable functions of the dialog: the volume system,
 * the walker and the file check. They stay set from one opening to the next, so a test sets them
 * once for several scans. Work runs away from the window, so handlers wait for it to end before
 * reading results, except where the test is about the waiting itself.
 */
#include "core/scan/medium.h"
#include "gui/scan/scan_commands.h"
#include "gui/scan/scan_dialog.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"
#include "support/media.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <thread>

namespace ktb::test {
namespace {

// The pair is line feed then carriage return, the reverse of the \r\n that ends a record's lines.
// Longer closing messages are built by appending to this text with the same pair.
const QString kScanDone = QStringLiteral("Scan complete\n\rDo not forget to save your record");
// Without the number of the record: the tests add " - 12" or the like, as the dialog is expected
// to do when it opens.
const QString kScanTitle = QStringLiteral("Insert and choose your diskette unit, then press 'Scan'...");
const QString kCalcTitle = QStringLiteral("Insert and choose your diskette unit, then press 'Calculate'...");
const QString kEmptySelection = QStringLiteral("Empty selection, cannot modify");

// The lines of the medium every test scans.
const QString kLines = QStringLiteral("[data]\r\nreadme.txt\r\ndata\\x.dat\r\n");

// EXPECT and not ASSERT, because ASSERT can only return from a function without a result. A
// missing widget is thus reported by name and the null pointer still returned; callers use it at
// once, so the name must be one the dialog has.
template <class W> W* child(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The volumes come first in this box, then "Other folder..." and "Image or archive...". Those two
// act as commands: setting the current index to one of them opens a file dialog, whose answer must
// already be queued. With one volume they stand at 1 and 2, and a chosen folder or file moves them
// down by one.
QComboBox& drives(QWidget& d) {
    return *child<QComboBox>(d, "drv_dirss");
}

// isVisible() also needs the dialog itself to be open, so this tells something only inside a
// handler before the dialog closes.
bool shown(QWidget& d, const char* name) {
    return child<QWidget>(d, name)->isVisible();
}

// The cast is not checked at run time: pass it the frm_ktbrss dialog alone, not another box that a
// handler receives.
Tfrm_ktbrss& scanDialog(QDialog& d) {
    return static_cast<Tfrm_ktbrss&>(d);
}

// Root and name are joined with nothing between them, so root must end in a slash; callers pass
// TempDir::path() and not the cleaned root(). The files are opened and closed without a write,
// which is why the summaries of these media say 0 bytes.
void makeFiles(const QString& root, const QStringList& files) {
    for (const QString& f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + f).path()));
        QFile file(root + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

// Waits for what runs away from the window to end: a walk, the check of a file, the count of a space.
void settle(QDialog& d) {
    // qWaitFor runs the event loop while it waits, so that work ending on another thread can reach
    // the dialog. A timeout returns from this function alone: the handler that called it goes on,
    // with the failure recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scanDialog(d).scanning(); }, 20000)) << "the work did not end";
}

// Presses a button and waits for what it started.
void press(QDialog& d, const char* button) {
    click(d, button);
    settle(d);
}

// Presses Scan and waits for the walk, and the comparison with the record's last scan, to end.
void scanOnce(QDialog& d) {
    press(d, "cmd_dirss");
    // The comparison is a work of its own after the walk, and scanning() is already false while it
    // runs. Without this second wait the label could still change under the checks that follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scanDialog(d).comparing(); }, 20000));
}

// The first and the last line the label shows: the lines gathered, and what the scan found (before the
// counts of what changed since the record's last scan, when it keeps one).
QStringList summary(QDialog& d) {
    // "Lines: 3\nHOLIDAYS\nFiles: 2\n+1 -1 ~1" first loses its counts, then gives "Lines: 3" and
    // "Files: 2"; a medium's label in the middle is passed over. The counts are dropped only when
    // more than two lines are there, so the two lines wanted cannot be lost.
    QStringList lines = child<QLabel>(d, "lbl_dirss")->text().split(u'\n');
    static const QRegularExpression changed(QStringLiteral("^\\+\\d+ -\\d+ ~\\d+$"));
    if (lines.size() > 2 && changed.match(lines.last()).hasMatch()) lines.removeLast();
    return {lines.first(), lines.last()};
}

// Capacity 5, available 6 and the line old.jpg differ from what the fixture's medium gives (1440,
// 2 and three other lines), so a field left alone and a field filled can be told apart.
RecordSpec stored(std::int64_t num) {
    RecordSpec r = rec(num, QStringLiteral("Holidays"), QStringLiteral("jpg"), QStringLiteral("old.jpg\r\n"));
    r.cap = 5;
    r.dsp = 6;
    return r;
}

// A catalogue of records 3, 12 and 20 with record 12 shown, in kilobytes with threshold 1, and one medium
// whose space the test decides.
class ScanTest : public ::testing::Test {
protected:
    // Record 12 is the middle one, one step after 3. Whole-store comparisons therefore also see
    // that its neighbours on both sides stay as they were, and index 1 of stored_records() is
    // record 12 in the tests of this fixture. A fatal failure here keeps the test body from
    // running.
    void SetUp() override {
        makeFiles(medium.path(), {QStringLiteral("README.TXT"), QStringLiteral("DATA/X.DAT")});
        path = h.openNew(QStringLiteral("disks.db"), {stored(3), stored(12), stored(20)});
        h.settings().current().cfg_unit = 1024;
        h.settings().current().cfg_round = 1;
        h.trigger("mnu_nnxt");
        ASSERT_EQ(h.shownNumber(), QStringLiteral("12"));
        setVolumes({Volume{root(medium), QStringLiteral("DISK"), true}});
    }

    // cleanPath drops the slash at the end; this is the form expected in the drive box, in the
    // error texts and in `asked`.
    static QString root(const TempDir& dir) { return QDir::cleanPath(dir.path()); }

    // The list is copied into the function, since the dialog keeps it after this call returns. The
    // space is read through `this` only when the dialog asks, so a test may change `space` later
    // without setting the volumes again. The question may come from a thread other than the
    // test's: read `asked` after the work has ended.
    void setVolumes(std::vector<Volume> volumes) {
        dialog().set_volume_system(VolumeSystem{[volumes] { return volumes; },
                                                [this](const QString& r) {
                                                    asked = r;
                                                    return space;
                                                }});
    }

    Tfrm_ktbrss& dialog() { return h.program().scan.dialog(); }

    // The state before and after a dialog that was left without Save: the ordered view of the
    // whole catalogue, no editing, and the Edit menu usable again.
    void expectBrowsingOn12(const char* where) {
        EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered) << where;
        EXPECT_FALSE(h.cursor().editing()) << where;
        EXPECT_EQ(h.shownNumber(), QStringLiteral("12")) << where;
        EXPECT_TRUE(h.main().item_enabled(QStringLiteral("pdn_edit"))) << where;
    }

    // The state after Save: the record alone in its view and in editing, with Post and Cancel as
    // the navigator's only visible buttons. Nothing is decided yet, so a test that goes on from
    // here must press one of them.
    void expectEditing12(const char* where) {
        EXPECT_EQ(h.cursor().kind(), ViewKind::Single) << where;
        EXPECT_TRUE(h.cursor().editing()) << where;
        EXPECT_EQ(h.shownNumber(), QStringLiteral("12")) << where;
        EXPECT_EQ(h.main().navigator().visibleButtons(),
                  (std::set<NavButton>{NavButton::Post, NavButton::Cancel}))
            << where;
    }

    Harness h;
    TempDir medium;
    QString path;
    VolumeSpace space{1474560, 1536}; // 1440 and 1.5 kilobytes
    // The root whose space was asked for last.
    QString asked;
};

// The same dialog session is run twice, ended once by Post and once by Cancel. Up to that press
// both passes must look alike, which shows that Save only fills the record and the navigator
// decides.
TEST_F(ScanTest, ScanTwiceThenSaveFillsTheRecordInEditingAndTheNavigatorDecides) {
    for (const NavButton end : {NavButton::Post, NavButton::Cancel}) {
        const char* where = end == NavButton::Post ? "post" : "cancel";
        // Read again in each pass, because the Post pass changes the store. The Cancel pass starts
        // from what Post left and must leave exactly that.
        const std::vector<RecordSpec> before = stored_records(path);
        h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), kScanTitle + QStringLiteral(" - 12"));
            EXPECT_EQ(d.pos(), h.main().pos() + QPoint(50, 50));
            EXPECT_TRUE(shown(d, "cmd_dirss"));
            EXPECT_FALSE(shown(d, "cmd_save"));
            EXPECT_FALSE(shown(d, "cmd_calc"));
            EXPECT_EQ(drives(d).currentData().toString(), root(medium));
            EXPECT_EQ(h.cursor().kind(), ViewKind::Single); // the record is alone while the dialog is open
            scanOnce(d);
            EXPECT_TRUE(shown(d, "cmd_save"));
            EXPECT_EQ(summary(d), (QStringList{"Lines: 3", "Files: 2, folders: 1, 0 bytes"}));
            scanOnce(d);
            // A second scan in the same opening adds to the first: 3 lines become 6 and 2 files
            // become 4, even though the medium is the same. Save then writes the lines twice over,
            // kLines + kLines.
            EXPECT_EQ(summary(d), (QStringList{"Lines: 6", "Files: 4, folders: 2, 0 bytes"}));
            press(d, "cmd_save");
        });
        h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
        h.trigger("mnu_scan");
        h.expectScriptDone(where);

        expectEditing12(where);
        // Figures filled by Save stand to the right in eleven characters, here seven spaces and
        // 1440 (1474560 / 1024). The available space, 1536 / 1024 = 1.5, is rounded up to 2. After
        // Post or Cancel the field shows the plain number, without the spaces.
        EXPECT_EQ(h.shownText("DBE_cap"), QStringLiteral("       1440"));
        EXPECT_EQ(h.shownText("DBE_dsp"), QStringLiteral("          2"));
        EXPECT_EQ(h.cursor().text(DSC), kLines + kLines);
        // The memo on the window separates lines with \n alone, while the record keeps \r\n, so
        // the expected text is converted before comparing.
        EXPECT_EQ(h.shownText("DBM_dsc"),
                  QString(kLines + kLines).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_EQ(asked, root(medium));
        EXPECT_EQ(stored_records(path), before) << where << ": nothing stored before Post";

        h.main().navigator().press(end);
        expectBrowsingOn12(where);
        std::vector<RecordSpec> after = before;
        if (end == NavButton::Post) {
            after[1].cap = 1440;
            after[1].dsp = 2;
            after[1].dsc = kLines + kLines;
        }
        EXPECT_EQ(stored_records(path), after) << where;
        EXPECT_EQ(h.shownText("DBE_cap"), QString::number(*after[1].cap)) << where;
    }
}

// Goes through three ways of leaving without Save. For each one the dialog is opened a second
// time, because forgotten lines can only be proved by what the next scan saves.
TEST_F(ScanTest, CancelEscapeAndClosingReturnToBrowsingAndForgetTheLines) {
    const std::vector<RecordSpec> before = stored_records(path);
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"cancel", [](QDialog& d) { click(d, "cnd_cancel"); }},
        {"escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close", [](QDialog& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        // Named apart, not bound: clang 14 cannot capture a structured binding.
        const char* const where = way.first;
        const auto& leave = way.second;
        h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
            scanOnce(d);
            leave(d);
            EXPECT_FALSE(d.isVisible()) << where;
        });
        h.trigger("mnu_scan");
        h.expectScriptDone(where);
        EXPECT_FALSE(dialog().scan_saved) << where;
        expectBrowsingOn12(where);
        EXPECT_EQ(stored_records(path), before) << where;

        // The next opening starts with no line and Save hidden.
        h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
            EXPECT_FALSE(shown(d, "cmd_save")) << where;
            EXPECT_FALSE(shown(d, "lbl_dirss")) << where;
            scanOnce(d);
            press(d, "cmd_save");
        });
        h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
        h.trigger("mnu_scan");
        h.expectScriptDone(where);
        // One copy of the lines and not two: the scan made before leaving was dropped. The Cancel
        // that follows takes the record out of editing and leaves the store equal to `before` for
        // the next way.
        EXPECT_EQ(h.cursor().text(DSC), kLines) << where;
        h.main().navigator().press(NavButton::Cancel);
    }
}

TEST_F(ScanTest, AScanRunsAwayFromTheWindowAndCancelStopsItAtOnce) {
    const std::vector<RecordSpec> before = stored_records(path);
    // Written by the walk on its own thread and read by the test, hence atomic. The walker holds
    // them by reference, so the test must not return before `ended` is set, which the walk does
    // last.
    std::atomic<bool> stopped{false}, let_go{false}, waited_out{false}, ended{false};
    dialog().set_walker([&](const std::string& r, const std::atomic<bool>& stop, const FolderVisit& visit,
                            const WalkOptions&) {
        WalkResult result;
        result.contents = "x\r\n";
        result.lines = 1;
        visit(1, r + "/deep");
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped = true;
        // A walk slow to end, as on a medium that answers late: the window goes on without it.
        for (int ms = 0; ms < 30'000 && !let_go; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Tells whether Cancel held the window. let_go is set just after the click on Cancel
        // returns; had that click waited for the walk, the flag would still be down when the
        // thirty seconds run out, and this would become true.
        waited_out = !let_go;
        result.stopped = true;
        ended = true;
        return result;
    });
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        click(d, "cmd_dirss");
        QLabel* progress = child<QLabel>(d, "lbl_dirss");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return progress->text().endsWith(QStringLiteral("/deep")); }, 20000))
            << progress->text().toStdString();
        // The label shows as much of the folder as its width takes under the machine's fonts; its hint, all.
        EXPECT_TRUE(progress->text().startsWith(QStringLiteral("Lines: 1\n")))
            << progress->text().toStdString();
        EXPECT_EQ(progress->toolTip(), root(medium) + QStringLiteral("/deep"));
        EXPECT_TRUE(scanDialog(d).scanning());
        // While a walk runs, what could start or save something is disabled and Cancel alone stays
        // usable.
        for (const char* name : {"drv_dirss", "cmd_dirss", "cmd_save", "cmd_calc"})
            EXPECT_FALSE(child<QWidget>(d, name)->isEnabled()) << name;
        EXPECT_TRUE(child<QWidget>(d, "cnd_cancel")->isEnabled());
        click(d, "cnd_cancel");
        // Cancel did not wait for the walk to end: the walk is still there, and hears it may go now.
        let_go = true;
        EXPECT_FALSE(scanDialog(d).scanning());
    });
    h.trigger("mnu_scan");
    h.expectScriptDone();
    // The walk sees the stop and ends on its own; what it had gathered never reaches anything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 60'000));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(waited_out) << "Cancel waited for the walk to end";
    // Gives the event loop time to deliver a late result from the walk that has just ended. Were
    // it still accepted, its line would show up in the checks below.
    QTest::qWait(50);
    expectBrowsingOn12("stopped");
    EXPECT_EQ(stored_records(path), before);
    // isEnabled() is asked of the closed dialog, which is the one that opens next: a stopped scan
    // must not leave its controls disabled for that opening.
    for (const char* name : {"drv_dirss", "cmd_dirss", "cmd_save", "cmd_calc"})
        EXPECT_TRUE(child<QWidget>(dialog(), name)->isEnabled()) << name;
}

// The first walk fails with one line already gathered, the second is a real walk of the medium.
// The line from the failed walk must stay ahead of the others in the saved text.
TEST_F(ScanTest, AFolderThatCannotBeReadStopsTheScanAndKeepsItsLines) {
    int calls = 0;
    dialog().set_walker([&](const std::string& r, const std::atomic<bool>& stop, const FolderVisit& visit,
                            const WalkOptions&) {
        // A plain int is enough: the walks run one after the other, since scanOnce waits for the
        // first to end before the second starts.
        if (calls++ > 0) return walk_contents(r, stop, visit);
        WalkResult result;
        result.contents = "early.txt\r\n";
        result.lines = 1;
        result.failure = WalkFailure{"/media/me/DISK/locked", EACCES};
        return result;
    });
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        scanOnce(d);
        // A failed scan does not offer Save, though a line is already counted. Only the scan that
        // succeeds afterwards brings the button up, and it then saves both.
        EXPECT_FALSE(shown(d, "cmd_save"));
        // One line but no file, because the failed result carries text without entries: lines are
        // counted from the walk's own figure, files and folders from what it recorded.
        EXPECT_EQ(summary(d), (QStringList{"Lines: 1", "Files: 0, folders: 0, 0 bytes"}));
        scanOnce(d);
        press(d, "cmd_save");
    });
    h.dialogs().expectError(
        QStringLiteral("/media/me/DISK/locked: this folder cannot be read (permission denied)"));
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone();
    EXPECT_EQ(h.cursor().text(DSC), QStringLiteral("early.txt\r\n") + kLines);
}

TEST_F(ScanTest, AWalkThatFailsOtherwiseEndsAsAnUnreadableRoot) {
    // The return type is written out because a body that only throws would otherwise be taken to
    // return nothing, and would not fit the walker's type. The exception names no folder, so the
    // message is expected to name the scanned root with an input/output error.
    dialog().set_walker([](const std::string&, const std::atomic<bool>&, const FolderVisit&,
                           const WalkOptions&) -> WalkResult { throw std::runtime_error("broken"); });
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        scanOnce(d);
        EXPECT_FALSE(shown(d, "cmd_save"));
        click(d, "cnd_cancel");
    });
    h.dialogs().expectError(root(medium) +
                            QStringLiteral(": this folder cannot be read (Input/output error)"));
    h.trigger("mnu_scan");
    h.expectScriptDone();
    expectBrowsingOn12("after the failure");
}

TEST_F(ScanTest, OtherFolderScansAnyFolderAndSaveTakesTheSpaceOfTheDriveChosenAtThatMoment) {
    TempDir other;
    makeFiles(other.path(), {QStringLiteral("Notes.TXT")});
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        QComboBox& box = drives(d);
        ASSERT_EQ(box.count(), 3);
        EXPECT_EQ(box.itemText(0), QStringLiteral("DISK (") + root(medium) + u')');
        EXPECT_EQ(box.itemText(1), QStringLiteral("Other folder..."));
        EXPECT_EQ(box.itemText(2), QStringLiteral("Image or archive..."));
        scanOnce(d);
        // Opens the folder dialog, answered by the expectFolder below. The chosen folder is put in
        // at index 1, before the two command entries, and made current; "Other folder..." thus
        // moves to 2, the index used in the second opening.
        box.setCurrentIndex(1);
        EXPECT_EQ(box.count(), 4);
        EXPECT_EQ(box.currentIndex(), 1);
        EXPECT_EQ(box.currentText(), root(other));
        press(d, "cmd_save");
    });
    h.dialogs().expectFolder(other.path());
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone("first");
    // Lines and space come from different places here: the lines from the scan of the first
    // medium, the space from the folder that is current when Save is pressed.
    EXPECT_EQ(asked, root(other));
    EXPECT_EQ(h.cursor().text(DSC), kLines); // the lines of the earlier scan
    h.main().navigator().press(NavButton::Post);

    // The chosen folder is kept and stood on; a cancelled folder dialog goes back to it.
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        QComboBox& box = drives(d);
        EXPECT_EQ(box.currentText(), root(other));
        box.setCurrentIndex(2);
        EXPECT_EQ(box.currentText(), root(other));
        scanOnce(d);
        press(d, "cmd_save");
    });
    // No value stands for a folder dialog that the person cancels.
    h.dialogs().expectFolder(std::nullopt);
    // The record keeps the first scan, of another folder: what changed since is shown before Save.
    h.dialogs().expectModal(QStringLiteral("frm_changes"), [](QDialog& box) { click(box, "cmd_oke"); });
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone("second");
    // Only the other folder's file, in lower case, although it was created as Notes.TXT. The
    // record's earlier lines are replaced by Save and not added to.
    EXPECT_EQ(h.cursor().text(DSC), QStringLiteral("notes.txt\r\n"));
}

TEST_F(ScanTest, AnImageOrAnArchiveChosenThroughItsEntryIsTheMediumAndAFileOfNeitherKindChangesNothing) {
    TempDir files;
    const QString image = files.file(QStringLiteral("floppy.img")),
                  zip = files.file(QStringLiteral("backup.zip")),
                  text = files.file(QStringLiteral("notes.txt"));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Fat12, medium.path(), image));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Zip, medium.path(), zip));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text\n");
    f.close();
    const std::vector<Volume> volumes{Volume{root(medium), QStringLiteral("DISK"), true}};
    // Replaces the fixture's fixed figures by medium_space, so that the capacity really comes from
    // the image or archive chosen.
    dialog().set_volume_system(VolumeSystem{[volumes] { return volumes; }, medium_space});

    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        QComboBox& box = drives(d);
        ASSERT_EQ(box.itemText(2), QStringLiteral("Image or archive..."));
        // The first of three uses of this entry, answered in turn by the text file, the image and,
        // in the second opening, the archive. A chosen file is checked away from the window, so
        // each choice is followed by settle() before the box is read.
        box.setCurrentIndex(2); // a text file: refused, the box back where it stood
        settle(d);
        EXPECT_EQ(box.currentIndex(), 0);
        EXPECT_EQ(box.count(), 3);
        box.setCurrentIndex(2);
        settle(d);
        EXPECT_EQ(box.currentText(), image);
        EXPECT_EQ(box.count(), 4);
        EXPECT_EQ(child<QLabel>(d, "lbl_dirss")->toolTip(), image); // the label names the medium
        EXPECT_TRUE(shown(d, "lbl_dirss"));
        scanOnce(d);
        EXPECT_EQ(child<QLabel>(d, "lbl_dirss")->toolTip(), image);
        EXPECT_TRUE(child<QLabel>(d, "lbl_dirss")->text().startsWith(QStringLiteral("Lines: 3\n")));
        press(d, "cmd_save");
    });
    h.dialogs().expectOpen(text);
    h.dialogs().expectError(text + QStringLiteral(": not a disk image or archive that Kartabel reads"));
    h.dialogs().expectOpen(image);
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone("image");
    EXPECT_EQ(h.cursor().text(DSC), kLines);
    const VolumeSpace space = tool_space(MediumKind::Fat12, image);
    // Adding 512 before the division rounds to the nearest kilobyte with halves going up: 1536
    // bytes give 2048 / 1024 = 2, where a plain division would give 1.
    EXPECT_EQ(h.shownText("DBE_cap").trimmed(), QString::number((space.total + 512) / 1024));
    EXPECT_EQ(h.shownText("DBE_dsp").trimmed(), QString::number((space.free + 512) / 1024));
    // Not stored: the archive's dates are not the image's to the second, and what changed is not this
    // test's matter.
    h.main().navigator().press(NavButton::Cancel);

    // The image is offered again; an archive has no capacity.
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        QComboBox& box = drives(d);
        EXPECT_EQ(box.currentText(), image);
        // The command entry for files is the last one, wherever the folders and files added
        // earlier have moved it.
        box.setCurrentIndex(box.count() - 1);
        settle(d);
        EXPECT_EQ(box.currentText(), zip);
        scanOnce(d);
        press(d, "cmd_save");
    });
    h.dialogs().expectOpen(zip);
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone("archive");
    EXPECT_EQ(h.cursor().text(DSC), kLines);
    // Trimmed because the field pads its figure. The minus sign belongs to the expected text, and
    // sets this capacity apart from the plain 0 of the available space below.
    EXPECT_EQ(h.shownText("DBE_cap").trimmed(), QStringLiteral("-0"));
    EXPECT_EQ(h.shownText("DBE_dsp").trimmed(), QStringLiteral("0"));
}

// A partition of a disk that cannot be read is named when the scan ends; the others are saved.
TEST_F(ScanTest, APartitionThatCannotBeReadIsNamedAndTheRestIsSaved) {
    TempDir files, second;
    const QString disk = files.file(QStringLiteral("disk.img"));
    ASSERT_NO_FATAL_FAILURE(
        make_two_partition_disk(medium.path(), second.path(), disk, SecondPartition::Blank));
    setVolumes({Volume{root(medium), QStringLiteral("DISK"), true}});
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        drives(d).setCurrentIndex(2);
        settle(d);
        EXPECT_EQ(drives(d).currentText(), disk);
        scanOnce(d);
        // The unread partition is only a warning, so Save is offered, unlike after a folder that
        // cannot be read.
        EXPECT_TRUE(shown(d, "cmd_save"));
        press(d, "cmd_save");
    });
    h.dialogs().expectOpen(disk);
    h.dialogs().expectMessage(
        disk + QStringLiteral("/2: this partition of the disk image was never formatted (it "
                              "holds only zeros), and was not read"),
        Icon::Warning, Buttons::Ok);
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone();
    // The lines of kLines, each one under a folder named after the partition, with a heading [1]
    // for the partition itself. The second partition leaves no heading.
    EXPECT_EQ(h.cursor().text(DSC),
              QStringLiteral("[1]\r\n1\\[data]\r\n1\\readme.txt\r\n1\\data\\x.dat\r\n"));
}

TEST_F(ScanTest, ChoosingAVolumeThatCannotBeReadSaysSoAtOnce) {
    // A folder that is never made inside the medium, offered as a volume of its own.
    const QString gone = root(medium) + QStringLiteral("/gone");
    setVolumes(
        {Volume{root(medium), QStringLiteral("DISK"), true}, Volume{gone, QStringLiteral("GONE"), true}});
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        // Choosing the volume is enough to bring up the first of the two errors, the one with the
        // system's reason. The Scan after it brings the second, without a reason, and leaves Save
        // hidden.
        drives(d).setCurrentIndex(1);
        scanOnce(d);
        EXPECT_FALSE(shown(d, "cmd_save"));
        click(d, "cnd_cancel");
    });
    h.dialogs().expectError(gone +
                            QStringLiteral(": this folder cannot be read (No such file or directory)"));
    h.dialogs().expectError(gone + QStringLiteral(": this folder cannot be read"));
    h.trigger("mnu_scan");
    h.expectScriptDone();
    expectBrowsingOn12("after the error");
}

TEST_F(ScanTest, CalculateFillsOnlyCapacityAndAvailable) {
    const std::vector<RecordSpec> before = stored_records(path);
    // The fixture's function reads `space` when asked, so this later value is the one used.
    // 2199023255552 / 1024 = 2147483648, one more than a signed 32-bit number can hold, so the
    // figure must stay in 64 bits from the dialog to the stored record.
    space = VolumeSpace{2199023255552, 1024}; // 2 TiB, and one kilobyte left: equal to the threshold, kept
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), kCalcTitle + QStringLiteral(" - 12"));
        EXPECT_TRUE(shown(d, "cmd_calc"));
        EXPECT_FALSE(shown(d, "cmd_dirss"));
        EXPECT_FALSE(shown(d, "cmd_save"));
        press(d, "cmd_calc");
    });
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_calc");
    h.expectScriptDone();
    expectEditing12("calculate");
    EXPECT_EQ(h.shownText("DBE_cap"), QStringLiteral(" 2147483648"));
    EXPECT_EQ(h.shownText("DBE_dsp"), QStringLiteral("          1"));
    // The description is the one the record had before: Calculate touches neither the lines nor
    // anything else but the two figures.
    EXPECT_EQ(h.cursor().text(DSC), QStringLiteral("old.jpg\r\n"));
    h.main().navigator().press(NavButton::Post);
    std::vector<RecordSpec> after = before;
    after[1].cap = 2147483648;
    after[1].dsp = 1;
    EXPECT_EQ(stored_records(path), after);
}

TEST_F(ScanTest, AVolumeThatCannotBeQueriedGivesMinusOneInBytes) {
    // In bytes and with threshold 0 the -1 is shown as it is; in kilobytes it would be divided by
    // 1024 and no longer be readable as -1. It is also stored as it is when Post is pressed.
    h.settings().current().cfg_unit = 1;
    h.settings().current().cfg_round = 0;
    dialog().set_volume_system(
        VolumeSystem{[] {
                         return std::vector<Volume>{{QStringLiteral("/nowhere/at/all"), {}, true}};
                     },
                     volume_space});
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [](QDialog& d) { press(d, "cmd_calc"); });
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_calc");
    h.expectScriptDone();
    EXPECT_EQ(h.shownText("DBE_cap"), QStringLiteral("         -1"));
    EXPECT_EQ(h.shownText("DBE_dsp"), QStringLiteral("          0"));
    h.main().navigator().press(NavButton::Post);
    EXPECT_EQ(stored_records(path)[1].cap, -1);
    EXPECT_EQ(stored_records(path)[1].dsp, 0);
}

// The message opens with the caption of the menu item that was triggered, its & included. single()
// must stay false, for there is no record to open alone.
TEST_F(ScanTest, AnEmptyViewIsWarnedOfAndOpensNothing) {
    h.openNew(QStringLiteral("empty.db"), {});
    for (const auto& [item, caption] : {std::pair{"mnu_scan", "&Scan contents"},
                                        std::pair{"mnu_calc", "&Calculate capacity / available"}}) {
        h.dialogs().expectMessage(QString::fromLatin1(caption) + QStringLiteral("\n\r") + kEmptySelection,
                                  Icon::Warning, Buttons::Ok);
        h.trigger(item);
        h.expectScriptDone(item);
        EXPECT_FALSE(h.catalogue().single()) << item;
    }
}

// The number shown is read again in each pass: the first deletes record 12, and what is shown
// after that is no longer taken for granted. After the error the view must be the ordered one
// again, with its Edit menu usable.
TEST_F(ScanTest, ARecordAnotherProgramDeletedIsReportedAndOpensNothing) {
    for (const char* item : {"mnu_scan", "mnu_calc"}) {
        // Another program deletes the record shown.
        exec_sql(path, ("DELETE FROM record WHERE NUM = " + h.shownNumber().toStdString()).c_str());
        h.dialogs().expectError(QStringLiteral("another program deleted this record"));
        h.trigger(item);
        h.expectScriptDone(item);
        EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered) << item;
        EXPECT_TRUE(h.main().item_enabled(QStringLiteral("pdn_edit"))) << item;
    }
}

// The scan is opened first and the calculation second in the same program, so the second title
// also shows whether the first one was replaced. US and FR set a fresh title at each opening. XX
// sets none: the dialog keeps the title it was built with, and the number is added to what stands
// there, " - 7" and then " - 7 - 7".
TEST(ScanLanguage, CaptionsFollowTheLanguageAndAnotherCodeKeepsThemAndAddsTheNumberAgain) {
    struct Case {
        const char* code;
        QString scanTitle, calcTitle, scan, save, cancel, calc, hint;
    };
    const QString designTitle = QStringLiteral("Chose your diskette unit, then press 'Scan'...");
    const Case cases[] = {
        {"US", kScanTitle, kCalcTitle, "S&can", "&Save", "&Cancel", "Ca&lculate",
         "Before pressing, is the diskette in its drive ?"},
        {"FR", QStringLiteral("Insérer et choisir l'unité de disquette, puis appuyer sur 'Contenu'..."),
         QStringLiteral("Insérer et choisir l'unité de disquette, puis appuyer sur 'Calculer'..."),
         "&Contenu", "&Sauver", "&Annuler", "Ca&lculer",
         QStringLiteral("Avant d'appuyer, la disquette est-elle dans son lecteur ?")},
        {"XX", designTitle + QStringLiteral(" - 7"), designTitle + QStringLiteral(" - 7 - 7"), "S&can",
         "&Save", "&Cancel", "Ca&lculate", ""},
    };
    for (const Case& c : cases) {
        // For XX the expected titles already hold their numbers, so " - 7" is added only for the
        // others. The string_view makes this a comparison of text and not of pointers.
        const bool other = std::string_view(c.code) == "XX";
        // A new program for each case, since the language code is given to it when it is made.
        Harness h(QByteArray(c.code) + "\r\n");
        h.openNew(QStringLiteral("disks.db"), {rec(7, {})});
        h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), other ? c.scanTitle : c.scanTitle + QStringLiteral(" - 7")) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_dirss")->text(), c.scan) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_save")->text(), c.save) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cnd_cancel")->text(), c.cancel) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_dirss")->toolTip(), c.hint) << c.code;
            click(d, "cnd_cancel");
        });
        h.trigger("mnu_scan");
        h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), other ? c.calcTitle : c.calcTitle + QStringLiteral(" - 7")) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_calc")->text(), c.calc) << c.code;
            EXPECT_EQ(child<QPushButton>(d, "cmd_calc")->toolTip(), c.hint) << c.code;
            click(d, "cnd_cancel");
        });
        h.trigger("mnu_calc");
        h.expectScriptDone(c.code);
    }
}

// A walker that gives, for every scan, the lines and entries of `tree`.
Tfrm_ktbrss::Walker walking(const ScannedMedium& tree) {
    // The tree is held by reference and not copied: it must outlive the last scan made with this
    // walker, so never pass a temporary.
    return [&tree](const std::string&, const std::atomic<bool>&, const FolderVisit&, const WalkOptions&) {
        WalkResult r;
        r.contents = tree.lines;
        // One line of text stands for one entry, so the number of entries is also the number of
        // lines.
        r.lines = tree.entries.size();
        r.entries.append(tree.entries);
        r.medium = tree.medium;
        return r;
    };
}

// Edit > Scan a new medium: Save adds the record under the next number and stores it at once, named by the
// medium's label; Cancel stores nothing and takes no number.
TEST_F(ScanTest, ScanANewMediumStoresItsRecordAtSaveAndCancelNeitherStoresNorTakesANumber) {
    const ScannedMedium tree = scan_of_tree({"DATA/", "README.TXT", "DATA/X.DAT"});
    dialog().set_walker(walking(tree));
    const std::vector<RecordSpec> before = stored_records(path);
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        // 20 is the highest number in the fixture, so the new record is announced as 21. The
        // number is only shown at this point; the second opening must show 21 again.
        EXPECT_EQ(d.windowTitle(), kScanTitle + QStringLiteral(" - 21"));
        scanOnce(d);
        click(d, "cnd_cancel");
    });
    h.trigger("mnu_scannew");
    h.expectScriptDone("cancel");
    EXPECT_EQ(stored_records(path), before);
    expectBrowsingOn12("after Cancel");

    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), kScanTitle + QStringLiteral(" - 21")) << "the number Cancel did not take";
        EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered) << "no record is opened for it";
        scanOnce(d);
        press(d, "cmd_save");
    });
    h.dialogs().expectMessage(QStringLiteral("Scan complete\n\rRecord added: 21"), Icon::Information,
                              Buttons::Ok);
    h.trigger("mnu_scannew");
    h.expectScriptDone("save");
    // Built from the scan alone: the name is the medium's label, and the figures are those of the
    // fixture's space in kilobytes, 1440 and 2. There is no Post in this test, so finding the
    // record in the store shows that Save wrote it.
    RecordSpec added =
        rec(21, QString::fromStdString(tree.medium.label), {}, QString::fromStdString(tree.lines), 1);
    added.cap = 1440;
    added.dsp = 2;
    std::vector<RecordSpec> after = before;
    after.push_back(added);
    EXPECT_EQ(stored_records(path), after);
    EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered);
    EXPECT_FALSE(h.cursor().editing());
    EXPECT_EQ(h.shownNumber(), QStringLiteral("21"));
    const auto kept = h.catalogue().catalogue().scan_of(h.idOf(21));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->entries.size(), tree.entries.size());
    EXPECT_EQ(kept->medium.label, tree.medium.label);
    EXPECT_FALSE(kept->edited);
}

// The box of hashes asks the walk for them; once it ends, the label shows the medium's label, its files and
// folders and their size, and the closing message counts the files whose hash could not be read.
TEST_F(ScanTest, TheBoxOfHashesAsksForThemAndTheClosingMessageCountsThoseNotRead) {
    const ScannedMedium tree = scan_of_tree({"DATA/", "README.TXT", "DATA/X.DAT"});
    // Hides the fixture's `asked`. It is filled on the walk's thread, and read only once the scans
    // are over.
    std::vector<bool> asked;
    dialog().set_walker(
        [&](const std::string&, const std::atomic<bool>&, const FolderVisit&, const WalkOptions& o) {
            asked.push_back(o.hash);
            WalkResult r;
            r.contents = tree.lines;
            r.lines = tree.entries.size();
            r.entries.append(tree.entries);
            // Entry 0 is the folder DATA/, so index 1 is README.TXT. With X.DAT left without a
            // hash the message must say 1 file; the folder has none either and is not counted.
            if (o.hash) r.entries.set_hash(1, ContentHash{}); // README.TXT read, DATA/X.DAT not
            r.medium = tree.medium;
            r.medium.hashed = o.hash;
            return r;
        });
    for (const bool hash : {false, true}) {
        h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
            auto* box = child<QCheckBox>(d, "chk_hash");
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->text(), QStringLiteral("Content &hashes (reads every file)"));
            // Set in both passes, because the dialog and its box are the same object in each
            // opening.
            box->setChecked(hash);
            scanOnce(d);
            // Two files of 1000 and 2000 bytes in a folder.
            EXPECT_EQ(child<QLabel>(d, "lbl_dirss")->text(),
                      QStringLiteral("Lines: 3\nHOLIDAYS\nFiles: 2, folders: 1, 2.9 KB"));
            press(d, "cmd_save");
        });
        h.dialogs().expectMessage(hash ? kScanDone +
                                             QStringLiteral("\n\rSome figures could not be read: 0 entries "
                                                            "without a size, 1 files without a hash; the "
                                                            "first: DATA/X.DAT")
                                       : kScanDone,
                                  Icon::Warning, Buttons::Ok);
        h.trigger("mnu_scan");
        h.expectScriptDone(hash ? "hashed" : "plain");
        // Nothing is stored, so in the second pass the record still keeps no scan: there is
        // nothing to compare with, and the label has no line of changes.
        h.main().navigator().press(NavButton::Cancel);
    }
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    // Calculate reads no file.
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        EXPECT_FALSE(shown(d, "chk_hash"));
        click(d, "cnd_cancel");
    });
    h.trigger("mnu_calc");
    h.expectScriptDone("calculate");
}

// Cancel while the files are read for their hashes ends the reading at once: no block is read after it, and
// nothing is stored.
TEST_F(ScanTest, CancelWhileFilesAreHashedStopsTheReadingAtOnceAndStoresNothing) {
    QFile big(medium.file(QStringLiteral("big.bin")));
    // resize() gives the file its 64 MB without writing them. It has to be much larger than one
    // block, so that there is more left to read when Cancel comes.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(64 * 1024 * 1024));
    big.close();
    const std::vector<RecordSpec> before = stored_records(path);
    std::atomic<bool> reading{false}, ended{false}, stopped{false};
    std::atomic<std::uint64_t> after{0};
    dialog().set_walker([&](const std::string& r, const std::atomic<bool>& stop, const FolderVisit& visit,
                            const WalkOptions& options) {
        WalkOptions held = options;
        // Wraps the dialog's own progress function, which is copied into `told` and still called.
        // The order matters: stop is looked at on entry, before the wait. The first block finds it
        // false, adds nothing and waits for Cancel; a block reported later finds it true and is
        // added to `after`, which must therefore stay 0.
        held.hashed = [&, told = options.hashed](std::uint64_t bytes) {
            if (stop) after += bytes;
            told(bytes);
            reading = true;
            // The first block read waits for Cancel.
            for (int ms = 0; ms < 30'000 && !stop; ++ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        const WalkResult result = walk_medium(r, stop, visit, held);
        stopped = result.stopped;
        ended = true;
        return result;
    });
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        child<QCheckBox>(d, "chk_hash")->setChecked(true);
        click(d, "cmd_dirss");
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading.load(); }, 20000));
        click(d, "cnd_cancel");
        EXPECT_FALSE(d.isVisible());
    });
    h.trigger("mnu_scan");
    h.expectScriptDone();
    // The walker uses this test's variables by reference, so the test waits for it to finish
    // before it looks at them and returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 20000));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(after, 0u);
    expectBrowsingOn12("after Cancel");
    EXPECT_EQ(stored_records(path), before);
}

// Reading a chosen file through and counting a medium's space run away from the window: the dialog stays
// live, shows what it waits for, and Cancel ends it at once, storing nothing and offering no file unread.
TEST_F(ScanTest, ReadingAChosenFileAndCountingASpaceLeaveTheDialogLiveAndCancelEndsThem) {
    TempDir files;
    const QString file = files.file(QStringLiteral("disk.img"));
    // An empty file is enough: the check set below replaces the real one and never looks at the
    // content.
    QFile(file).open(QIODevice::WriteOnly);
    // Shared with the works that wait in it, which may still be ending when a step of the test is done.
    struct Held {
        std::atomic<bool> waiting{false}, release{false};
        std::atomic<int> running{0};
    };
    const auto held = std::make_shared<Held>();
    std::atomic<bool>& waiting = held->waiting;
    std::atomic<bool>& release = held->release;
    // Waits for the test, two seconds at most: run on the window's own thread, it would hold it that long.
    const auto hold = [held] {
        // Counted before `waiting` is raised, so once the test has seen `waiting`, running cannot
        // still be 0 for a work that has only begun. Without this order ended() could return too
        // early.
        ++held->running;
        held->waiting = true;
        for (int ms = 0; ms < 2000 && !held->release; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --held->running;
    };
    const auto ended = [&] { return QTest::qWaitFor([&] { return held->running == 0; }, 20000); };
    dialog().set_file_check([hold](const QString&) { hold(); });
    const std::vector<RecordSpec> before = stored_records(path);
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        drives(d).setCurrentIndex(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.load(); }, 20000));
        EXPECT_TRUE(scanDialog(d).scanning());
        EXPECT_TRUE(child<QLabel>(d, "lbl_dirss")->text().startsWith(QStringLiteral("Reading the file...")));
        EXPECT_FALSE(child<QWidget>(d, "cmd_dirss")->isEnabled());
        EXPECT_TRUE(child<QWidget>(d, "cnd_cancel")->isEnabled());
        click(d, "cnd_cancel");
        EXPECT_FALSE(d.isVisible());
    });
    h.dialogs().expectOpen(file);
    h.trigger("mnu_scan");
    h.expectScriptDone("file");
    // Lets the first work go and waits until it has left. Only then may the flags be lowered for
    // the second part, or the first work could miss its release and wait on, or be taken for the
    // second.
    release = true;
    ASSERT_TRUE(ended());

    waiting = false;
    release = false;
    dialog().set_volume_system(VolumeSystem{[this] {
                                                return std::vector<Volume>{{root(medium), "DISK", true}};
                                            },
                                            [hold, this](const QString&) {
                                                hold();
                                                return space;
                                            }});
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        // One volume and the two command entries: choosing the file was cancelled before its check
        // ended, so it was not added.
        EXPECT_EQ(drives(d).count(), 3) << "the file not read through is not offered";
        scanOnce(d);
        click(d, "cmd_save");
        ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.load(); }, 20000));
        EXPECT_TRUE(scanDialog(d).scanning());
        EXPECT_EQ(child<QLabel>(d, "lbl_dirss")->text(), QStringLiteral("Counting the space..."));
        EXPECT_TRUE(child<QWidget>(d, "cnd_cancel")->isEnabled());
        click(d, "cnd_cancel");
        EXPECT_FALSE(d.isVisible());
    });
    h.trigger("mnu_scan");
    h.expectScriptDone("space");
    release = true;
    ASSERT_TRUE(ended());
    expectBrowsingOn12("after Cancel");
    EXPECT_EQ(stored_records(path), before);
}

TEST_F(ScanTest, PostAfterSaveStoresWhatTheScansSawAndCancelNothing) {
    const ScannedMedium tree = scan_of_tree({"DATA/", "README.TXT", "DATA/X.DAT"});
    dialog().set_walker(walking(tree));
    const std::int64_t id = h.idOf(12);
    // Cancel goes first on purpose: after a Post the record would keep a scan, and the check that
    // Cancel stores none could not be made.
    for (const NavButton end : {NavButton::Cancel, NavButton::Post}) {
        h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
            scanOnce(d);
            scanOnce(d);
            press(d, "cmd_save");
        });
        h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
        h.trigger("mnu_scan");
        h.expectScriptDone();
        h.main().navigator().press(end);
        const auto kept = h.catalogue().catalogue().scan_of(id);
        if (end == NavButton::Cancel) {
            EXPECT_FALSE(kept) << "Cancel stores nothing";
            continue;
        }
        ASSERT_TRUE(kept);
        // Both scans, one after the other, each entry on its line.
        ASSERT_EQ(kept->entries.size(), 2 * tree.entries.size());
        for (std::size_t i = 0; i < kept->entries.size(); ++i) {
            EXPECT_EQ(kept->line[i], static_cast<std::int64_t>(i));
            EXPECT_EQ(entry_path(kept->entries, i), entry_path(tree.entries, i % tree.entries.size()));
        }
        EXPECT_EQ(kept->medium.source, tree.medium.source);
        EXPECT_EQ(kept->medium.files, 2 * tree.medium.files);
        EXPECT_FALSE(kept->edited);
    }
}

TEST_F(ScanTest, ALineEditedBeforePostLetsGoOfItsEntryAlone) {
    const ScannedMedium tree = scan_of_tree({"DATA/", "README.TXT", "DATA/X.DAT"});
    dialog().set_walker(walking(tree));
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        scanOnce(d);
        press(d, "cmd_save");
    });
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone();
    auto* memo = h.main().findChild<QPlainTextEdit*>(QStringLiteral("DBM_dsc"));
    ASSERT_NE(memo, nullptr);
    memo->setPlainText(QStringLiteral("[data]\nREADME.md\ndata\\x.dat\n"));
    h.main().navigator().press(NavButton::Post);
    const auto kept = h.catalogue().catalogue().scan_of(h.idOf(12));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->edited);
    std::vector<std::pair<std::string, std::int64_t>> lines;
    for (std::size_t i = 0; i < kept->entries.size(); ++i)
        lines.emplace_back(entry_path(kept->entries, i), kept->line[i]);
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::int64_t>>{{"DATA", 0}, {"DATA/X.DAT", 2}}));
}

// A catalogue an older Kartabel made: the window browses it without changing a byte, and a scan's Post brings
// it up to this layout with its entries.
TEST(ScanOld, TheWindowReadsACatalogueOfTheFirstLayoutAsItIsAndItsFirstPostUpgradesIt) {
    Harness h;
    const QString path = h.dir().file(QStringLiteral("old.db"));
    make_layout1_catalogue(path, {rec(3, "Work", {}, "work.txt\r\n"), rec(12, "Holidays")});
    const QByteArray before = file_bytes(path);
    h.openCatalogue(path);
    // Next, last, first: the moves end on record 3, whose text is checked below and which the scan
    // later fills. The bytes of the file are compared after them, so browsing alone must not
    // upgrade it.
    for (const char* move : {"mnu_nnxt", "mnu_nlst", "mnu_n1st"})
        h.trigger(move);
    EXPECT_EQ(h.shownText("DBM_dsc"), QStringLiteral("work.txt\n"));
    EXPECT_EQ(file_bytes(path), before);

    const ScannedMedium tree = scan_of_tree({"README.TXT"});
    Tfrm_ktbrss& d = h.program().scan.dialog();
    d.set_walker(walking(tree));
    TempDir medium;
    d.set_volume_system(
        VolumeSystem{[&] {
                         return std::vector<Volume>{{QDir::cleanPath(medium.path()), "M", true}};
                     },
                     [](const QString&) {
                         return VolumeSpace{1000, 10};
                     }});
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& dlg) {
        scanOnce(dlg);
        press(dlg, "cmd_save");
    });
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone();
    h.main().navigator().press(NavButton::Post);
    // The layout number in the file has become the current one, and the entry of the scan can be
    // read back, so the upgrade and the record were stored by the same Post.
    EXPECT_EQ(stored_bytes(path, "PRAGMA user_version"), QByteArray::number(kLayoutVersion));
    const auto kept = h.catalogue().catalogue().scan_of(h.idOf(3));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->entries.size(), 1u);
    EXPECT_EQ(stored_records(path)[0].dsc, QString::fromStdString(tree.lines));
}

TEST(ScanDialog, ControlsSitWhereTheyBelongInTabOrder) {
    // Made before the harness, so that it is in place when the dialog is built; the sizes and
    // places below are exact and hold for this font size.
    const AppFont design(kDesignPoints);
    Harness h;
    QDialog& d = h.program().scan.dialog();
    EXPECT_EQ(d.size(), QSize(428, 112));
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
    const std::pair<const char*, QRect> places[] = {
        {"drv_dirss", {16, 16, 145, 22}}, {"cmd_dirss", {224, 16, 80, 33}},  {"cmd_calc", {328, 16, 80, 33}},
        {"cmd_save", {224, 56, 80, 33}},  {"cnd_cancel", {328, 56, 80, 33}},
    };
    for (const auto& [name, place] : places)
        EXPECT_EQ(child<QWidget>(d, name)->geometry(), place) << name;
    const QStringList named{"drv_dirss", "cmd_dirss", "cmd_save", "cnd_cancel", "cmd_calc"};
    QWidget* w = child<QWidget>(d, "drv_dirss");
    QStringList order;
    // The focus chain is a ring that also passes through other widgets, so the five names are
    // picked out of it. The limit of 50 steps ends the loop if one of them is missing; otherwise
    // it would go round for ever.
    for (int i = 0; i < 50 && order.size() < 5; ++i, w = w->nextInFocusChain())
        if (named.contains(w->objectName())) order << w->objectName();
    EXPECT_EQ(order, (QStringList{"drv_dirss", "cmd_dirss", "cmd_save", "cnd_cancel", "cmd_calc"}));
    for (const char* name : {"cmd_dirss", "cmd_calc", "cmd_save", "cnd_cancel"}) {
        auto* b = child<QPushButton>(d, name);
        // Qt makes the push buttons of a dialog auto-default unless told otherwise, and Enter
        // could then press one of them while the focus is in the drive box.
        EXPECT_FALSE(b->autoDefault() || b->isDefault()) << name;
    }
}

} // namespace
} // namespace ktb::test

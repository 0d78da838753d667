// The two faces doing the same job: ktb and the window scan a folder into the same record, and write the
// same listing.
#include "core/base/volumes.h"
#include "gui/scan/scan_commands.h"
#include "gui/scan/scan_dialog.h"
#include "gui/toolkit/navigator.h"
#include "support/cli_run.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace ktb::test {
namespace {

// Stored out of number order, with contents of several lines and names of every width.
const std::vector<RecordSpec> kDisks = {
    full(123, QString::fromUtf8("Photos été à Noël"), "jpg", 1474560, 1024, "a.jpg\r\nb.jpg\r\n", 1),
    full(7, "A", "x", 1, 2, {}, 0),
    full(4500, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "0123456789", 700000, 65536, "one\r\n", 1),
    full(12, "Letters 1998", "doc", 1424, 356, "letters\\jan.doc\r\n", 0),
};

// A file that cannot be opened gives a marker instead of empty bytes, so a listing that was never
// written cannot pass as equal to a command that printed nothing.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Two copies of one database start out identical; the window scans the folder into record 4500 of
// the first, the command into the same record of the second, and the stored records are then
// compared.
TEST(Faces, TheCommandAndTheDialogScanAFolderIntoTheSameRecord) {
    Harness h;
    TempDir medium;
    for (const char* f : {"README.TXT", "Setup.exe", "DATA/X.DAT", "DATA/OLD/Y.DAT", "DATA/[2] Été/z.doc",
                          "Photos [2]/img.jpg", ".hidden"}) {
        const QString path = medium.file(QString::fromUtf8(f));
        // Opening a file for writing does not create its folders, so the parent path is made
        // first; mkpath() also succeeds when the path is already there, as for the second file
        // under DATA.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString root = QDir::cleanPath(medium.path());
    const QString path = h.openNew(QStringLiteral("disks.db"), kDisks);
    const QString copy = h.dir().file(QStringLiteral("copy.db"));
    // Copied before the window changes anything, so that the command starts from the same four
    // records.
    ASSERT_TRUE(QFile::copy(path, copy));
    // Megabytes, and a threshold no free space reaches: the free space may change between the two scans.
    h.settings().current().cfg_unit = 1048576;
    h.settings().current().cfg_round = 2147483647;
    h.trigger("mnu_nlst");
    ASSERT_EQ(h.shownNumber(), QStringLiteral("4500"));

    Tfrm_ktbrss& dialog = h.program().scan.dialog();
    // The dialog is offered a single volume whose root is the test folder, in place of the
    // machine's own drives.
    dialog.set_volume_system(VolumeSystem{[root] {
        return std::vector<Volume>{Volume{root, QStringLiteral("DISK"), true}};
    }});
    // The answers are scripted before mnu_scan is triggered, because the dialog is worked from
    // inside its own modal run.
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        click(d, "cmd_dirss");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.scanning(); }, 20000));
        click(d, "cmd_save");
    });
    h.dialogs().expectMessage(QStringLiteral("Scan complete\n\rDo not forget to save your record"),
                              Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone("scan");
    // The scan fills the record being edited, as the message reminds the user; Post is what stores
    // it for stored_records() to read.
    h.main().navigator().press(NavButton::Post);

    const CliRun r =
        run_ktb({QStringLiteral("scan"), copy, QStringLiteral("4500"), root, QStringLiteral("--unit"),
                 QStringLiteral("1048576"), QStringLiteral("--threshold"), QStringLiteral("2147483647")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const std::vector<RecordSpec> by_window = stored_records(path);
    // Comparing the whole lists also shows that the three records not scanned are alike in both
    // databases.
    EXPECT_EQ(stored_records(copy), by_window);
    // Index 2 is the place of 4500 in kDisks, in stored order; by number it would be index 3. The
    // exact count keeps two equally empty lists from passing.
    EXPECT_EQ(by_window[2].dsc.count(QStringLiteral("\r\n")), 11) << by_window[2].dsc.toStdString();
    EXPECT_GT(*by_window[2].cap, 0);
}

TEST(Faces, TheCommandWritesTheListingFileText) {
    struct Case {
        const char* where;
        QByteArray cfg;
        const char* lang;
        const char* item;
        bool selection;
        QStringList options;
    };
    const Case cases[] = {
        {"detailed, full view, English", "US\r\n", "C.UTF-8", "mnu_tdt", false, {"--detailed", "--crlf"}},
        {"general, selection, French", "FR\r\n", "fr_FR.UTF-8", "mnu_tge", true, {"--selection", "--crlf"}},
    };
    for (const Case& c : cases) {
        Harness h(c.cfg);
        const QString path = h.openNew(QStringLiteral("disks.db"), kDisks);
        if (c.selection) h.catalogue().open_selection_view();
        const QString file = h.dir().file(QStringLiteral("list.txt"));
        h.dialogs().expectSave(file).expectMessage(
            QString::fromUtf8(c.selection ? "Fichier texte créé" : "Text file created"), Icon::Information,
            Buttons::Ok);
        h.trigger(c.item);
        h.expectScriptDone(c.where);
        // The window takes its language from the settings given to the Harness, the command from
        // LANG, so each case sets both to the same one.
        const CliRun r = run_ktb(QStringList{QStringLiteral("list"), path} + c.options,
                                 cli_environment({{"LANG", c.lang}}));
        EXPECT_EQ(r.status, 0) << c.where << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, file_bytes(file)) << c.where;
        // Equal outputs could both be nearly empty, so a minimum of line ends is asked for as
        // well.
        EXPECT_GT(r.out.count("\r\n"), 8) << c.where;
    }
}

} // namespace
} // namespace ktb::test

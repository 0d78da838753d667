// The scan dialog after Scan, over a record that keeps an earlier scan: what changed since, in a box of its
// own before Save and counted in the dialog; and a medium that another record of the catalogue holds, said so
// that the person can cancel and scan it into that record.
#include "gui/scan/changes_dialog.h"
#include "gui/scan/scan_commands.h"
#include "gui/scan/scan_dialog.h"
#include "support/harness.h"

#include <QDir>
#include <QLabel>
#include <QTest>

namespace ktb::test {
namespace {

const QString kScanDone = QStringLiteral("Scan complete\n\rDo not forget to save your record");

// A walker that gives, for every scan, the lines, the entries and the medium of `tree`.
Tfrm_ktbrss::Walker walking(const ScannedMedium& tree) {
    return [&tree](const std::string&, const std::atomic<bool>&, const FolderVisit&, const WalkOptions&) {
        WalkResult r;
        r.contents = tree.lines;
        r.lines = tree.entries.size();
        r.entries.append(tree.entries);
        r.medium = tree.medium;
        return r;
    };
}

class ScanChangesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        path = h.openNew(QStringLiteral("disks.db"), {rec(3, "Other"), rec(12, "Photos")});
        h.expectScriptDone("open");
        dialog().set_volume_system(
            VolumeSystem{[this] {
                             return std::vector<Volume>{{QDir::cleanPath(medium.path()), "M", true}};
                         },
                         [](const QString&) {
                             return VolumeSpace{1000, 10};
                         }});
        ScannedMedium before =
            scan_of_files({{"keep.txt", 10}, {"gone.txt", 20}, {"grow.txt", 30, 'g'}}, true);
        before.medium.uuid = "AAAA-0012";
        before.medium.scanned = Timestamp{1793707200, 0}; // 2026-11-03, noon
        store_scan(path, 12, before);
        h.trigger("mnu_nlst");
        ASSERT_EQ(h.shownNumber(), QStringLiteral("12"));
    }
    Tfrm_ktbrss& dialog() { return h.program().scan.dialog(); }
    // Presses Scan, and waits for the walk and the comparison to end.
    void scan(QDialog& d) {
        click(d, "cmd_dirss");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog().scanning() && !dialog().comparing(); }, 20000));
    }
    Harness h;
    QString path;
    TempDir medium;
};

TEST_F(ScanChangesWindow, WhatChangedIsShownBeforeSaveAndCountedInTheDialog) {
    ScannedMedium now = scan_of_files({{"keep.txt", 10}, {"grow.txt", 31, 'G'}, {"new.txt", 5}}, true);
    now.medium.uuid = "AAAA-0012"; // this record's own medium: nothing to say of it
    dialog().set_walker(walking(now));
    QStringList listed;
    QString counts;
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        scan(d);
        counts = d.findChild<QLabel*>(QStringLiteral("lbl_dirss"))->text() + u'|' +
                 d.findChild<QLabel*>(QStringLiteral("lbl_dirss"))->toolTip();
        click(d, "cmd_save");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog().scanning(); }, 20000)); // the space counted
    });
    h.dialogs().expectModal(QStringLiteral("frm_changes"), [&](QDialog& box) {
        listed = dialog().changes_box().lines();
        EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("lbl_counts"))->text(),
                  QStringLiteral("Since the last scan: 1 added, 1 removed, 1 changed"));
        click(box, "cmd_oke");
    });
    h.dialogs().expectMessage(kScanDone, Icon::Warning, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone();
    EXPECT_EQ(listed, (QStringList{"- gone.txt", "~ grow.txt", "+ new.txt"}));
    EXPECT_TRUE(counts.contains(QStringLiteral("\n+1 -1 ~1|"))) << counts.toStdString();
    EXPECT_TRUE(counts.endsWith(QStringLiteral("\nSince the last scan: 1 added, 1 removed, 1 changed")))
        << counts.toStdString();

    // In French, a content changed with its size and date kept is said to be possibly damaged.
    h.main().navigator().press(NavButton::Post);
    h.trigger("mnu_fr");
    const ScannedMedium rotten =
        scan_of_files({{"keep.txt", 10, 'x'}, {"grow.txt", 31, 'G'}, {"new.txt", 5}}, true);
    dialog().set_walker(walking(rotten));
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        scan(d);
        click(d, "cnd_cancel");
    });
    h.dialogs().expectModal(QStringLiteral("frm_changes"), [&](QDialog& box) {
        listed = dialog().changes_box().lines();
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Ce qui a changé depuis la dernière analyse"));
        click(box, "cmd_oke");
    });
    h.trigger("mnu_scan");
    h.expectScriptDone("french");
    EXPECT_EQ(listed,
              (QStringList{"~ keep.txt (peut-être endommagé: son contenu a changé sans que sa taille ni sa "
                           "date ne changent)"}));
}

TEST_F(ScanChangesWindow, AMediumAnotherRecordHoldsIsSaidAfterScan) {
    h.trigger("mnu_n1st");
    ASSERT_EQ(h.shownNumber(), QStringLiteral("3"));
    ScannedMedium now = scan_of_files({{"keep.txt", 10}}, true);
    now.medium.uuid = "aaaa-0012";
    dialog().set_walker(walking(now));
    h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
        scan(d);
        click(d, "cnd_cancel");
    });
    // Record 3 keeps no scan: nothing changed is told of it, only whose medium this is.
    h.dialogs().expectMessage(QStringLiteral("This medium is record 12, scanned 2026-11-03"),
                              Icon::Information, Buttons::Ok);
    h.trigger("mnu_scan");
    h.expectScriptDone();
}

} // namespace
} // namespace ktb::test

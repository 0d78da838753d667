/*
 * Drives the settings dialog through the program's own menu actions and checks what ends up in the
 * controls, in the settings held in memory and in the configuration file. A test first queues the
 * file choice, the dialog handler and any error box it expects, then triggers the menu action, and
 * last asks whether the whole script was used up. Handlers work on the dialog while it is open and
 * must close it with OK or Cancel. The configuration text is a first line such as US or FR, then
 * one CRLF-ended line per catalogue: path, unit, threshold.
 */
#include "core/base/text_fold.h"
#include "support/harness.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ktb::test {
namespace {

// A file that cannot be opened reads as empty, so a missing configuration file shows up as a
// mismatch with the expected text.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// EXPECT_NE is used because gtest's ASSERT_ macros need a function returning void. A wrong name is
// therefore reported and null still returned, so callers that dereference the result rely on the
// control existing.
template <class W> W* child(QDialog& d, const char* name) {
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Gives the object name of the first checked button, or an empty string when none is checked,
// which matches no expected name.
QString checkedUnit(QDialog& d) {
    for (const char* n : {"opt_BT", "opt_KB", "opt_MB"})
        if (child<QRadioButton>(d, n)->isChecked()) return QString::fromLatin1(n);
    return {};
}

TEST(Settings, AnEntryInAnotherCaseIsSelectedWithoutADialog) {
    TempDir files;
    const QString path = files.file(QStringLiteral("mine.db"));
    make_catalogue(path, numbered({1}));
    // The stored path differs from the real one in the case of its ASCII letters, and another
    // entry precedes it, so a match cannot come from simply taking the first line.
    Harness h("US\r\n/elsewhere/other.db 1 0\r\n" + fold_upper_ascii(path).toUtf8() + " 1024 50\r\n");
    h.dialogs().expectOpen(path);
    h.trigger("mnu_open");
    h.expectScriptDone();
    // Entries count from 1: other.db is 1 and the opened catalogue is 2. No modal dialog was
    // queued, since a known catalogue needs no settings.
    EXPECT_EQ(h.settings().cfg_current, 2);
    EXPECT_EQ(h.settings().current().cfg_unit, 1024);
    EXPECT_EQ(h.settings().current().cfg_round, 50);
}

TEST(Settings, NewCataloguesGetEntriesAtTheEndAndAreFoundAgain) {
    Harness h("FR\r\n/old/one.db 1048576 3\r\n");
    QString first, second;
    for (auto* target : {&first, &second}) {
        const QString name = target == &first ? QStringLiteral("a.db") : QStringLiteral("b.db");
        *target = h.dir().file(name);
        make_catalogue(*target, {});
        h.dialogs().expectOpen(*target);
        h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) {
            // A new entry has to be confirmed: Cancel is hidden, while a known entry shows it.
            EXPECT_TRUE(child<QPushButton>(d, "cmd_can")->isHidden());
            // This holds on the second pass too, although the first chose opt_KB: the unit goes
            // back to bytes for each new entry.
            EXPECT_EQ(checkedUnit(d), QStringLiteral("opt_BT"));
            child<QRadioButton>(d, "opt_KB")->setChecked(true);
            click(d, "cmd_oke");
        });
        h.trigger("mnu_open");
        h.expectScriptDone(name.toUtf8().constData());
    }
    EXPECT_EQ(h.settings().cfg_current, 3);
    // No dialog is queued this time. The catalogue must be found as entry 2, the one added on the
    // first pass, not appended as a fourth.
    h.dialogs().expectOpen(first);
    h.trigger("mnu_open");
    h.expectScriptDone("again");
    EXPECT_EQ(h.settings().cfg_current, 2);
    // Both new lines carry 1024 from opt_KB and 0 from the untouched threshold box, and the older
    // entry keeps its place and values.
    EXPECT_EQ(readAll(h.cfgFile()), "FR\r\n/old/one.db 1048576 3\r\n" + first.toUtf8() + " 1024 0\r\n" +
                                        second.toUtf8() + " 1024 0\r\n");
}

TEST(Settings, ANewEntryTakesTheThresholdTextStillShown) {
    Harness h;
    const QString a = h.dir().file(QStringLiteral("a.db"));
    const QString b = h.dir().file(QStringLiteral("b.db"));
    make_catalogue(a, {});
    make_catalogue(b, {});
    h.dialogs().expectOpen(a);
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "txt_round")->text(), QStringLiteral("0"));
        child<QLineEdit>(d, "txt_round")->setText(QStringLiteral("77"));
        click(d, "cmd_oke");
    });
    h.trigger("mnu_open");
    // The first catalogue's settings shown again: 77 stays in the box.
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) {
        EXPECT_FALSE(child<QPushButton>(d, "cmd_can")->isHidden());
        click(d, "cmd_can");
    });
    h.trigger("mnu_set");
    h.dialogs().expectOpen(b);
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) {
        // Unlike the unit, the threshold is not reset for a new entry, so accepting b's dialog
        // untouched stores 77.
        EXPECT_EQ(child<QLineEdit>(d, "txt_round")->text(), QStringLiteral("77"));
        click(d, "cmd_oke");
    });
    h.trigger("mnu_open");
    h.expectScriptDone();
    EXPECT_EQ(h.settings().current().cfg_base, b);
    EXPECT_EQ(h.settings().current().cfg_round, 77);
}

TEST(Settings, ANonIntegerThresholdIsRefusedAndTheDialogStaysOpen) {
    TempDir files;
    const QString path = files.file(QStringLiteral("mine.db"));
    make_catalogue(path, {});
    // Kept in a variable so that the file can be compared byte for byte at the end.
    const QByteArray cfg = "US\r\n" + path.toUtf8() + " 1 5\r\n";
    Harness h(cfg);
    h.dialogs().expectOpen(path);
    h.trigger("mnu_open");
    h.dialogs().expectModal(QStringLiteral("frm_config"), [&](QDialog& d) {
        child<QRadioButton>(d, "opt_MB")->setChecked(true);
        child<QLineEdit>(d, "txt_round")->setText(QStringLiteral("12x"));
        // Queued inside the handler, before the click, because the error box comes up while OK is
        // being handled.
        h.dialogs().expectError(QStringLiteral("12x"));
        click(d, "cmd_oke");
        EXPECT_TRUE(d.isVisible());
        click(d, "cmd_can");
    });
    h.trigger("mnu_set");
    h.expectScriptDone();
    // The unit goes from 1 to 1048576 even though OK was refused and the dialog then cancelled: it
    // is taken before the threshold is checked. The threshold stays 5, and the file keeps its old
    // text.
    EXPECT_EQ(h.settings().current().cfg_unit, 1048576);
    EXPECT_EQ(h.settings().current().cfg_round, 5);
    EXPECT_EQ(readAll(h.cfgFile()), cfg);
}

TEST(Settings, ExistingEntryFillsTheDialogAndCancelStoresNothing) {
    TempDir files;
    const QString path = files.file(QStringLiteral("mine.db"));
    make_catalogue(path, {});
    struct Case {
        const char* unit;
        const char* checked; // the button checked when the dialog shows
    };
    // Unit 1000 is none of the three: the buttons stay as the last showing left them.
    const Case cases[] = {{"1", "opt_BT"}, {"1024", "opt_KB"}, {"1048576", "opt_MB"}, {"1000", "opt_MB"}};
    Harness h("US\r\n" + path.toUtf8() + " 1 9\r\n");
    h.dialogs().expectOpen(path);
    h.trigger("mnu_open");
    // All cases share one harness, so their order matters: 1000 expects opt_MB because the case
    // before it, 1048576, left that button checked.
    for (const Case& c : cases) {
        // Changed directly in memory, so the next showing has to read the entry's present value.
        h.settings().current().cfg_unit = QByteArray(c.unit).toInt();
        h.dialogs().expectModal(QStringLiteral("frm_config"), [&](QDialog& d) {
            EXPECT_EQ(checkedUnit(d), QString::fromLatin1(c.checked)) << c.unit;
            // Still 9 on every pass, though each handler types 100 before cancelling: showing the
            // dialog fills the box again from the entry.
            EXPECT_EQ(child<QLineEdit>(d, "txt_round")->text(), QStringLiteral("9"));
            // The label shows the path without its .db extension.
            EXPECT_EQ(child<QLabel>(d, "lbl_file")->text(), files.path() + QStringLiteral("mine"));
            EXPECT_EQ(d.pos(), h.main().pos() + QPoint(20, 20));
            child<QLineEdit>(d, "txt_round")->setText(QStringLiteral("100"));
            click(d, "cmd_can");
        });
        h.trigger("mnu_set");
        h.expectScriptDone(c.unit);
        EXPECT_EQ(h.settings().current().cfg_round, 9);
    }
    // OK stores the unit of whichever button is checked.
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) { click(d, "cmd_oke"); });
    h.trigger("mnu_set");
    h.expectScriptDone();
    // The entry held 1000 from the last case; opt_MB was still checked, so a plain OK replaces it
    // with 1048576.
    EXPECT_EQ(h.settings().current().cfg_unit, 1048576);
}

TEST(Settings, DialogCaptionsFollowTheLanguage) {
    struct Case {
        const char* lng;
        std::vector<std::pair<const char*, const char*>> texts;
    };
    const Case cases[] = {
        {"mnu_us",
         {{"frm_config", "Dataset general settings"},
          {"grp_unit", "Unit"},
          {"opt_BT", "&Byte"},
          {"opt_KB", "&Kilo-byte"},
          {"opt_MB", "&Mega-byte"},
          {"lbl_round", "'&Available' field = 0 if calculated value less than:"},
          {"cmd_oke", "&OK"},
          {"cmd_can", "&Cancel"}}},
        {"mnu_fr",
         {{"frm_config", "Caractéristiques de gestion des données"},
          {"grp_unit", "Unité"},
          {"opt_BT", "&Octet"},
          {"opt_KB", "&Kilo-octet"},
          {"opt_MB", "&Mega-octet"},
          {"lbl_round", "'Disponi&ble' ramené à 0 si sa valeur calculée est inférieure à:"},
          {"cmd_oke", "&Valider"},
          {"cmd_can", "&Annuler"}}},
    };
    Harness h;
    h.openNew(QStringLiteral("disks.db"), {});
    for (const Case& c : cases) {
        // The language changes while the program runs, so the captions must follow the switch and
        // not just the language at start.
        h.trigger(c.lng);
        h.dialogs().expectModal(QStringLiteral("frm_config"), [&](QDialog& d) {
            for (const auto& [name, text] : c.texts) {
                const QString want = QString::fromUtf8(text);
                QString got;
                // The form's caption is its window title; other names are tried as group box,
                // button, then label. A name found as none of these leaves the text empty and
                // fails the comparison.
                if (qstrcmp(name, "frm_config") == 0)
                    got = d.windowTitle();
                else if (auto* g = d.findChild<QGroupBox*>(QString::fromLatin1(name)))
                    got = g->title();
                else if (auto* b = d.findChild<QAbstractButton*>(QString::fromLatin1(name)))
                    got = b->text();
                else if (auto* l = d.findChild<QLabel*>(QString::fromLatin1(name)))
                    got = l->text();
                EXPECT_EQ(got, want) << c.lng << " " << name;
            }
            // The buddy link makes the label's mnemonic move the focus to the threshold box.
            EXPECT_EQ(child<QLabel>(d, "lbl_round")->buddy(), child<QLineEdit>(d, "txt_round"));
            click(d, "cmd_can");
        });
        h.trigger("mnu_set");
        h.expectScriptDone(c.lng);
    }
}

} // namespace
} // namespace ktb::test

namespace ktb::test {
namespace {

TEST(Settings, TheDialogOpensWithTheFocusOnOk) {
    Harness h;
    h.main().show();
    const QString path = h.dir().file(QStringLiteral("a.db"));
    make_catalogue(path, {});
    h.dialogs().expectOpen(path);
    h.dialogs().expectModal(QStringLiteral("frm_config"), [](QDialog& d) {
        // QWidget::focusWidget names the child that has the focus within this window, or will get
        // it on activation, so the check does not depend on the window being active.
        EXPECT_EQ(d.focusWidget(), d.findChild<QWidget*>(QStringLiteral("cmd_oke")));
        click(d, "cmd_oke");
    });
    h.trigger("mnu_open");
    h.expectScriptDone();
}

} // namespace
} // namespace ktb::test

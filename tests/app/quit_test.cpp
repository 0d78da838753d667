/*
 * Leaves the program both ways, by closing the main window and by mnu_quit, and checks the exit
 * status, the dialogs and the settings file. Each dialog is announced to the harness before the
 * action that raises it.
 */
#include "support/harness.h"

#include <QDir>
#include <QFile>

namespace ktb::test {
namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, which fails the comparisons below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Quit, WritesTheSettingsThenSaysGoodbyeAndEndsWithStatusOne) {
    for (bool byClosing : {false, true}) {
        // Each way of leaving gets a fresh harness, so no status or file of the first round can
        // satisfy the second.
        Harness h;
        h.dialogs().expectMessage(QStringLiteral("See you soon..."), Icon::Information, Buttons::Ok);
        if (byClosing)
            EXPECT_TRUE(h.main().close());
        else
            h.trigger("mnu_quit");
        h.expectScriptDone();
        EXPECT_EQ(h.exitStatus(), 1);
        EXPECT_EQ(readAll(h.cfgFile()), QByteArray("US\r\n"));
    }
}

TEST(Quit, FailedSettingsWriteKeepsTheProgramRunning) {
    Harness h;
    // A folder where the settings file should be cannot be written as a file.
    ASSERT_TRUE(QDir().mkpath(h.cfgFile()));
    h.dialogs().expectError(QStringLiteral("ktb.cfg"));
    EXPECT_FALSE(h.main().close());
    h.expectScriptDone();
    EXPECT_FALSE(h.exitStatus().has_value());
    // The refused close must leave the window usable, so the same failure is provoked again
    // through the menu.
    h.dialogs().expectError(QStringLiteral("ktb.cfg"));
    h.trigger("mnu_quit");
    h.expectScriptDone();
    EXPECT_FALSE(h.exitStatus().has_value());
}

TEST(Quit, ClosingWhileEditingDropsTheEdit) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1}));
    h.main().views().open_single_view(QStringLiteral("1"));
    h.main().qry_file().edit();
    h.main().qry_file().setText(BAS, QStringLiteral("typed"));
    // The menu item is off during an edit, so this test has to leave by closing the window.
    EXPECT_FALSE(h.main().item_enabled(QStringLiteral("mnu_quit")));
    h.dialogs().expectMessage(QStringLiteral("See you soon..."), Icon::Information, Buttons::Ok);
    EXPECT_TRUE(h.main().close());
    h.expectScriptDone();
    EXPECT_EQ(h.exitStatus(), 1);
    Query q;
    q.open(h.dir().path(), QStringLiteral("disks"), ViewKind::FullOrdered);
    // A new Query reads the stored record: the typed text was not posted on the way out.
    EXPECT_EQ(q.text(BAS), QString());
    EXPECT_TRUE(readAll(h.cfgFile()).contains(path.toUtf8() + " 1 0\r\n"));
}

} // namespace
} // namespace ktb::test

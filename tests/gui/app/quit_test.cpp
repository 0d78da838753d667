/*
 * Ends the program both by the menu and by closing the window, and checks the messages, the exit
 * status and the settings file written on the way out. The two ways have to behave alike, except
 * during an edit, when the menu item is disabled and closing the window still works.
 */
#include "support/harness.h"

#include <QDir>
#include <QFile>

namespace ktb::test {
namespace {

// A file that cannot be opened reads as empty, so a missing file fails a comparison with expected
// text.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Quit, WritesTheSettingsThenSaysGoodbyeAndEndsWithStatusOne) {
    for (bool byClosing : {false, true}) {
        Harness h;
        h.dialogs().expectMessage(QStringLiteral("See you soon..."), Icon::Information, Buttons::Ok);
        if (byClosing)
            EXPECT_TRUE(h.main().close());
        else
            h.trigger("mnu_quit");
        h.expectScriptDone();
        EXPECT_EQ(h.exitStatus(), 1);
        // With no catalogue ever opened, the file holds the language line alone.
        EXPECT_EQ(readAll(h.cfgFile()), QByteArray("US\r\n"));
    }
}

TEST(Quit, UnwritableSettingsAskWhetherToQuitWithoutThem) {
    const QString ask = QStringLiteral("The settings could not be saved.\n\rQuit without saving them?");
    for (bool byClosing : {false, true}) {
        Harness h;
        // A folder where the settings file should be cannot be written as a file.
        ASSERT_TRUE(QDir().mkpath(h.cfgFile()));
        // Only close() tells whether the window closed; the menu way returns a constant true. That
        // is why the result after Cancel is checked for closing alone.
        auto quit = [&] {
            if (byClosing) return h.main().close();
            h.trigger("mnu_quit");
            return true;
        };
        // Cancel stays in the program.
        h.dialogs()
            .expectError(QStringLiteral("ktb.cfg"))
            .expectMessage(ask, Icon::Confirmation, Buttons::OkCancel, false);
        const bool closed = quit();
        h.expectScriptDone("cancel");
        EXPECT_FALSE(h.exitStatus().has_value());
        if (byClosing) {
            EXPECT_FALSE(closed);
        }
        // OK quits, with status 1.
        h.dialogs()
            .expectError(QStringLiteral("ktb.cfg"))
            .expectMessage(ask, Icon::Confirmation, Buttons::OkCancel, true);
        // The same Harness tries again: the first refusal must not have used up the question. No
        // goodbye is queued in this case.
        const bool closedNow = quit();
        h.expectScriptDone("ok");
        EXPECT_EQ(h.exitStatus(), 1);
        EXPECT_TRUE(closedNow);
    }
}

TEST(Quit, ClosingWhileEditingDropsTheEdit) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1}));
    h.catalogue().open_single_view(h.idOf(1));
    h.cursor().edit();
    h.cursor().setText(BAS, QStringLiteral("typed"));
    EXPECT_FALSE(h.main().item_enabled(QStringLiteral("mnu_quit")));
    h.dialogs().expectMessage(QStringLiteral("See you soon..."), Icon::Information, Buttons::Ok);
    EXPECT_TRUE(h.main().close());
    h.expectScriptDone();
    EXPECT_EQ(h.exitStatus(), 1);
    // Read from the file: the typed text was never stored, though the settings entry was.
    EXPECT_EQ(stored_records(path)[0].bas, QString());
    EXPECT_TRUE(readAll(h.cfgFile()).contains(path.toUtf8() + " 1 0\r\n"));
}

} // namespace
} // namespace ktb::test

/*
 * Tests the ways out of the program, by File > Quit and by the close box, when all is well, when
 * the settings cannot be written and when a record is being edited. The result of close() tells
 * whether the window agreed to go, and exitStatus stays empty as long as the program goes on. The
 * settings file and the stored records are read back from disk, so what was really saved is
 * compared and not what the window believes.
 */
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace ktb::test {
namespace {

// A file that cannot be opened reads as empty, so a missing settings file shows up as a failed
// comparison.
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
        // With no catalogue ever opened, the settings hold the language line alone.
        EXPECT_EQ(readAll(h.cfgFile()), QByteArray("US\r\n"));
    }
}

TEST(Quit, UnwritableSettingsAskWhetherToQuitWithoutThem) {
    const QString ask = QStringLiteral("The settings could not be saved.\n\rQuit without saving them?");
    for (bool byClosing : {false, true}) {
        Harness h;
        // A folder where the settings file should be cannot be written as a file.
        ASSERT_TRUE(QDir().mkpath(h.cfgFile()));
        // The menu gives no result, so true is returned for it. That is why the refusal after
        // Cancel is checked for the close box only.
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
        // The second attempt runs in the same window: the write is tried again and fails again, so
        // both dialogs return before OK lets the program end.
        const bool closedNow = quit();
        h.expectScriptDone("ok");
        EXPECT_EQ(h.exitStatus(), 1);
        EXPECT_TRUE(closedNow);
    }
}

// The first record in editing through Modify, its Files field typed.
void editFirstRecord(Harness& h, const QString& typed) {
    h.trigger("mnu_mod");
    auto* bas = h.main().findChild<QLineEdit*>(QStringLiteral("DBE_bas"));
    ASSERT_NE(bas, nullptr);
    bas->setText(typed);
    // setText clears the modified mark of a QLineEdit, so the mark has to be set after it for the
    // text to count as typed.
    bas->setModified(true);
}

const QString kAskEnglish =
    QStringLiteral("The record is being edited.\n\rSave the changes before quitting?");
// The order matters: an answer is given by its position here, and the enum Answer below follows
// the same order, from 0 for save to 2 for going back.
const QStringList kAnswersEnglish{QStringLiteral("&Save the changes"), QStringLiteral("&Drop the changes"),
                                  QStringLiteral("&Go back to the edit")};

TEST(Quit, DuringAnEditAsksWhetherToSaveTheChangesDropThemOrGoBack) {
    enum Answer { Save, Drop, Back };
    struct Case {
        const char* name;
        bool byClosing; // the close box, else File > Quit's own steps (the menu is locked meanwhile)
        Answer answer;
        // The field as it must be on disk afterwards. It is empty for both drop and go back, which
        // are told apart by whether the edit is still on.
        const char* stored;
    };
    const Case cases[] = {
        {"close, save", true, Save, "typed"}, {"quit, save", false, Save, "typed"},
        {"close, drop", true, Drop, ""},      {"quit, drop", false, Drop, ""},
        {"close, go back", true, Back, ""},   {"quit, go back", false, Back, ""},
    };
    for (const Case& c : cases) {
        Harness h;
        const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1}));
        editFirstRecord(h, QStringLiteral("typed"));
        EXPECT_FALSE(h.main().item_enabled(QStringLiteral("mnu_quit"))) << c.name;
        const bool ends = c.answer != Back;
        h.dialogs().expectChoice(kAskEnglish, Icon::Confirmation, kAnswersEnglish, c.answer);
        // The goodbye is queued only for answers that end the program, so going back must not show
        // it.
        if (ends)
            h.dialogs().expectMessage(QStringLiteral("See you soon..."), Icon::Information, Buttons::Ok);
        if (c.byClosing)
            EXPECT_EQ(h.main().close(), ends) << c.name;
        else
            h.main().quit_program();
        h.expectScriptDone(c.name);
        EXPECT_EQ(h.exitStatus(), ends ? std::optional<int>(1) : std::nullopt) << c.name;
        // Read from the file: after going back the window still shows the typed text, but nothing
        // of it may have been stored.
        EXPECT_EQ(stored_records(path)[0].bas, QString::fromLatin1(c.stored)) << c.name;
        EXPECT_EQ(h.cursor().editing(), !ends) << c.name;
        if (ends) {
            EXPECT_TRUE(readAll(h.cfgFile()).contains(path.toUtf8() + " 1 0\r\n")) << c.name;
        } else {
            EXPECT_EQ(h.shownText("DBE_bas"), QStringLiteral("typed")) << c.name;
        }
    }
}

TEST(Quit, APostThatFailsKeepsTheWindowOpenInTheEdit) {
    Harness h(QByteArray("FR\r\n"));
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1}));
    editFirstRecord(h, QStringLiteral("mine"));
    // Changes the record behind the window's back after the edit began, so the Post that the save
    // answer starts finds a record other than the one it read.
    exec_sql(path, "UPDATE record SET BAS = 'theirs'");
    h.dialogs()
        .expectChoice(QStringLiteral("L'enregistrement est en cours de modification.\n\r"
                                     "Enregistrer les changements avant de quitter?"),
                      Icon::Confirmation,
                      {QStringLiteral("&Valider les changements"),
                       QStringLiteral("&Abandonner les changements"),
                       QStringLiteral("&Revenir à la modification")},
                      0)
        .expectError(QStringLiteral("un autre programme a modifié cet enregistrement"));
    // Answer 0 chooses to save, the Post fails, and the close is refused. No goodbye is queued, so
    // none may appear.
    EXPECT_FALSE(h.main().close());
    h.expectScriptDone();
    EXPECT_FALSE(h.exitStatus().has_value());
    EXPECT_TRUE(h.cursor().editing());
    EXPECT_EQ(h.shownText("DBE_bas"), QStringLiteral("mine"));
    // The other program's text must survive, while the person's own stays in the field and can
    // still be dealt with.
    EXPECT_EQ(stored_records(path)[0].bas, QStringLiteral("theirs"));
}

} // namespace
} // namespace ktb::test

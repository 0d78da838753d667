/*
 * Drives the help commands of the whole program through its menu items and checks what comes out:
 * the page in the viewer, the message box of About and the addresses handed to the opener. SetUp
 * puts the recording opener in place before a test triggers a menu item. The help file is not
 * beside the program until a test calls putHelpFile, so both the present and the missing file can
 * be tried. An expected message is announced to the dialogs before the trigger that raises it, and
 * expectScriptDone closes a run.
 */
#include "core/base/data_files.h"
#include "core/texts/messages.h"
#include "core/texts/version.h"
#include "gui/help/help_commands.h"
#include "gui/help/help_viewer.h"
#include "gui/help/url_opener.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <cerrno>
#include <cstring>
#include <set>

namespace ktb::test {
namespace {

// Keeps the addresses in the order they were opened, so a test can check their number and order
// without starting a browser or a mail program.
class FakeOpener final : public UrlOpener {
public:
    void open(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

constexpr const char* kHelpItems[] = {"mnu_idx", "mnu_abt", "mnu_hpghtm", "mnu_ktbhtm", "mnu_mail"};
constexpr const char* kViewerButtons[] = {"cmd_back", "cmd_forward", "cmd_home", "cmd_find", "cmd_close"};

// Read in English. The About test asserts that the French text is equal, which is why this one
// value serves as the expected message in both languages.
QString version() {
    return message(Msg::version, Language::English);
}

// The whole program with its help file beside it and addresses going to a fake.
class Help : public ::testing::Test {
protected:
    void SetUp() override { h.program().help.set_url_opener(opener); }

    // QFile::copy does not overwrite an existing file, so this can succeed just once in a test.
    void putHelpFile() { ASSERT_TRUE(QFile::copy(QStringLiteral(KTB_BUILD_DIR "/KTB32.HLP"), helpFile())); }
    QString helpFile() const { return h.dir().file(QString::fromLatin1(kHelpFile)); }
    Tfrm_help& viewer() { return h.program().help.viewer(); }
    QTextBrowser& browser() { return viewer().browser(); }
    // The part of the page's address after '#', without the '#': the contents give "Sommaire".
    QString topic() { return browser().source().fragment(); }
    // Looks a widget up by type and object name, so the names used in the tests have to match
    // those set on the viewer's widgets.
    template <class W> W& in(const char* name) {
        auto* w = viewer().findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    QString status() { return in<QLabel>("lbl_status").text(); }

    Harness h;
    FakeOpener opener;
};

TEST_F(Help, IndexOpensTheHelpFileAtItsContentsInBothLanguages) {
    putHelpFile();
    for (const char* code : {"US", "FR"}) {
        h.session().set_language(QString::fromLatin1(code));
        // The viewer is still open from the first round when the second begins. Closing it makes
        // the visibility check below prove that this Index showed it.
        viewer().close();
        h.trigger("mnu_idx");
        h.expectScriptDone(code);
        EXPECT_TRUE(viewer().isVisible()) << code;
        // The fragment is cut off to compare the file alone; the place within it is checked next.
        EXPECT_EQ(browser().source().adjusted(QUrl::RemoveFragment), QUrl::fromLocalFile(helpFile())) << code;
        EXPECT_EQ(topic(), QStringLiteral("Sommaire")) << code;
        EXPECT_TRUE(browser().toPlainText().contains(QStringLiteral("Kartabel help"))) << code;
    }
}

TEST_F(Help, F1InTheMainWindowOpensTheHelp) {
    putHelpFile();
    h.main().show();
    QApplication::setActiveWindow(&h.main());
    // A window shortcut fires only while its window is active, and activation may come late, so
    // the key has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.main()));
    QTest::keyClick(&h.main(), Qt::Key_F1);
    h.expectScriptDone("F1");
    EXPECT_TRUE(viewer().isVisible());
    EXPECT_EQ(topic(), QStringLiteral("Sommaire"));
}

TEST_F(Help, AMissingHelpFileIsToldByTheViewerAndNothingElseHappens) {
    // The search can also find an installed help file. The missing case cannot be produced then,
    // so the test is skipped instead of failing.
    if (!find_data_file(h.session().exe_dir(), QString::fromLatin1(kHelpFile)).isEmpty())
        GTEST_SKIP() << "an installed help file is found: "
                     << installed_data_dir(h.session().exe_dir()).toStdString();
    h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 3}));
    // Moves from record 1 to record 2, so that the number checked below would show it if Index
    // reset the position.
    h.trigger("mnu_nnxt");
    h.trigger("mnu_idx");
    h.expectScriptDone("Index without a help file");
    EXPECT_TRUE(viewer().isVisible());
    const QString said = browser().toPlainText();
    EXPECT_TRUE(said.contains(QStringLiteral("cannot be found"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("KTB32.HLP"))) << said.toStdString();
    EXPECT_TRUE(said.contains(h.session().exe_dir())) << said.toStdString();
    EXPECT_FALSE(in<QPushButton>("cmd_home").isEnabled());
    EXPECT_FALSE(in<QPushButton>("cmd_back").isEnabled());
    EXPECT_EQ(h.shownNumber(), QStringLiteral("2"));
    EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered);

    // No Index is triggered here: the message already on show has to change its language by
    // itself.
    h.session().set_language(QStringLiteral("FR"));
    EXPECT_TRUE(browser().toPlainText().contains(QStringLiteral("introuvable")))
        << "the viewer follows the language";

    // Once the file is back in its place, the next Index shows it.
    putHelpFile();
    // The program has not been restarted, so this passes only if Index looks for the file anew.
    h.trigger("mnu_idx");
    EXPECT_EQ(topic(), QStringLiteral("Sommaire"));
    EXPECT_TRUE(in<QPushButton>("cmd_home").isEnabled());
    h.expectScriptDone("Index with the help file");
}

TEST_F(Help, AHelpFileGoneBeforeItIsReadIsToldByTheViewerWithTheReason) {
    // Calls the viewer directly with a path in a folder that was never made. This passes by the
    // search that Index makes, so the failure comes from reading and gives "cannot be read"
    // instead of "cannot be found".
    viewer().show_topic(h.dir().file(QStringLiteral("gone/KTB32.HLP")), QStringLiteral("Sommaire"));
    h.expectScriptDone("a help file gone");
    EXPECT_TRUE(viewer().isVisible());
    const QString said = browser().toPlainText();
    EXPECT_TRUE(said.contains(QStringLiteral("cannot be read"))) << said.toStdString();
    EXPECT_TRUE(said.contains(h.dir().file(QStringLiteral("gone/KTB32.HLP")))) << said.toStdString();
    // The system's own text for the error is compared, so the test does not depend on how a
    // platform words it.
    EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << said.toStdString();
    EXPECT_FALSE(in<QPushButton>("cmd_home").isEnabled());
}

TEST_F(Help, EveryHelpCommandWorksWithoutACatalogueAndWhileARecordIsEdited) {
    putHelpFile();
    // Runs the five commands once. The list of addresses is emptied first, so the count of 3 below
    // belongs to this run alone: Index and About open no address, the three link items open one
    // each.
    auto runAll = [&](const std::string& where) {
        opener.opened.clear();
        for (const char* item : kHelpItems)
            EXPECT_TRUE(h.main().item_enabled(QString::fromLatin1(item))) << where << ": " << item;
        viewer().close();
        h.trigger("mnu_idx");
        EXPECT_TRUE(viewer().isVisible()) << where;
        // Has to come before the trigger, because the box is raised while the command runs.
        h.dialogs().expectMessage(version(), Icon::Information, Buttons::Ok);
        h.trigger("mnu_abt");
        h.trigger("mnu_hpghtm");
        h.trigger("mnu_ktbhtm");
        h.trigger("mnu_mail");
        EXPECT_EQ(opener.opened.size(), 3u) << where;
        h.expectScriptDone(where.c_str());
    };
    runAll("no catalogue");

    // Of records 4 and 7 the last is shown and put into editing. Number 7 at the end therefore
    // shows that the help commands did not move the cursor.
    h.openNew(QStringLiteral("disks.db"), numbered({4, 7}));
    h.trigger("mnu_nlst");
    h.trigger("mnu_mod");
    ASSERT_TRUE(h.cursor().editing());
    runAll("a record in editing");
    // The edit goes on as it was.
    EXPECT_EQ(h.cursor().kind(), ViewKind::Single);
    EXPECT_TRUE(h.cursor().editing());
    EXPECT_EQ(h.shownNumber(), QStringLiteral("7"));
    EXPECT_FALSE(h.main().item_enabled(QStringLiteral("pdn_edit")));
}

TEST_F(Help, AboutShowsTheVersionTheSameInBothLanguages) {
    // The version macro is joined with "-32 " at compile time, so a version "1.0" would need a
    // text beginning "1.0-32 ".
    ASSERT_TRUE(version().startsWith(QStringLiteral(KTB_VERSION "-32 ")));
    ASSERT_EQ(message(Msg::version, Language::French), version());
    for (const char* code : {"US", "FR"}) {
        h.session().set_language(QString::fromLatin1(code));
        h.dialogs().expectMessage(version(), Icon::Information, Buttons::Ok);
        h.trigger("mnu_abt");
        h.expectScriptDone(code);
    }
}

TEST_F(Help, TheLinksHandTheirAddressesToTheSystem) {
    h.trigger("mnu_hpghtm");
    h.trigger("mnu_ktbhtm");
    h.trigger("mnu_mail");
    h.expectScriptDone("links");
    // Stops the test here on a wrong count, since the next line indexes three entries. Their order
    // is that of the triggers above.
    ASSERT_EQ(opener.opened.size(), 3u);
    const QUrl author = opener.opened[0], product = opener.opened[1], mail = opener.opened[2];
    EXPECT_EQ(author.scheme(), QStringLiteral("https"));
    EXPECT_EQ(author.host(), QStringLiteral("example.org"));
    EXPECT_EQ(product.toString(), author.toString() + QStringLiteral("/ktb.htm"));
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    // A mailto address has no host; the whole mailbox is in its path.
    EXPECT_TRUE(mail.path().endsWith(QStringLiteral("@example.org"))) << mail.toString().toStdString();
}

TEST_F(Help, TheViewerCaptionsFollowTheLanguageEachWithItsOwnAccessKey) {
    struct Expected {
        const char* code;
        const char* title;
        const char* back;
        const char* find;
    };
    // English comes a second time to show that switching back restores the captions as well.
    const Expected cases[] = {{"US", "Kartabel help", "&Back", "Fin&d:"},
                              {"FR", "Aide de Kartabel", "&Précédent", "&Rechercher:"},
                              {"US", "Kartabel help", "&Back", "Fin&d:"}};
    for (const Expected& e : cases) {
        h.session().set_language(QString::fromLatin1(e.code));
        EXPECT_EQ(viewer().windowTitle(), QString::fromUtf8(e.title)) << e.code;
        EXPECT_EQ(in<QPushButton>("cmd_back").text(), QString::fromUtf8(e.back)) << e.code;
        EXPECT_EQ(in<QLabel>("lbl_find").text(), QString::fromUtf8(e.find)) << e.code;
        // The access key of a label moves the focus to its buddy; without one the key would not
        // reach the field.
        EXPECT_EQ(in<QLabel>("lbl_find").buddy(), &in<QLineEdit>("txt_find")) << e.code;
        // The letters after '&', in lower case, for the label and the five buttons. "Fin&d:" gives
        // d and "&Back" gives b; insert reports false when a letter is already taken.
        std::set<QChar> keys;
        QStringList texts{in<QLabel>("lbl_find").text()};
        for (const char* b : kViewerButtons)
            texts += in<QPushButton>(b).text();
        for (const QString& t : texts) {
            const qsizetype amp = t.indexOf(u'&');
            // Without '&' the index is -1, and the line below would take the first letter as the
            // key, so the test stops here.
            ASSERT_GE(amp, 0) << e.code << ": " << t.toStdString();
            EXPECT_TRUE(keys.insert(t.at(amp + 1).toLower()).second)
                << e.code << ": access key used twice: " << t.toStdString();
        }
    }
}

TEST_F(Help, BackForwardAndContentsGoThroughThePlacesRead) {
    putHelpFile();
    h.trigger("mnu_idx");
    EXPECT_FALSE(in<QPushButton>("cmd_back").isEnabled());
    // What a click on a link of the contents does.
    browser().setSource(QUrl(QStringLiteral("#en-scan")));
    // The places read are now Sommaire, en-scan, en-keys. Back twice reaches the start and turns
    // the button off; Forward once gives en-scan.
    browser().setSource(QUrl(QStringLiteral("#en-keys")));
    ASSERT_EQ(topic(), QStringLiteral("en-keys"));
    click(viewer(), "cmd_back");
    EXPECT_EQ(topic(), QStringLiteral("en-scan"));
    click(viewer(), "cmd_back");
    EXPECT_EQ(topic(), QStringLiteral("Sommaire"));
    EXPECT_FALSE(in<QPushButton>("cmd_back").isEnabled());
    click(viewer(), "cmd_forward");
    EXPECT_EQ(topic(), QStringLiteral("en-scan"));
    click(viewer(), "cmd_home");
    EXPECT_EQ(topic(), QStringLiteral("Sommaire"));
    // Index again from elsewhere comes back to the contents too.
    browser().setSource(QUrl(QStringLiteral("#fr-quit")));
    h.trigger("mnu_idx");
    EXPECT_EQ(topic(), QStringLiteral("Sommaire"));
    h.expectScriptDone("navigation");
}

TEST_F(Help, FindGoesFromPlaceToPlaceAndSaysWhenThereIsNone) {
    putHelpFile();
    h.trigger("mnu_idx");
    QLineEdit& field = in<QLineEdit>("txt_find");
    field.setText(QStringLiteral("ÉTÉ"));
    std::vector<int> places;
    // Each click finds the next place, and the status stays empty until the search wraps round.
    // The limit of 20 ends the loop if it never does.
    for (int i = 0; i < 20 && status().isEmpty(); ++i) {
        click(viewer(), "cmd_find");
        ASSERT_EQ(browser().textCursor().selectedText(), QStringLiteral("ÉTÉ"))
            << "an accented letter finds only itself";
        places.push_back(browser().textCursor().selectionStart());
    }
    ASSERT_GE(places.size(), 3u) << "found in both halves, then again from the top";
    EXPECT_EQ(places.back(), places.front());
    // With places 100, 900, 100 the last equals the first, and the order is checked without that
    // last one, which lies back at the top.
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end() - 1));
    EXPECT_EQ(status(), QStringLiteral("Went on from the top"));

    // Enter in the field finds as the button does; the ASCII letters fold.
    field.setText(QStringLiteral("scan CONTENTS"));
    QTest::keyClick(&field, Qt::Key_Return);
    // The selection keeps the letter case of the page, so it is lowered before comparing.
    EXPECT_EQ(browser().textCursor().selectedText().toLower(), QStringLiteral("scan contents"));
    // Remembered to show that a search without a result leaves the selection where it was.
    const int before = browser().textCursor().selectionStart();

    field.setText(QStringLiteral("floppy drive of a cassette"));
    click(viewer(), "cmd_find");
    EXPECT_EQ(status(), QStringLiteral("Not found: floppy drive of a cassette"));
    EXPECT_EQ(browser().textCursor().selectionStart(), before);
    h.expectScriptDone("find");
}

} // namespace
} // namespace ktb::test

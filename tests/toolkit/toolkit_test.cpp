/*
 * Tests the toolkit's pieces: the error guard, the scripted dialogs themselves, text conversion
 * for Qt dialogs, the gauge, and the navigator with its data-bound fields. Scripted dialogs stand
 * in for real ones, so an error box is expected first, then provoked, and allDone() confirms that
 * it came and that nothing else did. The navigator tests share a fixture that joins a small
 * catalogue, a query, a data source and the controls; edits go through the source and are checked
 * in the query.
 */
#include "catalogue/engine_error.h"
#include "support/fixtures.h"
#include "toolkit/data_controls.h"
#include "toolkit/gauge.h"
#include "toolkit/guarded.h"
#include "toolkit/navigator.h"
#include "toolkit/qt_dialogs.h"
#include "toolkit/scripted_dialogs.h"

#include <QDialog>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace ktb::test {
namespace {

// Covers a standard exception, whose text must reach the error box, and a thrown value without any
// text. run() tells the caller by its result whether the action went through.
TEST(Guard, AnEscapingErrorBecomesTheErrorBox) {
    ScriptedDialogs d;
    Guard guard(d);
    d.expectError(QStringLiteral("disk full"));
    EXPECT_FALSE(guard.run([] { throw std::runtime_error("write failed: disk full"); }));
    d.expectError(QStringLiteral("Unknown error"));
    // An int is no std::exception, so the guard has no message to show and must use its general
    // one.
    EXPECT_FALSE(guard.run([] { throw 42; }));
    bool ran = false;
    EXPECT_TRUE(guard.run([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(d.allDone()) << d.problems().join('\n').toStdString();
}

// Each part makes one kind of mistake on purpose and counts the reports; clear() in between keeps
// the counts apart.
TEST(ScriptedDialogs, ReportsWhatDiffersFromTheScript) {
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("hello"), Icon::Information, Buttons::Ok);
    d.message(QStringLiteral("other"), Icon::Warning, Buttons::Ok);
    // The step was taken in spite of the differences, so no "not shown" entry is added to the two.
    EXPECT_EQ(d.problems().size(), 2); // text and icon
    d.clear();
    d.inputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("init"));
    EXPECT_EQ(d.problems().size(), 1); // nothing was expected
    d.clear();
    d.expectQuery(QStringLiteral("c"), QStringLiteral("p"), std::nullopt);
    EXPECT_EQ(d.problems().size(), 1); // expected but never shown
    d.clear();
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frm_x"));
    d.expectModal(QStringLiteral("frm_x"), [](QDialog&) {});
    d.showModal(dialog);
    EXPECT_EQ(d.problems().size(), 1); // the script left the dialog open
    EXPECT_FALSE(dialog.isVisible());
}

// The chained calls queue the steps in the order in which the dialogs are then opened.
TEST(ScriptedDialogs, AnswersAsScripted) {
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("sure?"), Icon::Confirmation, Buttons::OkCancel, false)
        .expectInput(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), std::nullopt)
        .expectInput(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), QStringLiteral("12"))
        .expectOpen(QStringLiteral("/tmp/a.db"));
    EXPECT_FALSE(d.message(QStringLiteral("sure?"), Icon::Confirmation, Buttons::OkCancel));
    // The first input step is a Cancel, so the initial "x" comes back; the second returns the
    // typed "12".
    EXPECT_EQ(d.inputBox(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), QStringLiteral("x")),
              QStringLiteral("x"));
    EXPECT_EQ(d.inputBox(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), QString()),
              QStringLiteral("12"));
    EXPECT_EQ(d.openFile({QStringLiteral("Kartabel files|*.db"), {}, {}}),
              std::optional(QStringLiteral("/tmp/a.db")));
    EXPECT_TRUE(d.allDone()) << d.problems().join('\n').toStdString();
}

// A filter string alternates names and patterns, so four parts make two Qt filters. The pair \n\r
// must become one line break, not two.
TEST(QtDialogs, FiltersAndLineBreaks) {
    EXPECT_EQ(toQtFilter(QStringLiteral("Kartabel files|*.db")), QStringLiteral("Kartabel files (*.db)"));
    EXPECT_EQ(toQtFilter(QStringLiteral("Text file|*.txt|All|*.*")),
              QStringLiteral("Text file (*.txt);;All (*.*)"));
    EXPECT_EQ(displayText(QStringLiteral("a.db\n\rCannot")), QStringLiteral("a.db\nCannot"));
}

TEST(Gauge, ClampsToItsRange) {
    ProgressGauge g;
    // Both ends are tested at the limit and beyond it: -5 gives 0 and 250 gives 100.
    const std::pair<long long, int> cases[] = {{-5, 0}, {0, 0}, {42, 42}, {100, 100}, {250, 100}};
    for (auto [in, out] : cases) {
        g.setProgress(in);
        EXPECT_EQ(g.value(), out) << in;
    }
}

// Member order matters: the navigator and the fields refer to the source and the guard, so these
// are declared first and destroyed last. The controls already exist when SetUp() gives the source
// its query, and so must pick up the record from that change.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(dir.file(QStringLiteral("n.db")), numbered({1, 2}));
        query.open(dir.path(), QStringLiteral("n"), ViewKind::Single, 2);
        source.setQuery(&query);
        nav.setClickHandler([this](NavButton b) { clicks.push_back(b); });
    }
    TempDir dir;
    Query query;
    DataSource source;
    ScriptedDialogs dialogs;
    Guard guard{dialogs};
    DBNavigator nav{source, guard};
    DBEdit bas{source, BAS};
    DBMemo dsc{source, DSC};
    std::vector<NavButton> clicks;
};

// Two ways of having no hint are covered: an empty entry, as for Prior, and a list too short to
// reach Cancel.
TEST_F(NavigatorTest, HintsFallBackToTheBuiltInOnes) {
    nav.setHints({QStringLiteral("First record"), QString(), QStringLiteral("Next")});
    EXPECT_EQ(nav.button(NavButton::First)->toolTip(), QStringLiteral("First record"));
    EXPECT_EQ(nav.button(NavButton::Prior)->toolTip(), builtInHint(NavButton::Prior));
    EXPECT_EQ(nav.button(NavButton::Cancel)->toolTip(), builtInHint(NavButton::Cancel));
    // Without this the comparisons above would also hold if the built-in hint were empty.
    EXPECT_NE(builtInHint(NavButton::Prior), QString());
}

// Follows one edit from start to end: fields are read-only and Post is disabled until edit(), and
// posting makes the fields read-only again.
TEST_F(NavigatorTest, PostTakesTheTypedValuesAndReportsTheClick) {
    nav.setVisibleButtons({NavButton::Post, NavButton::Cancel});
    EXPECT_FALSE(nav.button(NavButton::Post)->isEnabled());
    EXPECT_TRUE(bas.isReadOnly());
    source.edit();
    EXPECT_TRUE(nav.button(NavButton::Post)->isEnabled());
    EXPECT_FALSE(bas.isReadOnly());
    bas.setText(QStringLiteral("typed"));
    dsc.setPlainText(QStringLiteral("a.txt\nb.txt"));
    nav.button(NavButton::Post)->click();
    EXPECT_EQ(clicks, std::vector<NavButton>{NavButton::Post});
    EXPECT_EQ(query.text(BAS), QStringLiteral("typed"));
    // The memo works with \n, but the record stores \r\n.
    EXPECT_EQ(query.text(DSC), QStringLiteral("a.txt\r\nb.txt"));
    EXPECT_TRUE(bas.isReadOnly());
}

TEST_F(NavigatorTest, ARefusedPostIsReportedAndTheRecordStaysInEditing) {
    source.edit();
    // A local field made while editing is already under way; it is destroyed before the fixture's
    // source.
    DBEdit cap{source, CAP};
    // Not a number, so the post must be refused; the error box has to quote the typed text.
    cap.setText(QStringLiteral("12a"));
    dialogs.expectError(QStringLiteral("12a"));
    nav.press(NavButton::Post);
    EXPECT_TRUE(dialogs.allDone()) << dialogs.problems().join('\n').toStdString();
    // The click handler hears only of a post that succeeded.
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(query.editing());
    EXPECT_EQ(cap.text(), QStringLiteral("12a"));
    // Cancel ends editing and brings back the record's own value, which is empty here.
    nav.press(NavButton::Cancel);
    EXPECT_FALSE(query.editing());
    EXPECT_EQ(cap.text(), QString());
}

TEST_F(NavigatorTest, AllButtonsDisabledOnAnEmptyView) {
    query.open(dir.path(), QStringLiteral("n"), ViewKind::Selection);
    // The source gets the query again after it is reopened, so that the buttons follow the new,
    // empty view.
    source.setQuery(&query);
    // The cast relies on the buttons being numbered from 0 without gaps.
    for (int i = 0; i < kNavButtonCount; ++i)
        EXPECT_FALSE(nav.button(static_cast<NavButton>(i))->isEnabled()) << i;
}

} // namespace
} // namespace ktb::test

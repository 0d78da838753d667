/*
 * Checks what the main window shows in each state: the rows and navigator buttons of each view,
 * the enabled menus, the layout, and the keys that a text control and the menu share. Most tests
 * open a small catalogue through the Harness, change the view with the OpenCatalogue methods and
 * then read the widgets by object name. The full and selection views are for browsing; a single
 * view is for editing, and leaving it goes back to the selection or to the ordered full view.
 */
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace ktb::test {
namespace {

using Buttons = std::set<NavButton>;
// The two sets are compared whole, so a button too many fails as much as one missing. The alias
// Buttons hides the message box type of the same name in this namespace, which is why that one is
// written ktb::Buttons further down.
const Buttons kBrowse{NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last};
const Buttons kEdit{NavButton::Post, NavButton::Cancel};

// The numbers are stored out of order so that the views can be told apart: unordered gives 5, 2,
// 9, 7, ordered gives 2, 5, 7, 9, and the selection gives 2, 9. The indexes below follow the
// stored order, not the numbers.
std::vector<RecordSpec> sample() {
    std::vector<RecordSpec> recs = numbered({5, 2, 9, 7});
    recs[1].sel = 1; // 2
    recs[2].sel = 1; // 9
    return recs;
}

// The steps build on each other and cannot be reordered: each starts in the view the one before
// has left. A single view keeps sel_view as it was, and leaving it uses that: single 9 was opened
// from the selection and returns to 2, 9, while single 5 was opened from the unordered view and
// returns to the ordered one.
TEST(Views, EachRoutineShowsItsRowsButtonsAndSelectionState) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), sample());
    OpenCatalogue& v = h.catalogue();
    // locked means that the four working menus are disabled, as they are during a single view;
    // buttons are the visible ones, enabled or not.
    struct Step {
        const char* name;
        std::function<void()> run;
        std::vector<std::int64_t> rows;
        Buttons buttons;
        bool sel_view;
        bool locked;
    };
    // An id of 0 matches no record: the view is empty but still a single view, with the edit
    // buttons and locked menus, and it can be left in the normal way.
    const Step steps[] = {
        {"after Open", [] {}, {2, 5, 7, 9}, kBrowse, false, false},
        {"selection", [&] { v.open_selection_view(); }, {2, 9}, kBrowse, true, false},
        {"single 9", [&] { v.open_single_view(h.idOf(9)); }, {9}, kEdit, true, true},
        {"leave to selection", [&] { v.leave_single_view(); }, {2, 9}, kBrowse, true, false},
        {"unordered", [&] { v.open_full_view(false); }, {5, 2, 9, 7}, kBrowse, false, false},
        {"single 5", [&] { v.open_single_view(h.idOf(5)); }, {5}, kEdit, false, true},
        {"leave to ordered", [&] { v.leave_single_view(); }, {2, 5, 7, 9}, kBrowse, false, false},
        {"single, no such record", [&] { v.open_single_view(0); }, {}, kEdit, false, true},
        {"leave again", [&] { v.leave_single_view(); }, {2, 5, 7, 9}, kBrowse, false, false},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(h.viewNumbers(), s.rows) << s.name;
        EXPECT_EQ(h.main().navigator().visibleButtons(), s.buttons) << s.name;
        EXPECT_EQ(h.catalogue().sel_view(), s.sel_view) << s.name;
        for (const char* menu : {"pdn_file", "pdn_edit", "pdn_search", "pdn_tools"})
            EXPECT_EQ(h.main().item_enabled(QString::fromLatin1(menu)), !s.locked) << s.name << " " << menu;
        // Help stays available even while the other menus are locked.
        EXPECT_TRUE(h.main().item_enabled(QStringLiteral("pdn_hlp"))) << s.name;
    }
    h.expectScriptDone();
}

// Opening the full view has to clear sel_view. If it stayed set, leave_single_view, called here
// without a single view open, would bring back the selection instead of all four records.
TEST(Views, UnorderedFullViewFromSelectionEndsInOrderedFullView) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), sample());
    OpenCatalogue& v = h.catalogue();
    v.open_selection_view();
    v.open_full_view(false);
    v.leave_single_view();
    EXPECT_FALSE(h.catalogue().sel_view());
    EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{2, 5, 7, 9}));
}

// No record is selected. The first one is given a text so that there is something on show which
// the empty view has to clear; otherwise a control that kept its old content would pass unnoticed.
TEST(Views, EmptySelectionShowsNothingAndDisablesTheButtons) {
    Harness h;
    std::vector<RecordSpec> recs = numbered({1, 2});
    recs[0].bas = QStringLiteral("something");
    h.openNew(QStringLiteral("disks.db"), recs);
    EXPECT_EQ(h.shownText("DBE_bas"), QStringLiteral("something"));
    h.catalogue().open_selection_view();
    for (const char* c : {"DBE_num", "DBE_bas", "DBE_cat", "DBE_cap", "DBE_dsp", "DBM_dsc"})
        EXPECT_EQ(h.shownText(c), QString()) << c;
    // On an empty view the browse buttons stay visible and are only disabled.
    for (NavButton b : kBrowse) {
        EXPECT_FALSE(h.main().navigator().button(b)->isHidden());
        EXPECT_FALSE(h.main().navigator().button(b)->isEnabled());
    }
}

// The two controls are held back in different ways: the name is read-only while browsing and opens
// up for an edit, whereas the number is disabled in both states and cannot be typed over.
TEST(Views, ControlsAreReadOnlyWhileBrowsingAndEditableWhileEditing) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({1}));
    auto* bas = h.main().findChild<QLineEdit*>(QStringLiteral("DBE_bas"));
    auto* num = h.main().findChild<QLineEdit*>(QStringLiteral("DBE_num"));
    EXPECT_TRUE(bas->isReadOnly());
    EXPECT_FALSE(num->isEnabled());
    h.catalogue().open_single_view(h.idOf(1));
    h.cursor().edit();
    EXPECT_FALSE(bas->isReadOnly());
    EXPECT_FALSE(num->isEnabled());
}

TEST(Views, NavigatorButtonsFollowThePosition) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 3}));
    DBNavigator& nav = h.main().navigator();
    // Gathers the browse buttons that can be pressed now, so that each position is compared as a
    // whole set.
    auto enabled = [&] {
        Buttons on;
        for (NavButton b : kBrowse)
            if (nav.button(b)->isEnabled()) on.insert(b);
        return on;
    };
    // On record 1 of 3 there is nothing before, so First and Prior are off; on 2 all four are on;
    // on 3 Next and Last are off.
    EXPECT_EQ(enabled(), (Buttons{NavButton::Next, NavButton::Last}));
    nav.press(NavButton::Next);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("2"));
    EXPECT_EQ(enabled(), kBrowse);
    nav.press(NavButton::Last);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("3"));
    EXPECT_EQ(enabled(), (Buttons{NavButton::First, NavButton::Prior}));
    h.expectScriptDone();
}

TEST(MainWindow, OpensAtItsDesignedSizeWithEachControlInPlace) {
    // Declared before the Harness, so the font object is there when the window is built and goes
    // only after the window has gone.
    const AppFont design(kDesignPoints);
    Harness h;
    h.openNew(QStringLiteral("disks.db"), sample());
    // The layout is checked after each change of language, because captions of another length must
    // not move or resize anything.
    for (const char* lng : {"mnu_us", "mnu_fr"}) {
        h.trigger(lng);
        EXPECT_EQ(h.main().size(), QSize(566, 444)) << lng;
        EXPECT_EQ(h.main().pos(), QPoint(20, 2)) << lng;
        // Rectangles are x, y, width and height, relative to the parent widget.
        const std::pair<const char*, QRect> places[] = {
            {"DBE_num", {97, 52, 64, 21}},    {"DBE_bas", {96, 96, 200, 21}},
            {"DBE_cat", {392, 96, 100, 21}},  {"DBE_cap", {96, 128, 105, 21}},
            {"DBE_dsp", {392, 128, 97, 21}},  {"DBM_dsc", {96, 168, 393, 161}},
            {"DBn_file", {96, 344, 200, 33}}, {"gge_process", {320, 344, 201, 20}},
            {"DBE_sel", {512, 184, 41, 24}},
        };
        for (const auto& [name, place] : places)
            EXPECT_EQ(h.main().findChild<QWidget*>(QString::fromLatin1(name))->geometry(), place)
                << lng << " " << name;
        // For the labels only the position is compared, not the size.
        const std::pair<const char*, QPoint> labels[] = {
            {"lbl_wfile", {16, 8}}, {"lbl_num", {16, 56}},   {"lbl_bas", {16, 96}},  {"lbl_cat", {312, 96}},
            {"lbl_cap", {16, 128}}, {"lbl_dsp", {312, 128}}, {"Lbl_dsc", {16, 176}}, {"lbl_nav", {16, 352}},
        };
        for (const auto& [name, place] : labels)
            EXPECT_EQ(h.main().findChild<QLabel*>(QString::fromLatin1(name))->pos(), place)
                << lng << " " << name;
    }
}

// Walks through the two basic states. Without a catalogue only what needs none is enabled, and the
// navigator is hidden together with its label. Opening one enables the rest, except mnu_next, for
// which an open catalogue is not enough.
TEST(Menus, NoCatalogueThenBrowsing) {
    Harness h;
    auto on = [&](const char* n) { return h.main().item_enabled(QString::fromLatin1(n)); };
    for (const char* n :
         {"mnu_new", "mnu_open", "mnu_quit", "mnu_opt", "mnu_us", "mnu_fr", "pdn_hlp", "mnu_abt"})
        EXPECT_TRUE(on(n)) << n;
    for (const char* n : {"mnu_set", "mnu_print", "mnu_pge", "pdn_edit", "mnu_add", "pdn_search", "mnu_find",
                          "mnu_verify", "mnu_next"})
        EXPECT_FALSE(on(n)) << n;
    EXPECT_TRUE(h.main().navigator().isHidden());
    EXPECT_TRUE(h.main().findChild<QLabel*>(QStringLiteral("lbl_nav"))->isHidden());

    h.openNew(QStringLiteral("disks.db"), numbered({1}));
    for (const char* n : {"mnu_set", "mnu_print", "mnu_pge", "pdn_edit", "mnu_add", "pdn_search", "mnu_find",
                          "mnu_verify", "mnu_n1st", "Mnu_define"})
        EXPECT_TRUE(on(n)) << n;
    EXPECT_FALSE(on("mnu_next"));
    EXPECT_FALSE(h.main().navigator().isHidden());
}

TEST(Menus, ShortcutsAndBuddies) {
    Harness h;
    struct Case {
        const char* item;
        const char* keys;
    };
    // Object names are matched exactly, so the capital in "Mnu_define" here and in "Lbl_dsc" below
    // has to stay. The order of the modifiers in a key text does not matter, since both sides are
    // compared as key sequences.
    const Case cases[] = {{"mnu_open", "Ctrl+F12"},       {"mnu_n1st", "Shift+Ctrl+F9"},
                          {"mnu_npre", "Shift+Ctrl+F10"}, {"mnu_nnxt", "Shift+Ctrl+F11"},
                          {"mnu_nlst", "Shift+Ctrl+F12"}, {"mnu_number", "Ctrl+B"},
                          {"mnu_find", "Ctrl+F"},         {"mnu_next", "F3"},
                          {"Mnu_define", "Ctrl+D"},       {"mnu_all", "Ctrl+A"},
                          {"mnu_count", "Ctrl+C"},        {"mnu_idx", "F1"}};
    for (const Case& c : cases)
        EXPECT_EQ(h.main().action(QString::fromLatin1(c.item))->shortcut(),
                  QKeySequence(QString::fromLatin1(c.keys)))
            << c.item;
    const std::pair<const char*, const char*> buddies[] = {
        {"lbl_num", "DBE_num"}, {"lbl_bas", "DBE_bas"}, {"lbl_cat", "DBE_cat"}, {"lbl_cap", "DBE_cap"},
        {"lbl_dsp", "DBE_dsp"}, {"Lbl_dsc", "DBM_dsc"}, {"lbl_nav", "DBn_file"}};
    // A label's buddy is the control that gets the focus from the label's mnemonic key. The
    // pointers are asserted first because the last line reads through them.
    for (const auto& [label, control] : buddies) {
        auto* l = h.main().findChild<QLabel*>(QString::fromLatin1(label));
        ASSERT_NE(l, nullptr) << label;
        ASSERT_NE(l->buddy(), nullptr) << label;
        EXPECT_EQ(l->buddy()->objectName(), QString::fromLatin1(control));
    }
}

// Ctrl+C and Ctrl+A belong to a text control that has the focus: Ctrl+C copies a selection, Ctrl+A selects
// everything; otherwise they are Count and Show All.
TEST(Menus, CtrlCCopiesAndCtrlASelectsInsideATextControl) {
    // What a case expects is split into effects that exclude each other: the clipboard changes,
    // Count runs, Show All runs, or only the selection in the control grows. A null selected goes
    // with the navigator, which has no text to compare.
    struct Case {
        const char* name;
        const char* focus;     // the control that has the focus
        bool select;           // part of its text is selected first
        Qt::Key key;           // with Ctrl
        const char* clipboard; // copied; nullptr: the clipboard is not touched
        bool counts;           // Count runs
        bool showsAll;         // Show All runs
        const char* selected;  // the control's selection afterwards
    };
    const Case cases[] = {
        {"copy a line of the contents", "DBM_dsc", true, Qt::Key_C, "readme.txt", false, false, "readme.txt"},
        {"copy part of the name", "DBE_bas", true, Qt::Key_C, "Old", false, false, "Old"},
        {"Count from the contents without a selection", "DBM_dsc", false, Qt::Key_C, nullptr, true, false,
         ""},
        {"Count from the name without a selection", "DBE_bas", false, Qt::Key_C, nullptr, true, false, ""},
        {"Count from the navigator", "DBn_file", false, Qt::Key_C, nullptr, true, false, nullptr},
        {"select all of the contents", "DBM_dsc", false, Qt::Key_A, nullptr, false, false,
         "a.txt\u2029readme.txt"},
        {"select all of the name", "DBE_bas", true, Qt::Key_A, nullptr, false, false, "Old Disks"},
        {"Show All from the navigator", "DBn_file", false, Qt::Key_A, nullptr, false, true, nullptr},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no focus, selection or view is carried over.
        Harness h;
        std::vector<RecordSpec> recs = sample();
        recs[1].bas = QStringLiteral("Old Disks");
        recs[1].dsc = QStringLiteral("a.txt\r\nreadme.txt");
        h.openNew(QStringLiteral("disks.db"), recs);
        // Starting from the selection view makes Show All visible as a change of view kind. Its
        // first row is record 2, the one given the texts above.
        h.catalogue().open_selection_view(); // on record 2
        h.main().show();
        h.main().activateWindow();
        // Focus and shortcuts work only in an active window, so the test waits for it before it
        // sets the focus or sends a key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&h.main())) << c.name;
        // A known text on the clipboard, which outlives each Harness, so that "not touched" can be
        // checked.
        QApplication::clipboard()->setText(QStringLiteral("before"));

        QWidget* focus = h.main().findChild<QWidget*>(QString::fromLatin1(c.focus));
        ASSERT_NE(focus, nullptr) << c.name;
        auto* memo = qobject_cast<QPlainTextEdit*>(focus);
        auto* edit = qobject_cast<QLineEdit*>(focus);
        // For the navigator the focus goes to one of its buttons. Next can take it because record
        // 2 is the first of two rows and the button is enabled. At most one of memo and edit is
        // set; for the navigator both are null.
        if (auto* nav = qobject_cast<DBNavigator*>(focus)) focus = nav->button(NavButton::Next);
        focus->setFocus();
        // The cursor goes to the end and then back to the start of its block with the anchor left
        // behind, which selects the last line, "readme.txt".
        if (c.select && memo) {
            QTextCursor cur = memo->textCursor();
            cur.movePosition(QTextCursor::End);
            cur.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            memo->setTextCursor(cur);
        }
        // Three characters from the start of "Old Disks" give "Old".
        if (c.select && edit) edit->setSelection(0, 3);
        const QString zeros = QStringLiteral("           0 /            0");
        // Count reports selected against all, here 2 of 4 records, with sizes of 0 as the sample
        // sets none. In the other cases no message is queued, so Count must not run.
        if (c.counts)
            h.dialogs().expectMessage(QStringLiteral("Items     2 /      4\n\rCapacity") + zeros +
                                          QStringLiteral("\n\rAvailable") + zeros,
                                      Icon::Information, ktb::Buttons::Ok);
        QTest::keyClick(focus, c.key, Qt::ControlModifier);
        h.expectScriptDone(c.name);

        EXPECT_EQ(QApplication::clipboard()->text(),
                  c.clipboard ? QString::fromUtf8(c.clipboard) : QStringLiteral("before"))
            << c.name;
        // The view kind changes only if Show All ran; a Ctrl+A taken by a text control has to
        // leave the selection view open.
        EXPECT_EQ(h.cursor().kind(), c.showsAll ? ViewKind::FullOrdered : ViewKind::Selection) << c.name;
        if (memo) {
            EXPECT_EQ(memo->textCursor().selectedText(), QString::fromUtf8(c.selected)) << c.name;
        }
        if (edit) {
            EXPECT_EQ(edit->selectedText(), QString::fromUtf8(c.selected)) << c.name;
        }
    }
}

} // namespace
} // namespace ktb::test

/*
 * Runs the Add, Modify, Delete, Go to and Find commands of the records window through their menu
 * items and checks both what the window shows and what the file holds. A test queues the answers
 * to the boxes a command will open, then triggers the command, then calls expectScriptDone; the
 * queue has to be filled first because the boxes open while the command runs. After that,
 * expectEditing or expectBrowsing checks the view, the navigator and the menus together, and
 * stored_records reads the table back from the file for comparison. The later tests also write to
 * the same file through exec_sql or a second connection, to stand for another program at work.
 */
#include "gui/records/missing_numbers_dialog.h"
#include "gui/records/record_commands.h"
#include "gui/toolkit/data_controls.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <functional>

namespace ktb::test {
namespace {

const QString kAskMissing = QStringLiteral("Do you wish to seek for missing numbers?");

// What the person answered an input box, for a failure's message: the text typed, in quotes, or Cancel.
// Formed by Qt: GCC 12 at -O3 warns falsely (-Wrestrict) on std::string's "'" + s + "'".
std::string answer_name(const std::optional<QString>& typed) {
    // The quotes keep an empty text apart from a cancelled box: typing nothing reads as '' in a
    // failure, a null optional as Cancel. The two are separate cases in the tests below.
    return typed ? QStringLiteral("'%1'").arg(*typed).toStdString() : std::string("Cancel");
}
const QString kNoMissing = QStringLiteral("No missing numbers found");
const QString kChooseNumber = QStringLiteral("Please choose a number in the list");
const QString kCanceled = QStringLiteral("Process canceled");
const QString kAskDelete = QStringLiteral("Are you sure you want to remove this record: ");
const QString kDeleted = QStringLiteral("Record deleted: ");
const QString kEmptySelection = QStringLiteral("Empty selection, cannot modify");
const QString kGotoCaption = QStringLiteral("Go to...");
const QString kGotoPrompt = QStringLiteral("Enter number...");
const QString kFindCaption = QStringLiteral("Search...");
const QString kFindPrompt = QStringLiteral("Text to search:");
const QString kNotFound = QStringLiteral("Not found: ");

using NavSet = std::set<NavButton>;
// Compared for equality with the navigator's visible buttons, so a button too many fails just as a
// missing one does. The two sets share no button: Post and Cancel belong to an edit, the four
// moves to browsing.
const NavSet kBrowseButtons{NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last};
const NavSet kEditButtons{NavButton::Post, NavButton::Cancel};
// The menus that an edit disables. The help menu, pdn_hlp, is not in the list because it stays
// enabled in both states, which expectMenusLocked checks on its own.
constexpr const char* kLockedMenus[] = {"pdn_file", "pdn_edit", "pdn_search", "pdn_tools"};

// What Add stores for a new number: the number and the selection mark, nothing else.
RecordSpec added(std::int64_t num) {
    // The other fields keep the defaults of RecordSpec, so a comparison with the stored record
    // also fails if Add fills in a name, a category or a size. The mark is 1: a new record joins
    // the selection from the start.
    RecordSpec s;
    s.num = num;
    s.sel = 1;
    return s;
}

// The list is taken by value, so the caller's copy stays as it was and can serve again after Post.
// New records go at the end because the stored list is compared in table order, where an insert
// comes last: 1, 2, 5, 6 plus 4 gives 1, 2, 5, 6, 4.
std::vector<RecordSpec> plus(std::vector<RecordSpec> before, std::initializer_list<RecordSpec> more) {
    before.insert(before.end(), more);
    return before;
}

void expectMenusLocked(Harness& h, bool locked, const std::string& where) {
    for (const char* m : kLockedMenus)
        EXPECT_EQ(h.main().item_enabled(QString::fromLatin1(m)), !locked) << where << ": " << m;
    EXPECT_TRUE(h.main().item_enabled(QStringLiteral("pdn_hlp"))) << where;
}

// One record is in editing in the single-record view.
void expectEditing(Harness& h, std::int64_t num, const std::string& where) {
    // An edit shows in four places that must agree: the kind of view, the cursor's editing state,
    // the navigator's buttons and the menus. Checking them together catches a command that changes
    // some and leaves the window half way between browsing and editing.
    Query& q = h.cursor();
    EXPECT_EQ(q.kind(), ViewKind::Single) << where;
    EXPECT_TRUE(q.editing()) << where;
    EXPECT_EQ(h.shownNumber(), QString::number(num)) << where;
    EXPECT_EQ(h.main().navigator().visibleButtons(), kEditButtons) << where;
    expectMenusLocked(h, true, where);
}

// Browsing `kind` with record `num` current.
void expectBrowsing(Harness& h, ViewKind kind, std::int64_t num, const std::string& where) {
    Query& q = h.cursor();
    EXPECT_EQ(q.kind(), kind) << where;
    EXPECT_FALSE(q.editing()) << where;
    // The catalogue's own note of being in the selection view must follow the kind of the cursor's
    // view; an edit that returns to the wrong view would show here.
    EXPECT_EQ(h.catalogue().sel_view(), kind == ViewKind::Selection) << where;
    // Stops before row() is asked for index -1, the position of an empty view. An ASSERT ends only
    // this helper, so the calling test goes on with its next line.
    ASSERT_GE(q.recNo(), 0) << where;
    // The number is read twice, from the cursor's row and from the window on the next line, so
    // that a cursor that moved without a repaint is noticed.
    EXPECT_EQ(q.row(q.recNo()).num, num) << where;
    EXPECT_EQ(h.shownNumber(), QString::number(num)) << where;
    EXPECT_EQ(h.main().navigator().visibleButtons(), kBrowseButtons) << where;
    expectMenusLocked(h, false, where);
}

// With no current record the answer is a null string, so the caller needs no check of its own for
// an empty view. The name tells apart two records that hold the same number.
QString currentBas(Harness& h) {
    Query& q = h.cursor();
    return q.recNo() < 0 ? QString() : q.row(q.recNo()).bas;
}

// The read-only check stands for what a person could do: outside an edit the field would not take
// the keys, while setText would write into it all the same.
void type(Harness& h, const char* control, const QString& text) {
    auto* e = h.main().findChild<QLineEdit*>(QString::fromLatin1(control));
    ASSERT_NE(e, nullptr) << control;
    ASSERT_FALSE(e->isReadOnly()) << control;
    e->setText(text);
    // This has to come after setText, which clears the modified flag of a QLineEdit. In the other
    // order the field would look untouched.
    e->setModified(true); // as typing leaves it
}

// Lines are given with a bare line feed, as the memo holds them; ModifyCommand expects them in the
// file with carriage return and line feed.
void typeContents(Harness& h, const QString& text) {
    auto* m = h.main().findChild<QPlainTextEdit*>(QStringLiteral("DBM_dsc"));
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->isReadOnly());
    m->setPlainText(text);
}

QListWidget* seeknList(QDialog& d) {
    return d.findChild<QListWidget*>(QStringLiteral("lst_seekn"));
}

// A dialog without the list gives an empty result, the same as a list without entries, since the
// loop tests the pointer first. Comparisons with a list of known entries therefore fail cleanly
// instead of crashing.
QStringList listed(QDialog& d) {
    QStringList out;
    QListWidget* l = seeknList(d);
    for (int i = 0; l && i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// The row that is current and selected, -1 when none is both.
int selectedRow(QDialog& d) {
    QListWidget* l = seeknList(d);
    QListWidgetItem* item = l ? l->currentItem() : nullptr;
    // Both conditions are needed because Qt keeps them apart: clearSelection leaves the current
    // item in place, and setCurrentRow(-1) leaves no current item. Either way the result is -1.
    return item && item->isSelected() ? l->row(item) : -1;
}

// Reads the dialog that the program keeps between two runs of Add, so a test can see which missing
// numbers are still held without opening it.
QStringList seeknEntries(Harness& h) {
    return listed(h.program().records.seekn());
}

// Has to be queued before expectPick, expectCancelInDialog or the message that no number is
// missing, because Add puts this question first.
void answerSeekQuestion(Harness& h, bool seek) {
    h.dialogs().expectMessage(kAskMissing, Icon::Confirmation, Buttons::OkCancel, seek);
}

// The missing-numbers dialog lists `entries` with the first one selected; then picks `row`.
void expectPick(Harness& h, const QStringList& entries, int row) {
    // The entries and the row are captured by copy: the lambda runs when the dialog opens, after
    // this helper has returned and its arguments are gone.
    h.dialogs().expectModal(QStringLiteral("frm_seekn"), [entries, row](QDialog& d) {
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(listed(d), entries);
        // Checked before the row is changed, as it is the dialog's own choice that counts: a
        // person who just presses OK gets the smallest missing number.
        EXPECT_EQ(selectedRow(d), 0);
        seeknList(d)->setCurrentRow(row);
        click(d, "cmd_oke");
    });
}

// The missing-numbers dialog lists `entries`; Cancel is clicked.
void expectCancelInDialog(Harness& h, const QStringList& entries) {
    // Cancel here drops the choice of a number, not the command. Add reports it and goes on with
    // the number after the highest, so the caller must expect an edit afterwards.
    h.dialogs().expectModal(QStringLiteral("frm_seekn"), [entries](QDialog& d) {
        EXPECT_EQ(listed(d), entries);
        click(d, "cmd_can");
    });
    h.dialogs().expectMessage(kCanceled, Icon::Information, Buttons::Ok);
}

// The record to delete must already be the current one, as nothing here moves the cursor; num
// serves only to form the texts of the question and of the report.
void deleteCurrent(Harness& h, std::int64_t num) {
    h.dialogs().expectMessage(kAskDelete + QString::number(num), Icon::Confirmation, Buttons::OkCancel, true);
    h.dialogs().expectMessage(kDeleted + QString::number(num), Icon::Information, Buttons::Ok);
    h.trigger("mnu_del");
    h.expectScriptDone("delete");
}

void press(Harness& h, NavButton b) {
    h.main().navigator().press(b);
}

// --- Add
// -----------------------------------------------------------------------------------------------------

TEST(AddCommand, TakesTheNumberAfterTheHighestWhenNoneIsMissingOrNoneIsAsked) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> nums; // in table order
        bool seek;
        // Set only together with seek: without the walk there is nothing to report. An empty
        // catalogue that is walked has no missing number either, and its first record gets 1.
        bool noMissing; // the walk finds nothing
        std::int64_t expected;
    };
    // The expected number is the highest plus one, wherever the highest stands: 1, 2, 5, 6 gives 7
    // in spite of the gaps, and 9, 5, 2 gives 10 although 2 was stored last. The last case passes
    // the 16-bit limit, where 65537 would shrink to 1.
    const Case cases[] = {
        {"empty catalogue, not asked", {}, false, false, 1},
        {"empty catalogue, seek", {}, true, true, 1},
        {"no gap, seek", {3, 1, 2}, true, true, 4},
        {"gaps, not asked", {1, 2, 5, 6}, false, false, 7},
        {"highest stored first", {9, 5, 2}, false, false, 10},
        {"past 16 bits", {65535, 65536}, false, false, 65537},
    };
    for (const Case& c : cases) {
        Harness h;
        const QString path = h.openNew(QStringLiteral("disks.db"), numbered(c.nums));
        const std::vector<RecordSpec> before = stored_records(path);
        // Add stores a row in record alone. The count is compared after the insert, so an empty
        // row of contents made along with it would fail the test.
        const std::int64_t contentsBefore = count_rows(path, "contents");
        answerSeekQuestion(h, c.seek);
        if (c.noMissing) h.dialogs().expectMessage(kNoMissing, Icon::Information, Buttons::Ok);
        h.trigger("mnu_add");
        h.expectScriptDone(c.name);

        expectEditing(h, c.expected, c.name);
        // Stored at once, before any Post.
        EXPECT_EQ(stored_records(path), plus(before, {added(c.expected)})) << c.name;
        EXPECT_EQ(count_rows(path, "contents"), contentsBefore) << c.name;

        // Nothing was typed, so Post has nothing to add: the same list is expected in the file
        // before and after it, and only the view changes, from the single record to the full one.
        press(h, NavButton::Post);
        h.expectScriptDone(c.name);
        expectBrowsing(h, ViewKind::FullOrdered, c.expected, c.name);
        EXPECT_EQ(stored_records(path), plus(before, {added(c.expected)})) << c.name;
    }
}

// Follows one list of missing numbers through three Adds. The walk of 1, 2, 5, 6 gives 3 and 4;
// picking 4 leaves 3, picking 3 leaves nothing, and only then does the next Add walk again and
// find 1, deleted meanwhile. The steps build on each other and can't be reordered.
TEST(AddCommand, PicksAMissingNumberAndWalksAgainOnlyOnceTheListIsEmpty) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 5, 6}));

    answerSeekQuestion(h, true);
    expectPick(h, {QStringLiteral("3"), QStringLiteral("4")}, 1);
    h.trigger("mnu_add");
    h.expectScriptDone("pick 4");
    expectEditing(h, 4, "pick 4");
    // The number picked leaves the list at once, while its record is still in editing. Were it to
    // stay, the next Add would offer a number that is already in the table.
    EXPECT_EQ(seeknEntries(h), QStringList{QStringLiteral("3")});
    EXPECT_EQ(stored_records(path), plus(numbered({1, 2, 5, 6}), {added(4)}));
    press(h, NavButton::Post);
    expectBrowsing(h, ViewKind::FullOrdered, 4, "after Post");
    EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{1, 2, 4, 5, 6}));

    // Without record 1 a new walk would list 1 and 3; the list still holds only 3.
    h.trigger("mnu_n1st");
    deleteCurrent(h, 1);
    answerSeekQuestion(h, true);
    expectPick(h, {QStringLiteral("3")}, 0);
    h.trigger("mnu_add");
    h.expectScriptDone("pick 3");
    expectEditing(h, 3, "pick 3");
    EXPECT_TRUE(seeknEntries(h).isEmpty());
    press(h, NavButton::Post);
    expectBrowsing(h, ViewKind::FullOrdered, 3, "after second Post");

    // The list is empty: this Add walks the catalogue again.
    answerSeekQuestion(h, true);
    expectCancelInDialog(h, {QStringLiteral("1")});
    h.trigger("mnu_add");
    h.expectScriptDone("new walk");
    // The highest number is still 6, so the Add whose dialog was cancelled takes 7; the gap at 1
    // stays open.
    expectEditing(h, 7, "new walk");
    press(h, NavButton::Cancel);
    // Record 7 is there although its edit ended with Cancel: Add stores the record before the edit
    // begins, and Cancel drops only what was typed. The order is that of storing: 2, 5, 6 from the
    // start, then 4, 3 and 7.
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{2, 5, 6, 4, 3, 7}));
}

TEST(AddCommand, DialogWithoutASelectionAsksForOneAndCancelKeepsTheList) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 5, 6}));
    const QStringList gaps{QStringLiteral("3"), QStringLiteral("4")};

    struct NoSelection {
        const char* name;
        std::function<void(QListWidget&)> make;
    };
    // Two different states of the list widget that both mean no choice: an entry that is current
    // but not selected, and no current entry at all. A check of the current row alone would let
    // the first one through.
    const NoSelection ways[] = {
        {"selection cleared", [](QListWidget& l) { l.clearSelection(); }},
        {"no current entry", [](QListWidget& l) { l.setCurrentRow(-1); }},
    };
    answerSeekQuestion(h, true);
    h.dialogs().expectModal(QStringLiteral("frm_seekn"), [&](QDialog& d) {
        for (const NoSelection& w : ways) {
            w.make(*seeknList(d));
            ASSERT_EQ(selectedRow(d), -1) << w.name;
            click(d, "cmd_oke");
            // OK without a choice leaves the dialog open with its entries, so the loop can go on
            // to the second way in the same dialog and still press Cancel at the end.
            EXPECT_TRUE(d.isVisible()) << w.name;
            EXPECT_EQ(listed(d), gaps) << w.name;
        }
        click(d, "cmd_can");
    });
    // One message for each entry of ways, so this count has to grow with that array. They are
    // queued ahead of the cancel message because the presses of OK come before the press of
    // Cancel.
    for (int i = 0; i < 2; ++i)
        h.dialogs().expectMessage(kChooseNumber, Icon::Information, Buttons::Ok);
    h.dialogs().expectMessage(kCanceled, Icon::Information, Buttons::Ok);
    h.trigger("mnu_add");
    h.expectScriptDone("canceled in the dialog");
    expectEditing(h, 7, "canceled in the dialog");
    EXPECT_EQ(seeknEntries(h), gaps);
    press(h, NavButton::Post);
    expectBrowsing(h, ViewKind::FullOrdered, 7, "after Post");

    // Without record 1 a new walk would list 1, 3 and 4.
    h.trigger("mnu_n1st");
    deleteCurrent(h, 1);
    answerSeekQuestion(h, true);
    expectPick(h, gaps, 0);
    h.trigger("mnu_add");
    h.expectScriptDone("kept list");
    expectEditing(h, 3, "kept list");
    press(h, NavButton::Post);
    // The stored order tells the story: 1 was deleted, 7 came from the Add whose dialog was
    // cancelled, and 3 from the kept list. The gap at 4 is still unused.
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{2, 5, 6, 7, 3}));
}

// English, French, then English again within one program, so that labels set once when the dialog
// is first made, or changed in one direction only, would fail.
TEST(AddCommand, MissingNumbersDialogSpeaksTheCurrentLanguage) {
    struct Case {
        const char* language;
        const char* title;
        const char* label;
        const char* ok;
        const char* cancel;
    };
    const Case cases[] = {
        {"mnu_us", "Missing numbers list", "Choose a &Number and press 'OK'...", "&OK", "&Cancel"},
        {"mnu_fr", "Liste des numéros manquants", "Choisir un &Numéro et appuyer sur 'OK'...", "&OK",
         "&Annuler"},
        {"mnu_us", "Missing numbers list", "Choose a &Number and press 'OK'...", "&OK", "&Cancel"},
    };
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({1, 3}));
    for (const Case& c : cases) {
        h.trigger(c.language);
        // The text is asked from the session after the language has been switched, since the
        // question itself is translated; the constants above hold the English texts only.
        h.dialogs().expectMessage(h.session().msg(Msg::ask_missing), Icon::Confirmation, Buttons::OkCancel,
                                  true);
        h.dialogs().expectModal(QStringLiteral("frm_seekn"), [&c](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title)) << c.language;
            auto text = [&d](const char* name) -> QString {
                // The name may belong to a label or a button, so both are tried. A control that is
                // absent gives a text that matches no expected one, and the test reports it
                // instead of following a null pointer.
                if (auto* l = d.findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
                if (auto* b = d.findChild<QPushButton*>(QString::fromLatin1(name))) return b->text();
                return QStringLiteral("<missing>");
            };
            EXPECT_EQ(text("lbl_seekn"), QString::fromUtf8(c.label)) << c.language;
            EXPECT_EQ(text("cmd_oke"), QString::fromUtf8(c.ok)) << c.language;
            EXPECT_EQ(text("cmd_can"), QString::fromUtf8(c.cancel)) << c.language;
            EXPECT_EQ(listed(d), QStringList{QStringLiteral("2")}) << c.language;
            click(d, "cmd_can");
        });
        h.dialogs().expectMessage(h.session().msg(Msg::canceled), Icon::Information, Buttons::Ok);
        h.trigger("mnu_add");
        h.expectScriptDone(c.language);
        // Ends the edit so that the menus work again in the next round. The record stays stored:
        // the three rounds add 4, 5 and 6 to 1 and 3, and 2 remains the one missing number
        // throughout.
        press(h, NavButton::Cancel);
    }
}

// An edit begun from either browsing view and ended by either navigator button.
struct EditEnding {
    const char* name;
    bool fromSelection;
    NavButton end;
};
// Both starting views times both endings. Add and Modify share the table but expect different
// things of it: Add ends in the full view in all four cases, Modify goes back to the view it began
// in.
const EditEnding kEditEndings[] = {
    {"full view, Post", false, NavButton::Post},
    {"full view, Cancel", false, NavButton::Cancel},
    {"selection view, Post", true, NavButton::Post},
    {"selection view, Cancel", true, NavButton::Cancel},
};

TEST(AddCommand, PostOrCancelEndsInTheFullViewOnTheNewRecord) {
    for (const EditEnding& c : kEditEndings) {
        Harness h;
        std::vector<RecordSpec> recs = numbered({9, 5, 2});
        // Marks 9 and 2, so the selection view would hold 2 and 9 and leave out 5. The list of
        // four numbers expected at the end can then come only from the full view.
        recs[0].sel = 1;
        recs[2].sel = 1;
        const QString path = h.openNew(QStringLiteral("disks.db"), recs);
        if (c.fromSelection) h.catalogue().open_selection_view();
        answerSeekQuestion(h, false);
        h.trigger("mnu_add");
        h.expectScriptDone(c.name);
        expectEditing(h, 10, c.name);
        press(h, c.end);
        h.expectScriptDone(c.name);
        expectBrowsing(h, ViewKind::FullOrdered, 10, c.name);
        EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{2, 5, 9, 10})) << c.name;
        // The same content is expected for Post and for Cancel, as the new record is in the file
        // before either button is pressed.
        EXPECT_EQ(stored_records(path), plus(recs, {added(10)})) << c.name;
    }
}

TEST(SingleRecordEdit, RefusedPostStaysInEditingUntilTheValueFits) {
    struct Case {
        const char* name;
        const char* item;
        bool ask; // Add asks for missing numbers first
    };
    const Case cases[] = {{"Add", "mnu_add", true}, {"Modify", "mnu_mod", false}};
    for (const Case& c : cases) {
        Harness h;
        const QString path = h.openNew(QStringLiteral("disks.db"), numbered({2}));
        // Add makes a record after the highest, 2 + 1 = 3, while Modify opens the stored 2 itself.
        const std::int64_t num = c.ask ? 3 : 2;
        if (c.ask) answerSeekQuestion(h, false);
        h.trigger(c.item);
        h.expectScriptDone(c.name);
        expectEditing(h, num, c.name);

        type(h, "DBE_cap", QStringLiteral("12a"));
        h.dialogs().expectError(QStringLiteral("12a"));
        press(h, NavButton::Post);
        h.expectScriptDone(c.name);
        expectEditing(h, num, std::string(c.name) + ", refused");
        // The refused text stays in the field for the person to correct. Putting the old value
        // back would lose what was typed.
        EXPECT_EQ(h.shownText("DBE_cap"), QStringLiteral("12a")) << c.name;
        ASSERT_FALSE(stored_records(path).empty());
        // The last row is the record in editing in both cases: the 3 that Add has just appended,
        // or the single 2. Its value must still be null, so the refusal came before anything was
        // written.
        EXPECT_EQ(stored_records(path).back().cap, std::nullopt) << c.name;

        type(h, "DBE_cap", QStringLiteral("12"));
        press(h, NavButton::Post);
        h.expectScriptDone(c.name);
        expectBrowsing(h, ViewKind::FullOrdered, num, std::string(c.name) + ", accepted");
        EXPECT_EQ(h.shownText("DBE_cap"), QStringLiteral("12")) << c.name;
        EXPECT_EQ(stored_records(path).back().cap, 12) << c.name;
    }
}

// --- Modify and Delete
// ---------------------------------------------------------------------------------------

TEST(ModifyCommand, PostStoresWhatWasTypedAndCancelKeepsTheRecordSpecValues) {
    for (const EditEnding& c : kEditEndings) {
        Harness h;
        // Records 3 and 8 are marked, 5 is not, and 8 has the highest number. The menu item that
        // goes to the last record therefore reaches 8 in both views, while the rows afterwards
        // differ: 3, 8 in the selection and 3, 5, 8 in the full view.
        std::vector<RecordSpec> recs{rec(3, QStringLiteral("three"), {}, {}, 1),
                                     rec(8, QStringLiteral("eight"), QStringLiteral("ISO"),
                                         QStringLiteral("old line\r\nother line"), 1),
                                     rec(5, QStringLiteral("five"))};
        recs[1].cap = 700;
        recs[1].dsp = 20;
        const QString path = h.openNew(QStringLiteral("disks.db"), recs);
        if (c.fromSelection) h.catalogue().open_selection_view();
        const ViewKind view = c.fromSelection ? ViewKind::Selection : ViewKind::FullOrdered;
        const std::vector<std::int64_t> rows =
            c.fromSelection ? std::vector<std::int64_t>{3, 8} : std::vector<std::int64_t>{3, 5, 8};
        h.trigger("mnu_nlst");
        h.trigger("mnu_mod");
        h.expectScriptDone(c.name);
        expectEditing(h, 8, c.name);
        EXPECT_EQ(h.shownText("DBE_bas"), QStringLiteral("eight")) << c.name;

        type(h, "DBE_bas", QStringLiteral("renamed"));
        type(h, "DBE_cap", QStringLiteral("650"));
        typeContents(h, QStringLiteral("first line\nsecond line"));
        press(h, c.end);
        h.expectScriptDone(c.name);
        expectBrowsing(h, view, 8, c.name);
        EXPECT_EQ(h.viewNumbers(), rows) << c.name;

        // Starts as a copy of what was stored, and only Post changes it. For Cancel the comparison
        // thus demands that the file, and the fields on the screen, hold the old values.
        std::vector<RecordSpec> expected = recs;
        if (c.end == NavButton::Post) {
            expected[1].bas = QStringLiteral("renamed");
            expected[1].cap = 650;
            // The memo's line feed becomes carriage return and line feed in the file. The check of
            // the memo below turns it back, because the widget shows the line feed alone.
            expected[1].dsc = QStringLiteral("first line\r\nsecond line");
        }
        EXPECT_EQ(stored_records(path), expected) << c.name;
        EXPECT_EQ(h.shownText("DBE_bas"), expected[1].bas) << c.name;
        EXPECT_EQ(h.shownText("DBE_cap"), QString::number(*expected[1].cap)) << c.name;
        EXPECT_EQ(h.shownText("DBM_dsc"), QString(expected[1].dsc).replace(QStringLiteral("\r\n"), "\n"))
            << c.name;
    }
}

// Each case lists what stays in the table as well as what the view shows, so a Delete that removes
// a row from one of them only is caught. A refusal must leave both as they were, and the cursor on
// the same record.
TEST(DeleteCommand, AsksThenRemovesTheRecordShown) {
    struct Case {
        const char* name;
        std::vector<RecordSpec> recs; // in table order
        bool fromSelection;
        std::vector<const char*> moves; // menu items that reach the record to delete
        std::int64_t num;
        bool confirm;
        std::vector<std::size_t> kept;  // indexes into recs of what stays stored
        std::vector<std::int64_t> rows; // the view afterwards
        std::int64_t current;
        QString currentBas;
    };
    // Two names for the number 12, which is held twice. Only the name shows which of the two was
    // removed: kept is 0 and 1, so the second, shown one must go and the first must stay.
    const QString a = QStringLiteral("first twelve"), b = QStringLiteral("second twelve");
    const Case cases[] = {
        {"confirmed",
         {rec(5, "five"), rec(12, "twelve"), rec(20, "twenty")},
         false,
         {"mnu_nnxt"},
         12,
         true,
         {0, 2},
         {5, 20},
         5,
         "five"},
        {"canceled",
         {rec(5, "five"), rec(12, "twelve"), rec(20, "twenty")},
         false,
         {"mnu_nnxt"},
         12,
         false,
         {0, 1, 2},
         {5, 12, 20},
         12,
         "twelve"},
        {"number held twice, second one current",
         {rec(12, a), rec(5, "five"), rec(12, b)},
         false,
         {"mnu_nlst"},
         12,
         true,
         {0, 1},
         {5, 12},
         5,
         "five"},
        {"selection view",
         {rec(5, "five", {}, {}, 1), rec(12, "twelve", {}, {}, 1), rec(20, "twenty")},
         true,
         {"mnu_nlst"},
         12,
         true,
         {0, 2},
         {5},
         5,
         "five"},
    };
    for (const Case& c : cases) {
        Harness h;
        const QString path = h.openNew(QStringLiteral("disks.db"), c.recs);
        if (c.fromSelection) h.catalogue().open_selection_view();
        for (const char* m : c.moves)
            h.trigger(m);
        // Makes sure the moves reached the record meant before Delete is triggered. On another
        // record the question would carry another number and the failure would be harder to read.
        ASSERT_EQ(h.shownNumber(), QString::number(c.num)) << c.name;
        h.dialogs().expectMessage(kAskDelete + QString::number(c.num), Icon::Confirmation, Buttons::OkCancel,
                                  c.confirm);
        if (c.confirm)
            h.dialogs().expectMessage(kDeleted + QString::number(c.num), Icon::Information, Buttons::Ok);
        h.trigger("mnu_del");
        h.expectScriptDone(c.name);

        std::vector<RecordSpec> expected;
        for (std::size_t i : c.kept)
            expected.push_back(c.recs[i]);
        EXPECT_EQ(stored_records(path), expected) << c.name;
        expectBrowsing(h, c.fromSelection ? ViewKind::Selection : ViewKind::FullOrdered, c.current, c.name);
        EXPECT_EQ(h.viewNumbers(), c.rows) << c.name;
        EXPECT_EQ(currentBas(h), c.currentBas) << c.name;
        // After a deletion the view starts again at its first record. A refused one keeps its
        // place on 12, the second row of 5, 12, 20, so the check doesn't apply to it.
        if (c.confirm) {
            EXPECT_EQ(h.cursor().recNo(), 0) << c.name;
        }
    }
}

TEST(ModifyAndDelete, EmptyViewWarnsWithTheMenuCaption) {
    struct Case {
        const char* name;
        const char* item;
        const char* caption;
        bool emptySelection; // else an empty catalogue
    };
    const Case cases[] = {
        {"Modify, empty selection", "mnu_mod", "&Modify", true},
        {"Delete, empty selection", "mnu_del", "&Delete", true},
        {"Modify, empty catalogue", "mnu_mod", "&Modify", false},
        {"Delete, empty catalogue", "mnu_del", "&Delete", false},
    };
    for (const Case& c : cases) {
        Harness h;
        // Records 4 and 7 carry no mark, so the catalogue has rows while the selection view has
        // none. With an empty catalogue the full view is the empty one; the same warning is
        // expected for both.
        const QString path =
            h.openNew(QStringLiteral("disks.db"), c.emptySelection ? numbered({4, 7}) : numbered({}));
        const std::vector<RecordSpec> before = stored_records(path);
        if (c.emptySelection) h.catalogue().open_selection_view();
        const ViewKind view = c.emptySelection ? ViewKind::Selection : ViewKind::FullOrdered;
        // The caption goes in with its ampersand, and the line break is line feed first, then
        // carriage return. The whole text is built here exactly so, and a tidier form would not
        // match.
        h.dialogs().expectMessage(QString::fromLatin1(c.caption) + QStringLiteral("\n\r") + kEmptySelection,
                                  Icon::Warning, Buttons::Ok);
        h.trigger(c.item);
        h.expectScriptDone(c.name);
        EXPECT_EQ(h.cursor().kind(), view) << c.name;
        EXPECT_FALSE(h.cursor().editing()) << c.name;
        EXPECT_TRUE(h.viewNumbers().empty()) << c.name;
        EXPECT_EQ(h.main().navigator().visibleButtons(), kBrowseButtons) << c.name;
        expectMenusLocked(h, false, c.name);
        EXPECT_EQ(stored_records(path), before) << c.name;
    }
}

// --- Go to
// -----------------------------------------------------------------------------------------------------

TEST(GoToCommand, GoesToTheFirstRecordNumberedAtLeastTheOneTyped) {
    struct Case {
        std::optional<QString> typed; // nullopt: Cancel
        std::int64_t expected;
    };
    // Each entry is typed with record 2 current.
    const Case cases[] = {
        {QStringLiteral("3"), 4},
        {QStringLiteral("7"), 7},
        {QStringLiteral("9"), 7},
        {QStringLiteral("1"), 1},
        {QStringLiteral("4"), 4},
        {QStringLiteral("2147483647"), 7},
        {QStringLiteral("0"), 2},
        {QStringLiteral("-3"), 2},
        {QStringLiteral("abc"), 2},
        {QStringLiteral("3.5"), 2},
        {QString(), 2},
        {std::nullopt, 2},
        {QStringLiteral("2147483648"), 2},
        {QStringLiteral("4294967299"), 2},
    };
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({7, 2, 4, 1}));
    // In view order the numbers are 1, 2, 4, 7. Typing 3 lands on 4, and 9 stays on 7, the last.
    // What isn't a whole number from 1 to 2147483647 leaves record 2 current without a message.
    // 4294967299 is 2^32 + 3: cut to 32 bits it would be 3 and land on 4.
    for (const Case& c : cases) {
        const std::string name = answer_name(c.typed);
        // All entries share one window, so the cursor is put back on 2 before each. Record 2 is
        // neither the first nor the last row, which makes staying put different from falling to
        // either end.
        h.trigger("mnu_n1st");
        h.trigger("mnu_nnxt");
        ASSERT_EQ(h.shownNumber(), QStringLiteral("2"));
        h.dialogs().expectInput(kGotoCaption, kGotoPrompt, c.typed);
        h.trigger("mnu_number");
        h.expectScriptDone(name.c_str());
        expectBrowsing(h, ViewKind::FullOrdered, c.expected, name);
    }
}

TEST(GoToCommand, WalksTheViewShownAndAllThirtyTwoBits) {
    struct Case {
        const char* name;
        std::vector<RecordSpec> recs;
        bool selection;
        const char* typed;
        std::int64_t expected;
    };
    // Only 2 and 9 are marked. Typing 3 in the selection view must pass over 4, which the full
    // view would have found, and land on 9.
    std::vector<RecordSpec> sel = numbered({2, 4, 9});
    sel[0].sel = 1;
    sel[2].sel = 1;
    const Case cases[] = {
        {"selection, 5", sel, true, "5", 9},
        {"selection, 3", sel, true, "3", 9},
        {"selection, 1", sel, true, "1", 2},
        {"65536", numbered({1, 65536, 70000}), false, "65536", 65536},
        {"65537", numbered({1, 65536, 70000}), false, "65537", 70000},
        {"70000", numbered({65536, 1, 70000}), false, "70000", 70000},
    };
    // The large numbers tell 32 bits from 16: cut to 16 bits, 65537 would be 1 and find record 1,
    // and 70000 would be 4464 and find 65536. The expected record is 70000 for both.
    for (const Case& c : cases) {
        Harness h;
        h.openNew(QStringLiteral("disks.db"), c.recs);
        if (c.selection) h.catalogue().open_selection_view();
        h.dialogs().expectInput(kGotoCaption, kGotoPrompt, QString::fromLatin1(c.typed));
        h.trigger("mnu_number");
        h.expectScriptDone(c.name);
        expectBrowsing(h, c.selection ? ViewKind::Selection : ViewKind::FullOrdered, c.expected, c.name);
    }
}

// --- Find and Find next
// ----------------------------------------------------------------------------------------

std::vector<RecordSpec> findSample() {
    // The word disk stands once in each field that is searched: in the name of record 2, the
    // category of 5 and the contents of 6. The tests of Find next rely on this chain 2, 5, 6, with
    // 6 as the last record of all.
    return {
        rec(1, QStringLiteral("Photos 2001"), QStringLiteral("JPG"), QStringLiteral("beach\r\ncity")),
        rec(2, QStringLiteral("Old Disks"), QStringLiteral("ISO")),
        rec(3, QStringLiteral("Music"), QStringLiteral("MP3"),
            QStringLiteral("line one\r\nline two\r\nSUMMER HOLIDAYS")),
        rec(4, QStringLiteral("Vacances"), QStringLiteral("DOC"), QStringLiteral("ÉTÉ 2003\r\nhiver")),
        rec(5, QStringLiteral("Backup"), QStringLiteral("DISK"), QStringLiteral("tapes")),
        rec(6, QStringLiteral("Letters"), QStringLiteral("TXT"), QStringLiteral("floppy disk box")),
    };
}

// Records > Find with `typed` in the input box (nullopt: Cancel); `missed` expects the not-found message.
void findText(Harness& h, const std::optional<QString>& typed, bool missed = false) {
    h.dialogs().expectInput(kFindCaption, kFindPrompt, typed);
    // Queued after the input box, in the order in which the command opens them. When the search is
    // expected to succeed no message is queued.
    if (missed)
        h.dialogs().expectMessage(kNotFound + typed.value_or(QString()), Icon::Information, Buttons::Ok);
    h.trigger("mnu_find");
}

TEST(FindCommand, SearchesNameCategoryAndContentsFromTheFirstRecord) {
    struct Case {
        const char* typed;
        std::optional<std::int64_t> hit; // nullopt: not found
    };
    // Each search is started with record 3 current.
    const Case cases[] = {
        {"disk", 2},           // "Old Disks"
        {"iso", 2},            // category
        {"photos 2001", 1},    // name, from the first record
        {"holidays", 3},       // third line of the contents, in capitals
        {"summer hol", 3},     //
        {"hiver", 4},          // second line
        {"ÉTÉ", 4},            // accented letters match themselves
        {"tapes", 5},          //
        {"FLOPPY", 6},         //
        {"été", std::nullopt}, // only ASCII letters are folded
        {"Été", std::nullopt}, //
        {"ete", std::nullopt}, //
        {"xyz", std::nullopt}, //
    };
    Harness h;
    h.openNew(QStringLiteral("disks.db"), findSample());
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // Starts from record 3 each time. A search that began at the current record would miss
        // "photos 2001" in record 1 and find "disk" in 5 instead of 2.
        h.trigger("mnu_n1st");
        h.trigger("mnu_nnxt");
        h.trigger("mnu_nnxt");
        ASSERT_EQ(h.shownNumber(), QStringLiteral("3"));
        findText(h, typed, !c.hit);
        h.expectScriptDone(c.typed);
        // A search without a match leaves the last record current, which is 6 in this sample, not
        // the one it was started from.
        expectBrowsing(h, ViewKind::FullOrdered, c.hit.value_or(6), c.typed);
        // The text is kept as typed, in its own case and even after a failed search, because Find
        // next uses it again.
        EXPECT_EQ(h.program().records.srch_text(), typed);
    }
}

TEST(FindCommand, AMatchInTheContentsIsSelectedAndScrolledIntoView) {
    // A long record whose match stands far down, at the end of a line wider than the memo.
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("folder\\file%1.dat").arg(i);
    const QString deep = QStringLiteral("deep\\") + QStringLiteral("sub folder\\").repeated(30) +
                         QStringLiteral("Read Me.TXT");
    lines[2400] = deep;
    // Joined with bare line feeds, while the long record uses carriage return and line feed. The
    // line of the match has to be counted correctly for both kinds of line end.
    QStringList short_lines = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("read me first")};
    Harness h;
    h.openNew(QStringLiteral("disks.db"),
              {rec(1, QStringLiteral("Photos")), rec(2, QStringLiteral("Archive"), {}, lines.join("\r\n")),
               rec(3, QStringLiteral("Read me disk")),
               rec(4, QStringLiteral("Misc"), {}, short_lines.join(u'\n'))});
    // The window must really be on the screen, as the checks below compare cursor positions with
    // the visible part of the memo, and those need a finished layout.
    h.main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.main()));
    auto* memo = h.main().findChild<QPlainTextEdit*>(QStringLiteral("DBM_dsc"));
    ASSERT_NE(memo, nullptr);
    // The match, from its first character to its last, stands inside the memo's visible part.
    auto expectShown = [&](int line, const QString& text, const char* where) {
        // The selection covers the whole line that holds the match, not just the words searched
        // for; both calls pass the full line as text.
        EXPECT_EQ(memo->textCursor().selectedText(), text) << where;
        const QTextBlock block = memo->document()->findBlockByNumber(line);
        const int at =
            static_cast<int>(block.text().indexOf(QStringLiteral("read me"), 0, Qt::CaseInsensitive));
        ASSERT_GE(at, 0) << where;
        // Both ends of the seven characters of "read me" must be visible, positions 335 and 342 in
        // the long line. Checking the start alone would accept a match that runs out at the right
        // edge.
        for (int pos : {at, at + 7}) {
            QTextCursor c(memo->document());
            c.setPosition(block.position() + pos);
            EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect(c))) << where << " at " << pos;
        }
    };

    findText(h, QStringLiteral("READ ME"));
    h.expectScriptDone("Find");
    expectBrowsing(h, ViewKind::FullOrdered, 2, "Find");
    expectShown(2400, deep, "Find");
    // The focus goes to the memo so that the selection stands out and the arrow keys work there at
    // once.
    EXPECT_TRUE(memo->hasFocus());

    // Find next moves on from that record: a match in the name leaves the memo at its top, unselected.
    h.trigger("mnu_next");
    h.expectScriptDone("Find next");
    expectBrowsing(h, ViewKind::FullOrdered, 3, "Find next");
    EXPECT_FALSE(memo->textCursor().hasSelection());
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0);

    h.trigger("mnu_next");
    h.expectScriptDone("Find next again");
    expectBrowsing(h, ViewKind::FullOrdered, 4, "Find next again");
    expectShown(2, short_lines[2], "Find next again");
}

TEST(FindCommand, FindNextIsEnabledByTheFirstSearchForAText) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), findSample());
    auto nextOn = [&] { return h.main().item_enabled(QStringLiteral("mnu_next")); };
    EXPECT_FALSE(nextOn());
    // No box is queued, so a disabled command that ran anyway would open one that the script
    // doesn't know.
    h.trigger("mnu_next");
    h.expectScriptDone("disabled Find next");

    struct Step {
        std::optional<QString> typed;
        bool missed;
        bool nextEnabled;
    };
    // The order matters, as one window goes through all the steps. An empty text or Cancel before
    // the first search leaves Find next disabled; "xyz" enables it although it isn't found; the
    // same two answers afterwards don't disable it again.
    const Step steps[] = {
        {QString(), false, false}, {std::nullopt, false, false}, {QStringLiteral("xyz"), true, true},
        {QString(), false, true},  {std::nullopt, false, true},
    };
    for (const Step& s : steps) {
        const std::string name = answer_name(s.typed);
        findText(h, s.typed, s.missed);
        h.expectScriptDone(name.c_str());
        EXPECT_EQ(nextOn(), s.nextEnabled) << name;
    }
}

// Find stops at 2 and each Find next starts behind the current record, so it reaches 5 by the
// category and 6 by the contents. From 6 there is nothing further on, and repeating the command
// gives the message again without wrapping round to 2.
TEST(FindCommand, FindNextWalksToTheEndThenReportsAtOnce) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), findSample());
    findText(h, QStringLiteral("disk"));
    h.expectScriptDone("Find");
    expectBrowsing(h, ViewKind::FullOrdered, 2, "Find");

    struct Step {
        std::int64_t current;
        bool missed;
    };
    // Record 6 holds the text too: the last two steps report without searching it again.
    const Step steps[] = {{5, false}, {6, false}, {6, true}, {6, true}};
    int i = 0;
    for (const Step& s : steps) {
        const std::string name = "Find next " + std::to_string(++i);
        if (s.missed)
            h.dialogs().expectMessage(kNotFound + QStringLiteral("disk"), Icon::Information, Buttons::Ok);
        h.trigger("mnu_next");
        h.expectScriptDone(name.c_str());
        expectBrowsing(h, ViewKind::FullOrdered, s.current, name);
    }
}

TEST(FindCommand, FindNextAfterLastReportsAtOnce) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), findSample());
    // Leaves record 2 current. The move to the last record that follows skips 5, so the search
    // that comes next has to start from where the person is, not from the last hit.
    findText(h, QStringLiteral("disk"));
    h.trigger("mnu_nlst");
    h.expectScriptDone("Find, Last");
    ASSERT_EQ(h.shownNumber(), QStringLiteral("6")); // holds "disk"
    h.dialogs().expectMessage(kNotFound + QStringLiteral("disk"), Icon::Information, Buttons::Ok);
    h.trigger("mnu_next");
    h.expectScriptDone("Find next");
    expectBrowsing(h, ViewKind::FullOrdered, 6, "Find next");
}

TEST(FindCommand, EmptySearchChangesNothingThenFindNextFindsNothing) {
    // An empty text and a cancelled box are treated alike, and both are run to keep it so.
    const std::optional<QString> entries[] = {QString(), std::nullopt};
    for (const auto& entry : entries) {
        const std::string name = entry ? "empty text" : "Cancel";
        Harness h;
        h.openNew(QStringLiteral("disks.db"), findSample());
        findText(h, QStringLiteral("disk"));
        h.expectScriptDone(name.c_str());
        ASSERT_EQ(h.shownNumber(), QStringLiteral("2"));

        findText(h, entry);
        h.expectScriptDone(name.c_str());
        // The empty answer moves nothing, but it does replace the text remembered from the first
        // search, as the message below shows.
        expectBrowsing(h, ViewKind::FullOrdered, 2, name);
        EXPECT_TRUE(h.main().item_enabled(QStringLiteral("mnu_next"))) << name;

        // The message ends after its colon: the remembered text is now empty, no longer "disk".
        // With the old text Find next would have stopped at record 5.
        h.dialogs().expectMessage(kNotFound, Icon::Information, Buttons::Ok);
        h.trigger("mnu_next");
        h.expectScriptDone(name.c_str());
        expectBrowsing(h, ViewKind::FullOrdered, 6, name);
    }
}

// --- While a record is in editing --------------------------------------------------------------------------

TEST(SingleRecordEdit, RecordsCommandsAndTheirKeysAreDeadWhileEditing) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), findSample());
    h.main().show();
    // Keyboard shortcuts are delivered only to an active window. Without this and the wait, a key
    // that does nothing during the edit would prove nothing.
    QApplication::setActiveWindow(&h.main());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.main()));

    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Key keys[] = {{"Ctrl+F", Qt::Key_F, Qt::ControlModifier},
                        {"Ctrl+B", Qt::Key_B, Qt::ControlModifier},
                        {"F3", Qt::Key_F3, Qt::NoModifier}};

    // While browsing the keys reach their commands.
    h.dialogs().expectInput(kFindCaption, kFindPrompt, QStringLiteral("xyz"));
    // The keys are first shown to work: the failed search ends on 6, Go to brings the cursor to 2,
    // and F3 fails again and returns to 6. That makes the silence during the edit meaningful.
    h.dialogs().expectMessage(kNotFound + QStringLiteral("xyz"), Icon::Information, Buttons::Ok);
    QTest::keyClick(&h.main(), keys[0].key, keys[0].mods);
    h.dialogs().expectInput(kGotoCaption, kGotoPrompt, QStringLiteral("2"));
    QTest::keyClick(&h.main(), keys[1].key, keys[1].mods);
    h.expectScriptDone("keys while browsing");
    ASSERT_EQ(h.shownNumber(), QStringLiteral("2"));
    h.dialogs().expectMessage(kNotFound + QStringLiteral("xyz"), Icon::Information, Buttons::Ok);
    QTest::keyClick(&h.main(), keys[2].key, keys[2].mods);
    h.expectScriptDone("F3 while browsing");
    ASSERT_EQ(h.shownNumber(), QStringLiteral("6"));

    h.trigger("mnu_mod");
    h.expectScriptDone("Modify");
    expectEditing(h, 6, "Modify");
    // Triggers the menu items directly, then the keys, as the two reach a command by different
    // routes. No box is queued for either, and the edit of 6 must stand unchanged at the end.
    for (const char* item : {"mnu_find", "mnu_number", "mnu_next", "mnu_add", "mnu_mod", "mnu_del"}) {
        h.trigger(item);
        h.expectScriptDone(item);
    }
    for (const Key& k : keys) {
        QTest::keyClick(&h.main(), k.key, k.mods);
        h.expectScriptDone(k.name);
    }
    expectEditing(h, 6, "after the keys");

    press(h, NavButton::Post);
    expectBrowsing(h, ViewKind::FullOrdered, 6, "after Post");
    // Answered with Cancel, since it matters only that the boxes open again once the edit has
    // ended.
    h.dialogs().expectInput(kFindCaption, kFindPrompt, std::nullopt);
    QTest::keyClick(&h.main(), Qt::Key_F, Qt::ControlModifier);
    h.dialogs().expectInput(kGotoCaption, kGotoPrompt, std::nullopt);
    QTest::keyClick(&h.main(), Qt::Key_B, Qt::ControlModifier);
    h.expectScriptDone("keys after Post");
}

} // namespace
} // namespace ktb::test

// --- What another program or a bad file may do -----------------------------------------------------------

namespace ktb::test {
namespace {

TEST(SingleRecordEdit, ModifyThenPostWithoutTypingStoresNothingDifferent) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1}));
    // What another tool stored: longer than the fields, not UTF-8, a no-break space, lone line ends.
    exec_sql(path,
             "UPDATE record SET BAS = CAST(X'41FF' AS TEXT) || ' and thirty more characters of text',"
             " CAT = 'a' || char(160) || 'b and more', CAP = 'x7';"
             "INSERT INTO contents (id, DSC) SELECT id, 'one' || char(13) || 'two' || char(10) || 'three' ||"
             " char(8232) || 'four' FROM record;");
    h.trigger("mnu_nlst");
    // quote keeps the type visible: text stands in quotes, numbers don't, and a null reads NULL. A
    // rewrite that turned 'x7' into a number or a null into an empty text would change the result.
    const char* all =
        "SELECT quote(NUM) || quote(BAS) || quote(CAT) || quote(CAP) || quote(DSP) || quote(SEL) ||"
        " quote(c.DSC) FROM record r LEFT JOIN contents c ON c.id = r.id";
    // Compared as bytes, because the name holds a byte that is not valid UTF-8 and would not
    // survive a conversion to text and back.
    const QByteArray before = stored_bytes(path, all);
    h.trigger("mnu_mod");
    expectEditing(h, 1, "modify");
    press(h, NavButton::Post);
    h.expectScriptDone();
    EXPECT_EQ(stored_bytes(path, all), before);
    // Typing into one field changes that field alone.
    h.trigger("mnu_mod");
    type(h, "DBE_dsp", QStringLiteral("12"));
    press(h, NavButton::Post);
    h.expectScriptDone();
    // CAP and DSP stand next to each other in the joined text, so 'x7'NULL becomes 'x7'12 when DSP
    // alone is stored. The unreadable CAP beside it must stay as it is even though the record was
    // posted.
    EXPECT_EQ(stored_bytes(path, all), QByteArray(before).replace("'x7'NULL", "'x7'12"));
}

// Two records share the number 4, so the number can't identify the one to change. Post must reach
// the second row, which is shown, and leave the first without a category.
TEST(SingleRecordEdit, ModifyAndDeleteActOnTheRecordShown) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), {rec(4, "first four"), rec(4, "second four")});
    h.trigger("mnu_nlst");
    ASSERT_EQ(h.shownText("DBE_bas"), QStringLiteral("second four"));
    h.trigger("mnu_mod");
    EXPECT_EQ(h.shownText("DBE_bas"), QStringLiteral("second four"));
    type(h, "DBE_cat", QStringLiteral("jpg"));
    press(h, NavButton::Post);
    EXPECT_EQ(stored_records(path)[0].cat, QString());
    EXPECT_EQ(stored_records(path)[1].cat, QStringLiteral("jpg"));
    h.expectScriptDone();
}

TEST(SingleRecordEdit, AFileInUseOrARecordGoneLeavesTheWindowBrowsing) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2}));
    {
        // Another program holds the file for longer than the engine waits.
        sql::Database other(path.toStdString(), sql::Database::Mode::ReadWrite);
        // An exclusive transaction keeps readers out too, so Modify fails when it reads the
        // record, before an edit has begun. The window must go on browsing record 1.
        other.exec("BEGIN EXCLUSIVE");
        h.dialogs().expectError(QStringLiteral("the catalogue is in use by another program"));
        h.trigger("mnu_mod");
        h.expectScriptDone("busy");
        expectBrowsing(h, ViewKind::FullOrdered, 1, "busy");
        other.exec("ROLLBACK");
    }
    // Another program deleted the record shown.
    exec_sql(path, "DELETE FROM record WHERE NUM = 1");
    // The view still lists record 1, as it was read before the deletion. Modify finds the record
    // gone, reports it, and the view is then read again and stands on 2.
    h.dialogs().expectError(QStringLiteral("another program deleted this record"));
    h.trigger("mnu_mod");
    h.expectScriptDone("gone");
    expectBrowsing(h, ViewKind::FullOrdered, 2, "gone");
    h.trigger("mnu_mod");
    expectEditing(h, 2, "the next record still opens");
}

// SQLite puts text above numbers when it compares, so a plain maximum of NUM would be 'x12'. The
// number expected is 3 + 1 = 4, from the rows that hold real numbers.
TEST(AddCommand, TheHighestNumberIsTheHighestThatIsANumber) {
    Harness h;
    const QString path =
        h.openNew(QStringLiteral("disks.db"), {rec(1, "one"), rec(2, "two"), rec(3, "three")});
    exec_sql(path, "INSERT INTO record (NUM, BAS) VALUES ('x12', 'text for a number')");
    answerSeekQuestion(h, false);
    h.trigger("mnu_add");
    h.expectScriptDone();
    expectEditing(h, 4, "add");
    EXPECT_EQ(h.shownText("DBE_bas"), QString()); // the new record, not an old one
    type(h, "DBE_bas", QStringLiteral("new"));
    press(h, NavButton::Post);
    // Index 4 is the fifth row: 1, 2, 3, the one with text for a number, then the new one. Row 0
    // is checked as well, so that the typed name has not gone to an old record.
    EXPECT_EQ(stored_records(path)[4], (RecordSpec{4, "new", {}, {}, {}, {}, 1}));
    EXPECT_EQ(stored_records(path)[0].bas, QStringLiteral("one"));
}

TEST(AddCommand, AFailedInsertIsDroppedAndTheWindowBrowses) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2}));
    {
        // Another program is writing: reading goes on, the insert waits, then gives up.
        sql::Database other(path.toStdString(), sql::Database::Mode::ReadWrite);
        // An immediate transaction takes the write lock but lets others read. Add can therefore
        // find its number and put its question, and fails only at the insert.
        other.exec("BEGIN IMMEDIATE");
        answerSeekQuestion(h, false);
        h.dialogs().expectError(QStringLiteral("in use by another program"));
        h.trigger("mnu_add");
        h.expectScriptDone("locked");
        expectBrowsing(h, ViewKind::FullOrdered, 1, "locked");
        other.exec("ROLLBACK");
    }
    // Moving afterwards neither repeats the error nor stores a half-made record.
    h.trigger("mnu_nnxt");
    h.trigger("mnu_nlst");
    h.expectScriptDone("moves");
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 2}));

    // At the top of the number range there is no number left to give.
    exec_sql(path, "UPDATE record SET NUM = 2147483647 WHERE NUM = 2");
    // Reads the view again so that the changed number is in it before Add is tried.
    h.catalogue().open_full_view(true);
    answerSeekQuestion(h, false);
    // The number after 2147483647 would not fit in 32 signed bits, so Add reports it and stores
    // nothing instead of wrapping round to a negative number.
    h.dialogs().expectError(QStringLiteral("no record number is left"));
    h.trigger("mnu_add");
    h.expectScriptDone("top");
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 2147483647}));
    expectBrowsing(h, ViewKind::FullOrdered, 2147483647, "top");
}

// Another copy of the program adds a record to the same catalogue: the number after its highest.
void otherCopyAdds(const QString& path) {
    // The table must not be empty: MAX would be null, null plus 1 is null, and a record without a
    // number would be stored. From 1 and 2 it adds 3.
    exec_sql(path, "INSERT INTO record (NUM, SEL) SELECT MAX(NUM) + 1, 1 FROM record");
}

TEST(AddCommand, AnotherCopyAddingMeanwhileMakesThisOneTakeTheNextNumber) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2}));
    // The insert runs while the question is on the screen. The number has to be worked out after
    // the answer, from the table as it is then: 3 is taken, so this copy gets 4.
    h.dialogs().expectMessage(kAskMissing, Icon::Confirmation, Buttons::OkCancel, false,
                              [&] { otherCopyAdds(path); });
    h.trigger("mnu_add");
    h.expectScriptDone();
    expectEditing(h, 4, "after the other copy's 3");
    press(h, NavButton::Post);
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST(AddCommand, AMissingNumberTakenMeanwhileIsRefusedAndTheListMadeAnew) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 6}));
    answerSeekQuestion(h, true);
    h.dialogs().expectModal(QStringLiteral("frm_seekn"), [&](QDialog& d) {
        EXPECT_EQ(listed(d), (QStringList{"3", "4", "5"}));
        // The first entry, 3, is selected when the dialog opens, so pressing OK asks for exactly
        // the number that has just been stored from outside.
        exec_sql(path, "INSERT INTO record (NUM, SEL) VALUES (3, 0)"); // while the person chooses
        click(d, "cmd_oke");
    });
    h.dialogs().expectMessage(h.session().msg(Msg::number_taken) + QStringLiteral("3"), Icon::Warning,
                              Buttons::Ok);
    h.trigger("mnu_add");
    h.expectScriptDone("3 taken");
    // The 3 appears once, from the other program. The refused Add has stored nothing, neither a
    // second 3 nor another number in its place, and the window stays on record 1.
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 2, 6, 3}));
    expectBrowsing(h, ViewKind::FullOrdered, 1, "3 taken");
    EXPECT_EQ(seeknEntries(h), (QStringList{"4", "5"}));

    // The list made anew is the one offered next.
    answerSeekQuestion(h, true);
    expectPick(h, {"4", "5"}, 0);
    h.trigger("mnu_add");
    h.expectScriptDone("4");
    expectEditing(h, 4, "4");
    press(h, NavButton::Post);
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 2, 6, 3, 4}));
}

// The cancelled dialog leaves 2, 3 and 4 in the list. Opening the second catalogue must drop them,
// as all three exist there; it has no gap, so Add reports that and takes 5 + 1 = 6.
TEST(AddCommand, TheMissingNumbersBelongToTheirCatalogue) {
    Harness h;
    h.openNew(QStringLiteral("first.db"), numbered({1, 5}));
    answerSeekQuestion(h, true);
    expectCancelInDialog(h, {"2", "3", "4"});
    h.trigger("mnu_add");
    // The Add above went on to edit a new record after its dialog was cancelled. The edit is ended
    // here before the other catalogue is opened.
    press(h, NavButton::Cancel);
    h.expectScriptDone("first");
    const QString second = h.openNew(QStringLiteral("second.db"), numbered({1, 2, 3, 4, 5}));
    answerSeekQuestion(h, true);
    h.dialogs().expectMessage(kNoMissing, Icon::Information, Buttons::Ok);
    h.trigger("mnu_add");
    h.expectScriptDone("second");
    expectEditing(h, 6, "second");
    EXPECT_EQ(stored_numbers(second), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
}

TEST(AddCommand, TheMissingNumbersDialogOpensOnOk) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({2}));
    h.main().show();
    answerSeekQuestion(h, true);
    h.dialogs().expectModal(QStringLiteral("frm_seekn"), [](QDialog& d) {
        // With the focus on OK and the first number selected, Enter alone takes that number. Only
        // 1 is missing below 2, so the edit opens on 1.
        EXPECT_EQ(d.focusWidget(), d.findChild<QWidget*>(QStringLiteral("cmd_oke")));
        click(d, "cmd_oke");
    });
    h.trigger("mnu_add");
    h.expectScriptDone();
    expectEditing(h, 1, "picked");
}

TEST(SingleRecordEdit, HugeContentsShowCutAndStayAsStored) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1}));
    exec_sql(path, "INSERT INTO contents (id, DSC) SELECT id, 'a.txt' || char(13, 10) || "
                   "hex(zeroblob(5000000)) FROM record");
    h.trigger("mnu_n1st");
    auto* memo = h.main().findChild<DBMemo*>(QStringLiteral("DBM_dsc"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->cut());
    // Ten million digits stand on one line, and the memo must show only a short part of it. The
    // limit leaves room for the first line and the ending of the shown part.
    EXPECT_LT(memo->toPlainText().size(), 2 * DBMemo::kLongestShownLine);
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("a.txt\n0000")));
    h.trigger("mnu_mod");
    // The memo holds only the start of the contents. Were it open to typing, Post could store the
    // shortened text over the full one; the other fields can still be changed.
    EXPECT_TRUE(memo->isReadOnly());
    type(h, "DBE_bas", QStringLiteral("big"));
    press(h, NavButton::Post);
    h.expectScriptDone();
    EXPECT_EQ(stored_records(path)[0].bas, QStringLiteral("big"));
    EXPECT_EQ(count_rows(path, "contents"), 1);
    // The full length is 5 for the name, 2 for the line end and 10000000 digits, as hex writes two
    // for each of the 5000000 zero bytes. It is unchanged although the record was posted with a
    // new name.
    EXPECT_EQ(stored_bytes(path, "SELECT length(DSC) FROM contents"), "10000007");
}

} // namespace
} // namespace ktb::test

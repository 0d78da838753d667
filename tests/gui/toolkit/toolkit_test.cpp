/*
 * Exercises the interface toolkit from its plain helpers (integer reading, ASCII folding,
 * captions) up to real dialogs and data-bound controls. Where an error box or a question is
 * expected, a ScriptedDialogs stands in for the person: expectations are queued first, the action
 * consumes them, and allDone then tells whether script and program agreed. The tests of the real
 * Qt boxes instead start a zero-delay timer before the blocking call, so that its lambda runs
 * inside the modal loop and closes the box. NavigatorTest shares one Query between the navigator
 * and the controls, so an edit, post or cancel on one side shows on the other.
 */
#include "core/base/integer.h"
#include "core/base/text_fold.h"
#include "core/catalogue/query.h"
#include "core/texts/localized_error.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/data_controls.h"
#include "gui/toolkit/gauge.h"
#include "gui/toolkit/guarded.h"
#include "gui/toolkit/navigator.h"
#include "gui/toolkit/qt_dialogs.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace ktb::test {
namespace {

// The guard's second argument turns an exception into the text of the box, here in French, which
// is why the refused number is reported in that language further down. run answers false after an
// error and true when the body came to its end.
TEST(Guard, AnEscapingErrorBecomesTheErrorBox) {
    ScriptedDialogs d;
    Guard guard(d, [](const std::exception& e) { return error_text(e, Language::French); });
    d.expectError(QStringLiteral("disk full"));
    EXPECT_FALSE(guard.run([] { throw std::runtime_error("write failed: disk full"); }));
    // An error of ours speaks the interface language.
    d.expectError(QStringLiteral("Nombre entier non valable: 'x'"));
    EXPECT_FALSE(guard.run([] { require_integer(u"x"); }));
    d.expectError(QStringLiteral("Unknown error"));
    // An int is no std::exception, so the text function cannot be given it; a fixed text is
    // expected in its place.
    EXPECT_FALSE(guard.run([] { throw 42; }));
    // The flag proves that the body was really executed, which the true result alone would not.
    bool ran = false;
    EXPECT_TRUE(guard.run([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(d.allDone()) << d.problems().join('\n').toStdString();
}

TEST(Guard, ASignalRunsItsHandlerThroughTheGuardWithOrWithoutItsArguments) {
    ScriptedDialogs d;
    // With an empty text function the guard still has to show a message: "refused" is expected
    // just as it was thrown.
    Guard guard(d, {});
    QLineEdit edit;
    // Collects the calls in the order they come. It needs no Q_OBJECT macro, because its methods
    // are connected by pointer and not by name.
    struct Receiver : QObject {
        QStringList seen;
        void take(const QString& text) { seen << text; }
        void bare() { seen << QStringLiteral("bare"); }
    } receiver;
    // Three handlers hang on the same signal: one takes the text, one takes no argument, and one
    // is a lambda that may throw. Qt calls them in the order of connection, so "a" must come
    // before "bare" in the list.
    connect_guarded(guard, &edit, &QLineEdit::textChanged, &receiver, &Receiver::take);
    connect_guarded(guard, &edit, &QLineEdit::textChanged, &receiver, &Receiver::bare);
    connect_guarded(guard, &edit, &QLineEdit::textChanged, &receiver, [](const QString& text) {
        if (text == QStringLiteral("bad")) throw std::runtime_error("refused");
    });
    edit.setText(QStringLiteral("a"));
    EXPECT_EQ(receiver.seen, (QStringList{QStringLiteral("a"), QStringLiteral("bare")}));
    // An error in one handler is the error box; the program and the other handlers go on.
    d.expectError(QStringLiteral("refused"));
    edit.setText(QStringLiteral("bad"));
    // Two entries from "a" and two from "bad" (the text and "bare") make 4: the throwing lambda
    // took nothing away from the other two handlers.
    EXPECT_EQ(receiver.seen.size(), 4);
    EXPECT_TRUE(d.allDone()) << d.problems().join('\n').toStdString();
}

// Tests the test double itself, so it looks at problems() and not at allDone(). clear() between
// the steps drops both the complaints and the script, so that each count starts from zero.
TEST(ScriptedDialogs, ReportsWhatDiffersFromTheScript) {
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("hello"), Icon::Information, Buttons::Ok);
    // The text and the icon differ from the script but the buttons agree, hence two problems and
    // not three.
    d.message(QStringLiteral("other"), Icon::Warning, Buttons::Ok);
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
    // A modal dialog is recognised by its object name. This script does nothing, so nobody closes
    // the dialog; the double has to report that and still leave it hidden, or it would stay over
    // the tests that follow.
    d.expectModal(QStringLiteral("frm_x"), [](QDialog&) {});
    d.showModal(dialog);
    EXPECT_EQ(d.problems().size(), 1); // the script left the dialog open
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ScriptedDialogs, AnswersAsScripted) {
    ScriptedDialogs d;
    // The last argument of expectMessage is the answer to give, and the two inputs with the same
    // caption and prompt are told apart by their order in the queue alone.
    d.expectMessage(QStringLiteral("sure?"), Icon::Confirmation, Buttons::OkCancel, false)
        .expectInput(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), std::nullopt)
        .expectInput(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), QStringLiteral("12"))
        .expectOpen(QStringLiteral("/tmp/a.db"));
    EXPECT_FALSE(d.message(QStringLiteral("sure?"), Icon::Confirmation, Buttons::OkCancel));
    // std::nullopt plays a cancelled input box, and the caller then gets back the initial value,
    // "x". The next call is answered "12", whatever its initial value.
    EXPECT_EQ(d.inputBox(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), QStringLiteral("x")),
              QStringLiteral("x"));
    EXPECT_EQ(d.inputBox(QStringLiteral("Go to..."), QStringLiteral("Enter number..."), QString()),
              QStringLiteral("12"));
    EXPECT_EQ(d.openFile({QStringLiteral("Kartabel files|*.db"), {}, {}}),
              std::optional(QStringLiteral("/tmp/a.db")));
    EXPECT_TRUE(d.allDone()) << d.problems().join('\n').toStdString();
}

TEST(Integer, OneReadingOfEveryNumber) {
    // An empty value means that the text must be refused.
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Blanks may stand on both sides, but a tab is not a blank. At most one sign is taken, and it
    // must touch the digits. Without explicit bounds the range is that of 32 bits: 2147483647 is
    // read and 2147483648, one more, is refused instead of wrapping round.
    const Case cases[] = {
        {" 12", 12},
        {"7  ", 7}, // blanks after the number, as a field pads it, too
        {"        -0", 0},
        {"-5", -5},
        {"+7", 7},
        {"0012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", kInt32Min},
        {"12x", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"- 1", std::nullopt},
        {"+-1", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // ARABIC-INDIC DIGIT THREE: a digit, but not an ASCII one
        {"0x10", std::nullopt},
        {"\t5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_integer(QString::fromUtf8(c.text)), c.value) << "text \"" << c.text << '"';
    // A wider range for capacities, a narrower one for record numbers.
    EXPECT_EQ(parse_integer(u"8000000000", INT64_MIN, INT64_MAX), 8000000000LL);
    // The lowest value has a magnitude one above INT64_MAX, so reading the digits as a positive
    // number and negating it afterwards would overflow. The same digits without the sign are out
    // of range, as the next line checks.
    EXPECT_EQ(parse_integer(u"-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
    EXPECT_EQ(parse_integer(u"9223372036854775808", INT64_MIN, INT64_MAX), std::nullopt);
    // A well-formed number is still refused when it lies below the minimum given, here 0 with a
    // minimum of 1.
    EXPECT_EQ(parse_integer(u"0", 1, kInt32Max), std::nullopt);
    EXPECT_EQ(require_integer(u" 42"), 42);
    try {
        require_integer(u"4x");
        // Reached when nothing was thrown; without it a silent acceptance of "4x" would pass the
        // test.
        ADD_FAILURE() << "4x was read as a number";
    } catch (const LocalizedError& e) {
        // The error carries no fixed text: the language is chosen when the text is asked for, so
        // one error can be shown in whichever language is current.
        EXPECT_EQ(e.text(Language::English), QStringLiteral("Not a valid integer value: '4x'"));
    }
}

TEST(TextFold, FoldsOnlyAsciiLetters) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    // Letters outside ASCII are written as UTF-8 bytes. The literal with \x9f is split before the
    // "e" because e is itself a hex digit and would be swallowed by the escape. Folding leaves ß
    // and ÿ alone, so the length never changes here, whereas a full Unicode upper case makes SS of
    // ß.
    const Case cases[] = {
        {"c:\\Disks\\Mine.db", "C:\\DISKS\\MINE.DB", "c:\\disks\\mine.db"},
        {"az AZ", "AZ AZ", "az az"},
        {"@[`{", "@[`{", "@[`{"}, // the neighbours of A-Z and a-z stay put
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, // été -> éTé
        {"\xc3\x89T\xc3\x89", "\xc3\x89T\xc3\x89", "\xc3\x89t\xc3\x89"}, // ÉTÉ -> ÉtÉ
        {"stra\xc3\x9f"
         "e \xc3\xbf",
         "STRA\xc3\x9f"
         "E \xc3\xbf",
         "stra\xc3\x9f"
         "e \xc3\xbf"}, // ß, ÿ
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(fold_upper_ascii(text), QString::fromUtf8(c.upper)) << c.text;
        EXPECT_EQ(fold_lower_ascii(text), QString::fromUtf8(c.lower)) << c.text;
    }
    struct Search {
        const char* hay;
        const char* needle;
        bool found;
    };
    // The accented rows fail on purpose: "été" folds to "éTé", and its é is not the É of "ÉTÉ". An
    // empty needle is not found, unlike with QString::contains, which finds it everywhere.
    const Search searches[] = {
        {"Old Disks", "disk", true}, {"xABCy", "abc", true}, {"ÉTÉ", "été", false},
        {"été", "ÉTÉ", false},       {"abc", "", false},     {"ab", "abc", false},
    };
    // The needle must be folded to upper case by the caller, while the text searched is passed as
    // it is: "xABCy" is searched for "ABC", made from "abc".
    for (const Search& c : searches)
        EXPECT_EQ(contains_folded(QString::fromUtf8(c.hay), fold_upper_ascii(QString::fromUtf8(c.needle))),
                  c.found)
            << c.hay << " / " << c.needle;
}

TEST(Captions, EachKindOfComponentShowsItsCaptionWhereItBelongs) {
    QWidget form;
    form.setObjectName(QStringLiteral("frm_x"));
    auto* label = new QLabel(&form);
    label->setObjectName(QStringLiteral("lbl_a"));
    auto* button = new QPushButton(&form);
    button->setObjectName(QStringLiteral("cmd_b"));
    auto* group = new QGroupBox(&form);
    group->setObjectName(QStringLiteral("grp_c"));
    auto* menu = new QMenu(&form);
    menu->setObjectName(QStringLiteral("pdn_d"));
    auto* item = menu->addAction(QString());
    item->setObjectName(QStringLiteral("mnu_e"));
    // A row starts with the object name it is for, followed by the English and the French caption.
    // The form is found by its own name like its children, and a null caption means that the
    // language has none.
    const Caption table[] = {
        {"frm_x", "Title", "Titre", "t"},    {"lbl_a", "&Label", "É&tiquette", "l"},
        {"cmd_b", "&OK", "&Valider", "b"},   {"grp_c", "Unit", "Unité", "g"},
        {"pdn_d", "&File", "&Fichier", "d"}, {"mnu_e", "&New", nullptr, "e"},
    };
    apply_captions(form, table, Language::French);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Titre"));
    EXPECT_EQ(label->text(), QStringLiteral("É&tiquette"));
    // The label must have grown to hold its new text. The width is measured without the "&", which
    // marks the shortcut letter and is not drawn.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("Étiquette")));
    EXPECT_EQ(button->text(), QStringLiteral("&Valider"));
    EXPECT_EQ(group->title(), QStringLiteral("Unité"));
    EXPECT_EQ(menu->title(), QStringLiteral("&Fichier"));
    EXPECT_EQ(item->text(), QString()); // no French text: it keeps what it had
    apply_captions(form, table, Language::Other);
    EXPECT_EQ(button->text(), QStringLiteral("&Valider")); // another code changes nothing
    // Going to English fills the menu item that French had skipped, so the null affected that one
    // column and not the whole row.
    apply_captions(form, table, Language::English);
    EXPECT_EQ(item->text(), QStringLiteral("&New"));
}

TEST(QtDialogs, FiltersAndLineBreaks) {
    // The program's filters alternate description and pattern between bars, while Qt wants the
    // pattern in brackets and two semicolons between filters. Four parts therefore give two Qt
    // filters.
    EXPECT_EQ(toQtFilter(QStringLiteral("Kartabel files|*.db")), QStringLiteral("Kartabel files (*.db)"));
    EXPECT_EQ(toQtFilter(QStringLiteral("Text file|*.txt|All|*.*")),
              QStringLiteral("Text file (*.txt);;All (*.*)"));
    // The reversed pair "\n\r" counts as one break, not two, and a break at the very end is kept.
    EXPECT_EQ(displayText(QStringLiteral("a.db\n\rCannot")), QStringLiteral("a.db\nCannot"));
    EXPECT_EQ(displayText(QStringLiteral("a") + kLineBreak + QStringLiteral("b") + kLineBreak),
              QStringLiteral("a\nb\n"));
}

// The toolkit's boxes as the program shows them: each wide enough for its whole title beside the window
// manager's icon and at least three buttons (each about as wide as the bar is tall, the title perhaps bold),
// and a question answered by the button pressed, or by its escape answer when it is closed otherwise.
TEST(QtDialogs, BoxesShowTheirTitleWholeAndTellTheButtonPressed) {
    const QString title = QStringLiteral("Kartabel 32-bits");
    QtDialogs dialogs(title);
    struct Case {
        const char* name;
        std::function<int()> show;            // shows the box, and gives its answer
        std::function<void(QDialog&)> answer; // what the person does in it
        int expected;
    };
    // Answers are indexes into this list from 0, so "&No" is 1. The 2 passed to choose below is
    // the answer for a box closed without pressing a button.
    const QStringList buttons{QStringLiteral("&Yes, this"), QStringLiteral("&No"), QStringLiteral("&Back")};
    // Makes an answer that clicks the button with this caption, ampersand included. When there is
    // none it records a failure and rejects the dialog, since otherwise the modal loop would never
    // return and the test would hang.
    auto press = [](const char* caption) {
        return [caption](QDialog& d) {
            for (auto* b : d.findChildren<QPushButton*>())
                if (b->text() == QLatin1String(caption)) return b->click();
            ADD_FAILURE() << "no button " << caption;
            d.reject();
        };
    };
    // The boxes answer with different types, so all are brought to an int: a confirmed message is
    // 1, the error box has no answer and gives a constant 0, and the rejected input box gives 1
    // because it hands back its initial "7".
    const Case cases[] = {
        {"message",
         [&] { return int(dialogs.message(QStringLiteral("Ok."), Icon::Information, Buttons::Ok)); },
         [](QDialog& d) { qobject_cast<QMessageBox*>(&d)->button(QMessageBox::Ok)->click(); }, 1},
        {"error",
         [&] {
             dialogs.error(QStringLiteral("No."));
             return 0;
         },
         [](QDialog& d) { d.accept(); }, 0},
        {"question answered",
         [&] { return dialogs.choose(QStringLiteral("Go?"), Icon::Confirmation, buttons, 2); }, press("&No"),
         1},
        {"question closed",
         [&] { return dialogs.choose(QStringLiteral("Go?"), Icon::Confirmation, buttons, 2); },
         [](QDialog& d) { d.close(); }, 2},
        {"input box",
         [&] {
             return int(dialogs.inputBox(QStringLiteral("Go to..."), QStringLiteral("N"),
                                         QStringLiteral("7")) == QLatin1String("7"));
         },
         [](QDialog& d) { d.reject(); }, 1},
    };
    for (const Case& c : cases) {
        bool shown = false;
        // Queued before the box opens and run by the box's own event loop, because c.show() below
        // does not return until the box is closed. If no dialog is active, shown stays false and
        // the check after the call fails.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            shown = true;
            QFont bold = d->font();
            bold.setBold(true);
            // The four font heights stand for the icon and three title bar buttons. Measuring in
            // bold covers window managers that draw titles that way.
            const QFontMetrics fm(bold);
            EXPECT_GE(d->width(), fm.horizontalAdvance(d->windowTitle()) + 4 * fm.height())
                << c.name << ": " << d->windowTitle().toStdString();
            c.answer(*d);
        });
        EXPECT_EQ(c.show(), c.expected) << c.name;
        EXPECT_TRUE(shown) << c.name;
    }
}

// The file dialogs of the program let the person choose a file, never delete or rename one: the catalogue
// that is open could go from under the program.
TEST(QtDialogs, FileDialogsOfferNoDeletingOrRenaming) {
    TempDir dir;
    const QString file = dir.file(QStringLiteral("disks.db"));
    make_catalogue(file, {});
    QtDialogs dialogs(QStringLiteral("Kartabel 32-bits"));
    FileDialogOptions options;
    options.filter = QStringLiteral("Kartabel files|*.db");
    options.initial_dir = dir.path();
    // The open dialog is our own: Delete and F2 on the file's entry, or a menu asked of it, leave the file as
    // it is, and no entry can be edited.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        auto* list = d->findChild<QListWidget*>();
        if (list) {
            // Without exactly one matching entry, seen stays false and the test fails at the end,
            // instead of passing because the keys had nothing to act on.
            const auto items = list->findItems(QStringLiteral("disks.db"), Qt::MatchExactly);
            seen = items.size() == 1;
            for (int row = 0; row < list->count(); ++row)
                EXPECT_FALSE(list->item(row)->flags() & Qt::ItemIsEditable);
            EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
            if (seen) {
                // The keys act on the current item of the focused list, so both have to be set
                // before they are sent.
                list->setFocus();
                list->setCurrentItem(items.front());
                QTest::keyClick(list, Qt::Key_Delete);
                QTest::keyClick(list, Qt::Key_F2);
                const QPoint at = list->visualItemRect(items.front()).center();
                // sendEvent delivers the event at once, so a menu opened in answer to it would
                // already be the active popup on the next line. An item editor would show up as a
                // child widget of the viewport.
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, list->viewport()->mapToGlobal(at));
                QApplication::sendEvent(list->viewport(), &menu);
                EXPECT_EQ(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr);
                EXPECT_TRUE(list->viewport()->findChildren<QWidget*>().isEmpty()) << "an editor opened";
            }
        }
        // An action could still offer deletion through a shortcut or a button, even if the keys
        // sent above do nothing.
        EXPECT_TRUE(d->findChildren<QAction*>().isEmpty());
        d->reject();
    });
    dialogs.openFile(options);
    EXPECT_TRUE(seen);
    // Comparing names catches a renamed file as well as a deleted one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("disks.db")});
    // The save and folder dialogs are the toolkit's, in its read-only mode.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"save", [&] { dialogs.saveFile(options); }},
        {"folder", [&] { dialogs.chooseFolder(dir.path()); }},
    };
    for (const auto& [label, run] : cases) {
        const char* const name = label; // captured below, which clang 14 cannot do with a binding
        bool shown = false;
        QTimer::singleShot(0, [&shown, name] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            shown = true;
            EXPECT_TRUE(d->testOption(QFileDialog::ReadOnly)) << name;
            // The dialog's own view of the folder refuses to change it.
            for (auto* model : d->findChildren<QFileSystemModel*>())
                EXPECT_TRUE(model->isReadOnly()) << name;
            d->reject();
        });
        run();
        EXPECT_TRUE(shown) << name;
    }
}

TEST(Gauge, ClampsToItsRange) {
    ProgressGauge g;
    // Input is long long and the value an int: -5 is raised to 0 and 250 lowered to 100, while
    // both ends of the range pass unchanged.
    const std::pair<long long, int> cases[] = {{-5, 0}, {0, 0}, {42, 42}, {100, 100}, {250, 100}};
    for (auto [in, out] : cases) {
        g.setProgress(in);
        EXPECT_EQ(g.value(), out) << in;
    }
}

// The order of the members matters. They are built from top to bottom, so the navigator and the
// controls attach to a query that SetUp opens afterwards, and they are destroyed from bottom to
// top: the controls go before the query, the query before the catalogue, and the folder with the
// file last.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(dir.file(QStringLiteral("n.db")), numbered({1, 2}));
        catalogue = Catalogue::open(dir.file(QStringLiteral("n.db")));
        query.open(*catalogue, ViewKind::FullUnordered);
        query.last();
        nav.setClickHandler([this](NavButton b) { clicks.push_back(b); });
    }
    TempDir dir;
    std::unique_ptr<Catalogue> catalogue;
    Query query;
    DataSource source{query};
    ScriptedDialogs dialogs;
    Guard guard{dialogs, {}};
    DBNavigator nav{query, guard};
    DBEdit bas{source, BAS, kBasLength};
    DBMemo dsc{source, DSC};
    std::vector<NavButton> clicks;
};

TEST_F(NavigatorTest, HintsFallBackToTheBuiltInOnes) {
    // Hints are matched by position. The second is empty and Cancel lies beyond the end of the
    // list, and both cases fall back to the built-in text.
    nav.setHints({QStringLiteral("First record"), QString(), QStringLiteral("Next")});
    EXPECT_EQ(nav.button(NavButton::First)->toolTip(), QStringLiteral("First record"));
    EXPECT_EQ(nav.button(NavButton::Prior)->toolTip(), builtInHint(NavButton::Prior));
    EXPECT_EQ(nav.button(NavButton::Cancel)->toolTip(), builtInHint(NavButton::Cancel));
    // Without this, the comparisons above would also hold if the built-in hints were all empty.
    EXPECT_NE(builtInHint(NavButton::Prior), QString());
}

TEST_F(NavigatorTest, PostTakesTheTypedValuesAndReportsTheClick) {
    nav.setVisibleButtons({NavButton::Post, NavButton::Cancel});
    EXPECT_FALSE(nav.button(NavButton::Post)->isEnabled());
    EXPECT_TRUE(bas.isReadOnly());
    // Starting to edit the query is enough to enable Post and open the field for typing; nothing
    // is called on the navigator or the field.
    query.edit();
    EXPECT_TRUE(nav.button(NavButton::Post)->isEnabled());
    EXPECT_FALSE(bas.isReadOnly());
    QTest::keyClicks(&bas, QStringLiteral("typed"));
    dsc.setPlainText(QStringLiteral("a.txt\nb.txt"));
    // Post first collects the text from the controls into the query. The memo's "\n" arrives there
    // as "\r\n", the form in which line ends are stored.
    nav.button(NavButton::Post)->click();
    EXPECT_EQ(clicks, std::vector<NavButton>{NavButton::Post});
    EXPECT_EQ(query.text(BAS), QStringLiteral("typed"));
    EXPECT_EQ(query.text(DSC), QStringLiteral("a.txt\r\nb.txt"));
    EXPECT_TRUE(bas.isReadOnly());
}

TEST_F(NavigatorTest, ARefusedPostIsReportedAndTheRecordStaysInEditing) {
    query.edit();
    // Built while the record is already being edited, this field must take that state over at
    // once, or the keys below would be ignored.
    DBEdit cap{source, CAP};
    QTest::keyClicks(&cap, QStringLiteral("12a"));
    dialogs.expectError(QStringLiteral("12a"));
    nav.press(NavButton::Post);
    EXPECT_TRUE(dialogs.allDone()) << dialogs.problems().join('\n').toStdString();
    // A refused press is not passed to the click handler. The record stays in editing with "12a"
    // still in the field, so the typing can be corrected; Cancel then brings back the stored
    // value, which is empty.
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(query.editing());
    EXPECT_EQ(cap.text(), QStringLiteral("12a"));
    nav.press(NavButton::Cancel);
    EXPECT_FALSE(query.editing());
    EXPECT_EQ(cap.text(), QString());
}

TEST_F(NavigatorTest, AWalkInABatchIsAnnouncedOnce) {
    int heard = 0;
    QObject::connect(&query, &DataSet::changed, [&] { ++heard; });
    {
        // Batches nest: the inner one ends first, being declared later, and must not announce
        // anything while the outer is open. Three moves thus give a single signal when the block
        // closes.
        const DataSet::Batch outer(query);
        query.first();
        const DataSet::Batch inner(query);
        query.next();
        query.first();
        EXPECT_EQ(heard, 0);
    }
    EXPECT_EQ(heard, 1);
    { const DataSet::Batch nothing(query); }
    EXPECT_EQ(heard, 1); // a batch without a change says nothing
    query.next();
    EXPECT_EQ(heard, 2);
}

TEST_F(NavigatorTest, ControlsShowWhatIsStoredAndCountOnlyTyping) {
    const QString stored40 = QString(40, QChar(0xE9));
    // A Qt text document turns these different breaks into its own and gives a no-break space back
    // as a plain one. Comparing the shown text with the loaded text would therefore report a
    // change nobody made.
    const QString lines =
        QStringLiteral("a\rb\nc") + QChar(0x2028) + QStringLiteral("d") + QChar(0xA0) + QStringLiteral("e");
    // The true lets the controls be typed in without the query being in editing, as the key clicks
    // below rely on.
    bas.load(stored40, true);
    dsc.load(lines, true);
    EXPECT_EQ(bas.text(), stored40); // shown whole although longer than the field takes
    EXPECT_FALSE(bas.changed());
    EXPECT_FALSE(dsc.changed());
    QTest::keyClick(&bas, Qt::Key_End);
    QTest::keyClicks(&bas, QStringLiteral("x"));
    EXPECT_EQ(bas.text(), stored40); // but no typing goes past it
    QTest::keyClick(&bas, Qt::Key_Backspace);
    EXPECT_TRUE(bas.changed());
    dsc.moveCursor(QTextCursor::End);
    QTest::keyClicks(&dsc, QStringLiteral("z"));
    EXPECT_TRUE(dsc.changed());
}

TEST_F(NavigatorTest, TheMemoLetsTheKeyboardOnAndShowsHugeLinesCut) {
    QWidget form;
    auto* before = new QLineEdit(&form);
    auto* memo = new DBMemo(source, DSC, &form);
    auto* after = new QLineEdit(&form);
    QWidget::setTabOrder(before, memo);
    QWidget::setTabOrder(memo, after);
    form.show();
    form.activateWindow();
    // Keyboard focus is given only in an active window, so the rest of the test means nothing if
    // this fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    memo->load(QStringLiteral("one\r\ntwo"), true);
    memo->setFocus(Qt::ShortcutFocusReason);
    // Seven characters: three, one for the line break, and three, since "\r\n" becomes a single
    // separator.
    EXPECT_EQ(memo->textCursor().selectedText().size(), 7); // entered through its label: all selected
    // Going to the end also drops the selection, which the tab typed next would otherwise replace.
    // Ctrl+Tab writes a tab, and plain Tab leaves the memo for the next field.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo\t"));
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo\t"));

    const QString huge = QStringLiteral("short\r\n") + QString(3 * 1024 * 1024, u'x');
    memo->load(huge, true);
    EXPECT_TRUE(memo->cut());
    EXPECT_TRUE(memo->isReadOnly()); // nothing cut may be stored back
    // The 16 covers "short" and its break, 6 characters, and leaves 9 more at most for whatever
    // accompanies the cut line.
    EXPECT_LT(memo->toPlainText().size(), DBMemo::kLongestShownLine + 16);
    EXPECT_FALSE(memo->changed());
    // Being cut belongs to the text loaded and not to the control, so a normal text makes it
    // editable again.
    memo->load(QStringLiteral("plain"), true);
    EXPECT_FALSE(memo->cut());
    EXPECT_FALSE(memo->isReadOnly());
}

TEST_F(NavigatorTest, AllButtonsDisabledOnAnEmptyView) {
    // None of the records is selected, so the same query, opened anew on the selection, has
    // nothing to stand on. The loop relies on the buttons being numbered from 0 without gaps.
    query.open(*catalogue, ViewKind::Selection);
    for (int i = 0; i < kNavButtonCount; ++i)
        EXPECT_FALSE(nav.button(static_cast<NavButton>(i))->isEnabled()) << i;
}

} // namespace
} // namespace ktb::test

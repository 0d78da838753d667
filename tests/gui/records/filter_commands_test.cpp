/*
 * Exercises the filter dialog, the filter run, the count and the rounding of small available
 * values through a Harness that stands in for the user. A test first queues the dialogs, messages
 * or queries it expects, then triggers a menu command, and then calls expectScriptDone; handlers
 * queued for a modal dialog run inside the trigger call. Results are read back from the catalogue
 * file as well as from the view, so a wrong write shows even when the screen looks right. Writes
 * are observed by an SQL trigger placed in the catalogue itself, and progress by a listener on the
 * gauge. The failure tests cap the file size, so that a run breaks off while it writes.
 */
#include "gui/records/filter_commands.h"
#include "gui/records/filter_dialog.h"
#include "gui/toolkit/gauge.h"
#include "support/harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <map>

namespace ktb::test {
namespace {

// Caption and prompt are compared as English text, which holds because the round tests start the
// program with US settings.
const QString kRoundCaption = QStringLiteral("Available leaded to 0...");
const QString kRoundPrompt = QStringLiteral("... if less than:");

using Typed = std::map<std::string, QString>;

// Looks up a descendant by object name and type. A miss is recorded as a failure with the name but
// does not stop the test, and null is returned.
template <class W> W* child(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QLineEdit* box(QWidget& d, const std::string& name) {
    return child<QLineEdit>(d, name.c_str());
}

// The dialog can be reached while it is closed, which lets a test read its boxes and hook its
// gauge before and after the modal run.
TFrm_filter& filterDialog(Harness& h) {
    return h.program().filter.dialog();
}

// Makes every write of a record's field leave a trace, to tell which records a command wrote.
void countWrites(const QString& path, const char* field) {
    // The log table lives in the catalogue file, so updates made through the program's own
    // connection fill it too. Set up the data before calling this, or the setup writes are counted
    // as well.
    exec_sql(path, "CREATE TABLE writes (id INTEGER)");
    // UPDATE OF fires when a statement sets the field, even to the value it already had. That is
    // how a needless rewrite becomes visible, which comparing the records could not show.
    const std::string trigger = std::string("CREATE TRIGGER w AFTER UPDATE OF ") + field +
                                " ON record BEGIN INSERT INTO writes VALUES (new.id); END";
    exec_sql(path, trigger.c_str());
}
// Returns the NUM of each logged write in the order of writing. A record written twice appears
// twice, so comparing with an exact list checks the order and the absence of repeats as well.
std::vector<std::int64_t> writtenNumbers(const QString& path) {
    std::vector<std::int64_t> out;
    sql::Database db(path.toStdString(), sql::Database::Mode::ReadWrite);
    auto st = db.prepare("SELECT r.NUM FROM writes w JOIN record r ON r.id = w.id ORDER BY w.rowid");
    while (st.step())
        out.push_back(st.int64(0));
    return out;
}

// Takes one field, given as a pointer to member, out of the records and keeps their order, so that
// an expected column can be written as a plain list. A null stays nullopt and differs from 0.
std::vector<std::optional<std::int64_t>> column(const std::vector<RecordSpec>& records,
                                                std::optional<std::int64_t> RecordSpec::*field) {
    std::vector<std::optional<std::int64_t>> out;
    for (const RecordSpec& r : records)
        out.push_back(r.*field);
    return out;
}

// The values a gauge showed while a command ran.
struct GaugeWatch {
    // The connection captures this, so the watch must not be copied or moved, and must still exist
    // whenever the gauge changes its value.
    explicit GaugeWatch(ProgressGauge& g) : gauge(g) {
        QObject::connect(&g, &QProgressBar::valueChanged, &g, [this](int v) {
            // Values set while the gauge is hidden are dropped, so a reset before or after a run
            // cannot upset the ascending check. Qt signals only real changes, so a repeated value
            // is not recorded twice.
            if (!gauge.isHidden()) values.push_back(v);
        });
    }
    // A proper run shows at least two values, never steps back, stops at 100 and hides the gauge.
    // The sequence 0, 50, 100 passes; one ending at 99 fails.
    void expectRanToTheEnd(const std::string& where) const {
        EXPECT_GE(values.size(), 2u) << where;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << where;
        EXPECT_EQ(values.back(), 100) << where;
        EXPECT_TRUE(gauge.isHidden()) << where;
    }
    bool showed(int value) const { return std::find(values.begin(), values.end(), value) != values.end(); }
    ProgressGauge& gauge;
    std::vector<int> values;
};

// Define, type the criteria, OK.
void runFilter(Harness& h, const Typed& typed) {
    h.dialogs().expectModal(QStringLiteral("Frm_filter"), [typed](QDialog& d) {
        for (const auto& [name, text] : typed)
            box(d, name)->setText(text);
        click(d, "cmd_oke");
    });
    h.trigger("Mnu_define");
    h.expectScriptDone("filter run");
}

// Ten records of capacity 100 with available 10, 20 up to 100, the first three marked as selected.
// The totals are 1000 and 550 for the catalogue, 300 and 60 for the selection; the count test
// relies on these sums.
std::vector<RecordSpec> tenRecords() {
    std::vector<RecordSpec> out;
    for (std::int64_t n = 1; n <= 10; ++n) {
        RecordSpec r = rec(n, QStringLiteral("disk %1").arg(n), {}, {}, n <= 3 ? 1 : 0);
        r.cap = 100;
        r.dsp = n * 10;
        out.push_back(r);
    }
    return out;
}

// --- The dialog -----------------------------------------------------------------------------------------

TEST(FilterDialog, ControlsStartTextsPlacesBuddiesAndTabOrder) {
    // Constructed before the harness and destroyed after it, so it is in place for the whole life
    // of the windows whose pixel positions are checked.
    const AppFont design(kDesignPoints);
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2}, 1));
    // Moves the main window to a known place, since the dialog must open 20 pixels right of and
    // below it, here at 150, 110.
    h.main().move(130, 90);
    h.dialogs().expectModal(QStringLiteral("Frm_filter"), [&](QDialog& d) {
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.size(), QSize(503, 323));
        EXPECT_EQ(d.pos(), h.main().pos() + QPoint(20, 20));
        struct Box {
            const char* name;
            const char* start;
            QRect place;
            const char* label; // the label whose access key reaches it
            QPoint labelAt;
        };
        const Box boxes[] = {
            {"txt_fnum_vo", "1", {180, 32, 73, 21}, "lbl_fnum", {20, 32}},
            {"txt_fnum_bi", "999999", {288, 32, 89, 21}, nullptr, {}},
            {"txt_fbas", "", {180, 72, 200, 21}, "lbl_fbas", {20, 72}},
            {"txt_fcat", "", {180, 110, 97, 21}, "lbl_fcat", {20, 112}},
            {"txt_fcap_vo", "0", {180, 152, 121, 21}, "lbl_fcap", {20, 152}},
            {"txt_fcap_bi", "9223372036854775807", {320, 152, 121, 21}, nullptr, {}},
            {"txt_fdsp_vo", "0", {180, 190, 121, 21}, "lbl_fdsp", {20, 192}},
            {"txt_fdsp_bi", "9223372036854775807", {320, 190, 121, 21}, nullptr, {}},
            {"txt_fdsc", "", {180, 237, 121, 21}, "lbl_dsc", {20, 240}},
        };
        for (const Box& b : boxes) {
            QLineEdit* e = box(d, b.name);
            EXPECT_EQ(e->text(), QString::fromLatin1(b.start)) << b.name;
            EXPECT_EQ(e->geometry(), b.place) << b.name;
            // The upper bounds have no label of their own; the label of the lower bound serves the
            // pair.
            if (!b.label) continue;
            auto* l = child<QLabel>(d, b.label);
            EXPECT_EQ(l->buddy(), e) << b.label;
            EXPECT_EQ(l->pos(), b.labelAt) << b.label;
        }
        for (auto [name, place] :
             {std::pair{"cmd_oke", QRect(400, 24, 89, 33)}, {"cmd_can", QRect(400, 72, 89, 33)}}) {
            auto* b = child<QPushButton>(d, name);
            EXPECT_EQ(b->geometry(), place) << name;
            // Qt makes push buttons in a dialog autoDefault unless told otherwise. With both
            // properties off, pressing Enter in a box does not start the run or cancel it.
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << name;
        }
        auto* g = child<ProgressGauge>(d, "gge_process");
        EXPECT_EQ(g->geometry(), QRect(184, 264, 257, 25));
        EXPECT_TRUE(g->isHidden());

        QStringList order;
        QWidget* w = box(d, "txt_fnum_vo");
        EXPECT_EQ(d.focusWidget(), w); // the first of the tab order
        // Collects eleven stops, the nine boxes and the two buttons. The focus chain also holds
        // widgets that Tab passes over, such as labels, so the inner loop skips whatever lacks the
        // TabFocus policy.
        for (int i = 0; i < 11; ++i, w = w->nextInFocusChain()) {
            while (!(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            order << w->objectName();
        }
        // The chain is a ring, so txt_fbas at the end means that Tab reaches it after Cancel and
        // goes on from there to the first box.
        EXPECT_EQ(order.join(u' '),
                  QStringLiteral("txt_fnum_vo txt_fnum_bi txt_fcat txt_fcap_vo txt_fcap_bi "
                                 "txt_fdsp_vo txt_fdsp_bi txt_fdsc cmd_oke cmd_can txt_fbas"));
        // Text is typed before Cancel to show two things afterwards: no record was filtered by it,
        // and the dialog still holds it.
        box(d, "txt_fdsc")->setText(QStringLiteral("nothing holds this"));
        click(d, "cmd_can");
    });
    const std::vector<RecordSpec> before = stored_records(path);
    h.trigger("Mnu_define");
    h.expectScriptDone();
    EXPECT_EQ(stored_records(path), before);
    EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered);
    EXPECT_EQ(box(filterDialog(h), "txt_fdsc")->text(), QStringLiteral("nothing holds this"));
}

TEST(FilterDialog, CaptionsFollowTheLanguage) {
    struct Lang {
        const char* code;
        std::map<std::string, QString> captions;
    };
    const Lang langs[] = {
        {"US",
         {{"Frm_filter", QStringLiteral("Define a selection of data")},
          {"lbl_fnum", QStringLiteral("&Number, from... to")},
          {"lbl_fbas", QStringLiteral("&Files field, contains...")},
          {"lbl_fcat", QStringLiteral("Files &types, contains...")},
          {"lbl_fcap", QStringLiteral("Ca&pacity, from... to")},
          {"lbl_fdsp", QStringLiteral("&Available, from...to")},
          {"lbl_dsc", QStringLiteral("Files list, contain&s")},
          {"cmd_oke", QStringLiteral("&OK")},
          {"cmd_can", QStringLiteral("&Cancel")}}},
        {"FR",
         {{"Frm_filter", QStringLiteral("Sélection partielle des données")},
          {"lbl_fnum", QStringLiteral("&Numéro, de... à")},
          {"lbl_fbas", QStringLiteral("&Fichiers...")},
          {"lbl_fcat", QStringLiteral("&Type...")},
          {"lbl_fcap", QStringLiteral("Ca&pacité, de... à")},
          {"lbl_fdsp", QStringLiteral("Disponi&ble, de... à")},
          {"lbl_dsc", QStringLiteral("Liste de fichiers, c&ontient")},
          {"cmd_oke", QStringLiteral("&Valider")},
          {"cmd_can", QStringLiteral("&Annuler")}}},
    };
    // The dialog's own caption is its window title and is handled first, because findChild
    // searches descendants and would not find the dialog itself. Any other kind of widget yields
    // an empty text, which matches none of the expected captions.
    auto shown = [](QWidget& d, const std::string& name) {
        if (name == "Frm_filter") return d.windowTitle();
        QWidget* w = child<QWidget>(d, name.c_str());
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
        return QString();
    };
    Harness h;
    // Starting once from each language makes the captions change in both directions, and also
    // covers setting the language that is already in use.
    for (const char* start : {"US", "FR"}) {
        h.session().set_language(QString::fromLatin1(start));
        for (const Lang& l : langs) {
            h.session().set_language(QString::fromLatin1(l.code));
            for (const auto& [name, text] : l.captions)
                EXPECT_EQ(shown(filterDialog(h), name), text) << start << " then " << l.code << ": " << name;
        }
    }
}

TEST(FilterDialog, ClosesItselfWhenTheSelectionOrOneRecordIsShown) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({1, 2}, 1));
    OpenCatalogue& oc = h.catalogue();
    TFrm_filter& d = filterDialog(h);
    struct Step {
        const char* name;
        std::function<void()> open;
        bool staysOpen;
    };
    // The two full views leave the dialog open, ordered or not, while a selection or a single
    // record closes it. The last step looks up its record id when it runs, not when the table is
    // built.
    const Step steps[] = {
        {"full view", [&] { oc.open_full_view(true); }, true},
        {"unordered full view", [&] { oc.open_full_view(false); }, true},
        {"selection view", [&] { oc.open_selection_view(); }, false},
        {"single-record view", [&] { oc.open_single_view(h.idOf(2)); }, false},
    };
    for (const Step& s : steps) {
        // Shown afresh for each step and hidden after it, so that one step's outcome does not
        // carry over to the next.
        d.show();
        s.open();
        EXPECT_EQ(d.isVisible(), s.staysOpen) << s.name;
        d.hide();
    }
    d.close_filter_dialog(); // not showing: nothing happens
    EXPECT_FALSE(d.isVisible());
}

// --- The filter run
// -----------------------------------------------------------------------------------------

TEST(FilterRun, MarksEveryRecordAndShowsTheSelection) {
    Harness h;
    auto r = [](std::int64_t num, const char* bas, const char* cat, std::optional<std::int64_t> cap,
                std::optional<std::int64_t> dsp, const char* dsc, std::int64_t sel) {
        RecordSpec s = rec(num, QString::fromUtf8(bas), QString::fromUtf8(cat), QString::fromUtf8(dsc), sel);
        s.cap = cap;
        s.dsp = dsp;
        return s;
    };
    // Each rejected record misses exactly one criterion and meets the others, so a check that is
    // skipped lets its own record through. The matches vary in case and position: "xABCy" holds
    // "abc", and "TXT" holds "t". The starting marks are the opposite of the expected ones except
    // for number 8, which is marked already and must not be written.
    const std::vector<RecordSpec> records = {
        r(7, "xABCy", "txt", 1440, 20, "docs\\README.TXT\r\nsetup.exe", 0),
        r(3, "abc", "txt", 1440, 20, "setup.exe", 1),                         // no readme
        r(5, "old abc", "TXT", {}, {}, "[Readme]", 0),                        // empty sizes read 0
        r(9, "abc", "doc", 1440, 20, "readme", 1),                            // types
        r(0, "abc", "txt", 1440, 20, "readme", 1),                            // number 0
        r(4, "abc", "txt", 1440, -1, "readme", 1),                            // negative available
        r(6, "ab c", "txt", 1440, 20, "readme", 1),                           // files
        r(8, "abc", "txt", 270'000'000'000, 98'000'000'000, "readme.txt", 1), // a disk of today
        r(2, "ABC", "text", 0, 999999999, "a\r\nreadme\r\nb", 0),             // on the second line
    };
    const QString path = h.openNew(QStringLiteral("disks.db"), records);
    countWrites(path, "SEL");
    // Leaves the cursor on the last record, so that number 2 shown at the end proves the run moved
    // to the first of the selection.
    h.trigger("mnu_nlst");
    GaugeWatch gauge(*child<ProgressGauge>(filterDialog(h), "gge_process"));

    runFilter(h, {{"txt_fbas", QStringLiteral("abc")},
                  {"txt_fcat", QStringLiteral("t")},
                  {"txt_fdsc", QStringLiteral("readme")}});

    EXPECT_FALSE(filterDialog(h).isVisible());
    gauge.expectRanToTheEnd("filter");
    const std::vector<RecordSpec> after = stored_records(path);
    // In stored order, which is not number order: 7, 5, 8 and 2 are selected. The view lists the
    // same four sorted by number.
    const std::vector<std::optional<std::int64_t>> expected = {1, 0, 1, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(column(after, &RecordSpec::sel), expected);
    // Only the marks changed, and only the records whose mark changed were written, each once.
    std::vector<std::int64_t> changed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        RecordSpec was = records[i];
        // Copying the new mark into the old record leaves the other fields to be compared, so any
        // other change to the record fails.
        was.sel = after[i].sel;
        EXPECT_EQ(after[i], was) << i;
        if (records[i].sel != expected[i]) changed.push_back(*records[i].num);
    }
    // Guards the comparison below against proving nothing. Here eight of the nine marks change, so
    // the list is neither empty nor the same as writing every record.
    EXPECT_FALSE(changed.empty());
    EXPECT_LT(changed.size(), records.size());
    EXPECT_EQ(writtenNumbers(path), changed);

    EXPECT_EQ(h.cursor().kind(), ViewKind::Selection);
    EXPECT_TRUE(h.catalogue().sel_view());
    EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{2, 5, 7, 8}));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("2"));

    // Define again: the boxes hold the last criteria; the starting ones select every record numbered 1 up.
    h.dialogs().expectModal(QStringLiteral("Frm_filter"), [](QDialog& d) {
        EXPECT_EQ(box(d, "txt_fbas")->text(), QStringLiteral("abc"));
        EXPECT_EQ(box(d, "txt_fcat")->text(), QStringLiteral("t"));
        EXPECT_EQ(box(d, "txt_fdsc")->text(), QStringLiteral("readme"));
        for (const char* b : {"txt_fbas", "txt_fcat", "txt_fdsc"})
            box(d, b)->clear();
        // Blanks around a number are accepted. The bound of -5 lets in number 4, whose available
        // value is -1 and which the starting bound of 0 keeps out.
        box(d, "txt_fdsp_vo")->setText(QStringLiteral(" -5 "));
        click(d, "cmd_oke");
    });
    h.trigger("Mnu_define");
    h.expectScriptDone("again");
    // The one 0 left belongs to record number 0, which lies below the starting lower bound of 1.
    EXPECT_EQ(column(stored_records(path), &RecordSpec::sel),
              (std::vector<std::optional<std::int64_t>>{1, 1, 1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(FilterRun, TheStartingCriteriaSelectEveryDiskOfToday) {
    Harness h;
    std::vector<RecordSpec> records;
    // The largest capacity equals the starting upper bound, 9223372036854775807, so this record is
    // selected only if the bound itself is included and nothing narrows the value to fewer bits.
    const std::int64_t caps[] = {1'474'560, 270'000'000'000, 4'000'000'000'000,
                                 std::numeric_limits<std::int64_t>::max()};
    for (std::size_t i = 0; i < std::size(caps); ++i) {
        RecordSpec r = rec(static_cast<std::int64_t>(i + 1), {}, {}, QStringLiteral("photos\\img.jpg"), 0);
        r.cap = caps[i];
        r.dsp = caps[i] / 3;
        records.push_back(r);
    }
    const QString path = h.openNew(QStringLiteral("disks.db"), records);
    // The upper case IMG has to match "photos\img.jpg". The remaining boxes keep their starting
    // texts, which is the point of the test.
    runFilter(h, {{"txt_fdsc", QStringLiteral("IMG")}});
    EXPECT_EQ(column(stored_records(path), &RecordSpec::sel),
              (std::vector<std::optional<std::int64_t>>{1, 1, 1, 1}));
    EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST(FilterRun, SelectingNothingSaysSoAndChangesNothing) {
    for (const char* lng : {"US", "FR"}) {
        Harness h(QByteArray(lng) + "\r\n");
        const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 3}, 1));
        // Unmarks record 2 before the write log is set up, so this update is not logged and the
        // log can be expected to stay empty.
        exec_sql(path, "UPDATE record SET SEL = 0 WHERE NUM = 2");
        countWrites(path, "SEL");
        h.catalogue().open_selection_view();
        // Moves to record 3, so that the check at the end can tell an untouched view from one that
        // was reopened on its first record.
        h.trigger("mnu_nlst");
        h.dialogs().expectModal(QStringLiteral("Frm_filter"), [&](QDialog& d) {
            box(d, "txt_fdsc")->setText(QStringLiteral("anything"));
            click(d, "cmd_oke");
            // The criteria stay in the dialog, to be widened or cancelled.
            EXPECT_TRUE(d.isVisible()) << lng;
            EXPECT_EQ(box(d, "txt_fdsc")->text(), QStringLiteral("anything")) << lng;
            // The run that matched nothing left the dialog open, so the handler must close it
            // itself to end the modal call.
            click(d, "cmd_can");
        });
        // Queued after the dialog because the message appears during the click on OK, while the
        // dialog's handler is still running.
        h.dialogs().expectMessage(h.session().msg(Msg::no_match), Icon::Information, Buttons::Ok);
        h.trigger("Mnu_define");
        h.expectScriptDone(lng);
        EXPECT_FALSE(h.session().msg(Msg::no_match).isEmpty());
        EXPECT_TRUE(writtenNumbers(path).empty()) << lng;
        EXPECT_EQ(column(stored_records(path), &RecordSpec::sel),
                  (std::vector<std::optional<std::int64_t>>{1, 0, 1}))
            << lng;
        // The selection shown before is shown still, on the record it stood on.
        EXPECT_EQ(h.cursor().kind(), ViewKind::Selection) << lng;
        EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{1, 3})) << lng;
        EXPECT_EQ(h.shownNumber(), QStringLiteral("3")) << lng;
    }
    // The two texts must differ, or the loop above could not tell which language the message came
    // in.
    EXPECT_NE(message(Msg::no_match, Language::English), message(Msg::no_match, Language::French));
}

TEST(FilterRun, ANumberBoxHoldingNoIntegerStopsTheRunBeforeItStarts) {
    struct Case {
        const char* box;
        QString typed;
        QString shown; // what the error box says of it
    };
    // An empty box is an error here, unlike in the round query. The twenty nines exceed the 64-bit
    // maximum, which has 19 digits, and "- 3" fails for the blank after its sign although " -5 "
    // is accepted elsewhere. The box is named by its label's caption without the access key mark.
    const Case cases[] = {
        {"txt_fnum_vo", QStringLiteral("abc"),
         QStringLiteral("Not a valid integer value: 'abc' (Number, from... to)")},
        {"txt_fnum_bi", QStringLiteral("12x"), QStringLiteral("'12x' (Number, from... to)")},
        {"txt_fcap_vo", QString(), QStringLiteral("'' (Capacity, from... to)")},
        {"txt_fcap_bi", QStringLiteral("1.5"), QStringLiteral("'1.5' (Capacity, from... to)")},
        {"txt_fdsp_vo", QStringLiteral("99999999999999999999"), QStringLiteral("'99999999999999999999'")},
        {"txt_fdsp_bi", QStringLiteral("- 3"), QStringLiteral("'- 3' (Available, from...to)")},
    };
    for (const Case& c : cases) {
        Harness h;
        const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 3}, 1));
        countWrites(path, "SEL");
        h.dialogs().expectModal(QStringLiteral("Frm_filter"), [&c](QDialog& d) {
            box(d, "txt_fdsc")->setText(QStringLiteral("nothing"));
            box(d, c.box)->setText(c.typed);
            click(d, "cmd_oke");
            EXPECT_TRUE(d.isVisible()) << c.box;
            EXPECT_EQ(box(d, c.box)->text(), c.typed) << c.box;
            EXPECT_EQ(box(d, "txt_fdsc")->text(), QStringLiteral("nothing")) << c.box;
            // The focus goes to the box at fault, so the user can correct it at once; the texts of
            // the other boxes are kept.
            EXPECT_EQ(d.focusWidget(), box(d, c.box)) << c.box;
            click(d, "cmd_can");
        });
        h.dialogs().expectError(c.shown);
        h.trigger("Mnu_define");
        h.expectScriptDone(c.box);
        EXPECT_TRUE(writtenNumbers(path).empty()) << c.box;
        EXPECT_EQ(column(stored_records(path), &RecordSpec::sel),
                  (std::vector<std::optional<std::int64_t>>{1, 1, 1}));
        EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered) << c.box;
    }
}

TEST(FilterRun, ARunThatFailsChangesNothingAndLeavesTheDialogOpen) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), tenRecords());
    const std::vector<RecordSpec> before = stored_records(path);
    h.trigger("mnu_nlst");
    ProgressGauge& gauge = *child<ProgressGauge>(filterDialog(h), "gge_process");
    h.dialogs().expectModal(QStringLiteral("Frm_filter"), [&](QDialog& d) {
        // An upper bound of 5 gives records 4 and 5 a new mark, so the run has something to write.
        // As only changed marks are written, criteria that changed none would not run into the
        // size cap.
        box(d, "txt_fnum_bi")->setText(QStringLiteral("5"));
        {
            // The inner scope ends the cap right after the click, so the checks, the cancelling
            // and the later reading of the file run without it.
            FileSizeCap full(2048); // no room for the journal: the disk is full
            ASSERT_TRUE(full.ok());
            click(d, "cmd_oke");
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(gauge.isHidden());
        click(d, "cmd_can");
    });
    // The error is expected to name the catalogue file.
    h.dialogs().expectError(path);
    h.trigger("Mnu_define");
    h.expectScriptDone();
    EXPECT_EQ(stored_records(path), before);
    EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered);
    // Still the last record, where the cursor was put before the run: a failed run leaves the view
    // and its position alone.
    EXPECT_EQ(h.shownNumber(), QStringLiteral("10"));
}

// --- Count ----------------------------------------------------------------------------------------------

TEST(Count, TotalsTheViewThenTheCatalogueAndStandsOnTheFirstRecord) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), tenRecords());
    h.catalogue().open_selection_view();
    h.trigger("mnu_nlst");
    GaugeWatch gauge(h.main().gauge());
    // Line feed first, then carriage return; the message is compared with the breaks in this
    // order.
    const QString lb = QStringLiteral("\n\r");
    // The view's figure stands before the slash and the catalogue's after it. Item counts are
    // right-aligned in 6 columns and sizes in 12, so the blanks in the expected text matter.
    h.dialogs().expectMessage("Items     3 /     10" + lb + "Capacity         300 /         1000" + lb +
                                  "Available          60 /          550",
                              Icon::Information, Buttons::Ok);
    h.trigger("mnu_count");
    h.expectScriptDone("selection");
    gauge.expectRanToTheEnd("count");
    // The gauge has to pass through 50 and 99 on its way, not jump from the start to 100.
    EXPECT_TRUE(gauge.showed(50));
    EXPECT_TRUE(gauge.showed(99));
    EXPECT_EQ(h.cursor().kind(), ViewKind::Selection);
    // Record positions count from 0, so this is the first record, though the cursor stood on the
    // last one before the count.
    EXPECT_EQ(h.cursor().recNo(), 0);
    EXPECT_FALSE(h.cursor().eof());
    EXPECT_EQ(h.shownNumber(), QStringLiteral("1"));

    // The full view; the catalogue's figures are read from the file, where another program added a record
    // since the view was opened.
    h.trigger("mnu_all");
    h.trigger("mnu_nlst");
    // The new record makes the two sides differ: the open view still has 10 items while the file
    // has 11. Its capacity brings the total to 1000 + 3000000000 = 3000001000, beyond 32 bits, and
    // its null available value adds nothing to 550.
    exec_sql(path, "INSERT INTO record (NUM, CAP, DSP) VALUES (11, 3000000000, NULL)");
    h.dialogs().expectMessage("Items    10 /     11" + lb + "Capacity        1000 /   3000001000" + lb +
                                  "Available         550 /          550",
                              Icon::Information, Buttons::Ok);
    h.trigger("mnu_count");
    h.expectScriptDone("full");
    EXPECT_EQ(h.cursor().kind(), ViewKind::FullOrdered);
    EXPECT_EQ(h.shownNumber(), QStringLiteral("1"));
    EXPECT_FALSE(h.cursor().eof());
}

TEST(Count, AnEmptyViewAndAnEmptyCatalogueCountZeroInFrench) {
    Harness h("FR\r\n");
    // Neither record is marked, so the selection is empty while the catalogue still counts 2
    // items. The sums over no records must read 0.
    h.openNew(QStringLiteral("disks.db"), numbered({1, 2}, 0));
    h.catalogue().open_selection_view();
    const QString lb = QStringLiteral("\n\r");
    h.dialogs().expectMessage(QStringLiteral("Nombre     0 /      2") + lb +
                                  QStringLiteral("Capacité           0 /            0") + lb +
                                  QStringLiteral("Disponible           0 /            0"),
                              Icon::Information, Buttons::Ok);
    h.trigger("mnu_count");
    h.expectScriptDone("empty selection");
    // With no record to stand on, the view stays empty and is not exchanged for the full one.
    EXPECT_TRUE(h.cursor().isEmpty());
    EXPECT_EQ(h.cursor().kind(), ViewKind::Selection);
}

// --- Round ----------------------------------------------------------------------------------------------

class RoundTest : public ::testing::Test {
protected:
    // Records numbered 1 to 7 with these available values; the catalogue's threshold is 50.
    void SetUp() override {
        path = files.file(QStringLiteral("disks.db"));
        std::vector<RecordSpec> records;
        // Chosen around the threshold of 50, which is itself kept: 49, null and -3 become 0, while
        // 50, 51 and 3000000000 stay. The 0 is below the threshold but already has its final
        // value.
        const std::optional<std::int64_t> dsp[] = {49, 50, std::nullopt, 0, 51, -3, 3'000'000'000};
        for (std::size_t i = 0; i < std::size(dsp); ++i) {
            // The remainder marks every second record, numbers 2, 4 and 6.
            RecordSpec r = rec(static_cast<std::int64_t>(i + 1), {}, {}, {}, i % 2);
            r.cap = 1440;
            r.dsp = dsp[i];
            records.push_back(r);
        }
        make_catalogue(path, records);
        countWrites(path, "DSP");
        // The settings text names the catalogue and ends in the threshold, 50, which the program
        // reads back as cfg_round and offers in the query.
        h = std::make_unique<Harness>("US\r\n" + path.toUtf8() + " 1024 50\r\n");
        h->dialogs().expectOpen(path);
        h->trigger("mnu_open");
        h->expectScriptDone("open");
        // Read after the program has opened the file, so later comparisons cover the rounding
        // alone.
        before = stored_records(path);
    }
    // Members are destroyed in reverse order, so the harness goes before the directory that holds
    // its open catalogue. Keep files declared ahead of h.
    TempDir files;
    QString path;
    std::unique_ptr<Harness> h;
    std::vector<RecordSpec> before;
};

TEST_F(RoundTest, SetsSmallValuesToZeroOnEveryRecordAndEndsInTheFullView) {
    // The run starts from a selection on purpose: records 1 and 3 lie outside it and must be
    // rounded all the same.
    h->catalogue().open_selection_view(); // records 2, 4 and 6
    h->trigger("mnu_nlst");
    GaugeWatch gauge(h->main().gauge());
    h->dialogs().expectQuery(kRoundCaption, kRoundPrompt, QStringLiteral("50"));
    h->trigger("mnu_round");
    // The query has to propose the threshold from the settings before the user types anything.
    EXPECT_EQ(h->dialogs().initialTexts(), QStringList{QStringLiteral("50")});
    h->expectScriptDone("round");
    gauge.expectRanToTheEnd("round");

    const std::vector<RecordSpec> after = stored_records(path);
    EXPECT_EQ(column(after, &RecordSpec::dsp),
              (std::vector<std::optional<std::int64_t>>{0, 50, 0, 0, 51, 0, 3'000'000'000}));
    // Only values that changed were written (a 0 below the threshold stays as it is); nothing else changed.
    std::vector<std::int64_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (before[i].dsp != after[i].dsp) changed.push_back(*before[i].num);
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_EQ(writtenNumbers(path), changed);
    for (std::size_t i = 0; i < after.size(); ++i) {
        RecordSpec was = before[i];
        was.dsp = after[i].dsp;
        EXPECT_EQ(after[i], was) << i;
    }
    EXPECT_EQ(h->cursor().kind(), ViewKind::FullOrdered);
    EXPECT_FALSE(h->catalogue().sel_view());
    EXPECT_EQ(h->shownNumber(), QStringLiteral("1"));
    // The threshold was for this run: the setting stays.
    EXPECT_EQ(h->settings().current().cfg_round, 50);
}

TEST_F(RoundTest, AnotherThresholdIsUsedForThisRunOnly) {
    // One above the largest available value, so all seven records fall below it, including
    // 3000000000. The number exceeds 32 bits and has blanks around it, which are accepted.
    h->dialogs().expectQuery(kRoundCaption, kRoundPrompt, QStringLiteral(" 3000000001 "));
    h->trigger("mnu_round");
    h->expectScriptDone("round");
    EXPECT_EQ(column(stored_records(path), &RecordSpec::dsp),
              (std::vector<std::optional<std::int64_t>>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(h->settings().current().cfg_round, 50);
}

TEST_F(RoundTest, ARunThatFailsChangesNothing) {
    // A successful run ends in the full view, so still being in the selection afterwards shows
    // that the failed one did not switch.
    h->catalogue().open_selection_view();
    h->dialogs().expectQuery(kRoundCaption, kRoundPrompt, QStringLiteral("50"));
    h->dialogs().expectError(path);
    {
        // The cap covers the trigger alone; the block ends before the records are read back.
        FileSizeCap full(2048);
        ASSERT_TRUE(full.ok());
        h->trigger("mnu_round");
    }
    h->expectScriptDone();
    EXPECT_EQ(stored_records(path), before);
    EXPECT_EQ(h->cursor().kind(), ViewKind::Selection);
    EXPECT_TRUE(h->main().gauge().isHidden());
}

TEST_F(RoundTest, CancelEmptyZeroAndTextChangeNothing) {
    h->catalogue().open_selection_view();
    struct Case {
        const char* name;
        std::optional<QString> typed; // nullopt: Cancel
        const char* error;
    };
    // An empty answer and 0 end the command quietly, but blanks alone are an error. Running with a
    // threshold of 0 would have changed record 6, which holds -3, so the unchanged records show
    // that 0 means no run.
    const Case cases[] = {
        {"Cancel", std::nullopt, nullptr},
        {"empty", QString(), nullptr},
        {"0", QStringLiteral("0"), nullptr},
        {"x", QStringLiteral("x"), "Not a valid integer value: 'x'"},
        {"blanks", QStringLiteral("  "), "Not a valid integer value: '  '"},
    };
    for (const Case& c : cases) {
        h->dialogs().expectQuery(kRoundCaption, kRoundPrompt, c.typed);
        // The error box follows the query, so it is queued after it, and just for the answers that
        // are not numbers.
        if (c.error) h->dialogs().expectError(QString::fromLatin1(c.error));
        h->trigger("mnu_round");
        h->expectScriptDone(c.name);
        EXPECT_EQ(stored_records(path), before) << c.name;
        EXPECT_TRUE(writtenNumbers(path).empty()) << c.name;
        EXPECT_EQ(h->cursor().kind(), ViewKind::Selection) << c.name;
        EXPECT_TRUE(h->main().gauge().isHidden()) << c.name;
    }
}

} // namespace
} // namespace ktb::test

// What another program stores in the open catalogue shows in the window by itself, on the record shown, with
// one repaint; never in the middle of an edit or of a command, where the rules of Post hold as ever.
#include "core/base/native_path.h"
#include "core/catalogue/sqlite.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace ktb::test {
namespace {

using Nums = std::vector<std::int64_t>;

bool next_enabled(Harness& h) {
    return h.main().navigator().button(NavButton::Next)->isEnabled();
}

TEST(ChangesElsewhere, ShowByThemselvesOnTheSameRecordWithOneRepaint) {
    // Counted for as long as the window lives: its cursor announces its closing too.
    int announced = 0;
    Harness h;
    const QString path =
        h.openNew(QStringLiteral("disks.db"), {rec(1, QStringLiteral("one")), rec(2, QStringLiteral("two")),
                                               rec(3, QStringLiteral("three"))});
    h.trigger("mnu_nnxt");
    ASSERT_EQ(h.shownNumber(), QStringLiteral("2"));
    QObject::connect(&h.cursor(), &DataSet::changed, [&announced] { ++announced; });

    // Another program adds a record, changes the one shown, its contents too, and deletes one.
    exec_sql(path, "BEGIN;"
                   "INSERT INTO record (NUM, BAS, SEL) VALUES (4, 'four', 0);"
                   "UPDATE record SET BAS = 'two, theirs' WHERE NUM = 2;"
                   "INSERT INTO contents (id, DSC) SELECT id, 'a.txt' FROM record WHERE NUM = 2;"
                   "DELETE FROM record WHERE NUM = 3;"
                   "COMMIT;");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return h.shownText("DBE_bas") == QLatin1String("two, theirs"); }, 20000));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("2"));
    EXPECT_EQ(h.shownText("DBM_dsc"), QStringLiteral("a.txt"));
    EXPECT_EQ(h.viewNumbers(), (Nums{1, 2, 4}));
    EXPECT_EQ(announced, 1);
    h.trigger("mnu_nlst");
    EXPECT_EQ(h.shownNumber(), QStringLiteral("4"));
}

TEST(ChangesElsewhere, TheViewStandsOnTheRecordShownOrWhereItsNumberWouldStand) {
    struct Case {
        const char* name;
        const char* selected; // the selection view is shown, of the records this marks
        std::function<void(Harness&)> move;
        const char* sql;    // what the other program does
        Nums view;          // then the view holds
        std::int64_t shown; // and shows
        bool next;          // Next can be pressed
    };
    const auto go_to = [](std::int64_t n) {
        return [n](Harness& h) {
            while (h.shownNumber() != QString::number(n) && next_enabled(h))
                h.trigger("mnu_nnxt");
        };
    };
    const auto last = [](Harness& h) { h.trigger("mnu_nlst"); };
    const Case cases[] = {
        {"the record shown deleted", nullptr, go_to(2), "DELETE FROM record WHERE NUM = 2", {1, 3}, 3, false},
        {"the last record, shown, deleted",
         nullptr,
         go_to(3),
         "DELETE FROM record WHERE NUM = 3",
         {1, 2},
         2,
         false},
        {"a record added after the last, shown",
         nullptr,
         last,
         "INSERT INTO record (NUM) VALUES (9)",
         {1, 2, 3, 9},
         3,
         true},
        {"at the end, another record changed",
         nullptr,
         last,
         "UPDATE record SET BAS = 'x' WHERE NUM = 1",
         {1, 2, 3},
         3,
         false},
        {"a record taken into the selection, another left out",
         "UPDATE record SET SEL = NUM <> 2",
         go_to(3),
         "UPDATE record SET SEL = 1 - SEL WHERE NUM < 3",
         {2, 3},
         3,
         false},
        {"records added to an empty selection",
         "UPDATE record SET SEL = 0",
         {},
         "UPDATE record SET SEL = 1 WHERE NUM > 1",
         {2, 3},
         2,
         true},
    };
    for (const Case& c : cases) {
        Harness h;
        const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 3}, 1));
        if (c.selected) {
            exec_sql(path, c.selected);
            h.catalogue().open_selection_view();
        }
        if (c.move) c.move(h);
        exec_sql(path, c.sql);
        EXPECT_TRUE(h.catalogue().catch_up()) << c.name;
        EXPECT_EQ(h.viewNumbers(), c.view) << c.name;
        EXPECT_EQ(h.shownNumber(), QString::number(c.shown)) << c.name;
        EXPECT_EQ(next_enabled(h), c.next) << c.name;
        EXPECT_EQ(h.catalogue().sel_view(), c.selected != nullptr) << c.name;
        // Seen once: nothing more to catch up.
        EXPECT_FALSE(h.catalogue().catch_up()) << c.name;
    }
}

TEST(ChangesElsewhere, AddOffersTheNumbersMissingNow) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 5}));
    const QString ask = QStringLiteral("Do you wish to seek for missing numbers?");
    auto pick = [&](const QStringList& offered) {
        h.dialogs().expectMessage(ask, Icon::Confirmation, Buttons::OkCancel, true);
        h.dialogs().expectModal(QStringLiteral("frm_seekn"), [offered](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QStringLiteral("lst_seekn"));
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            EXPECT_EQ(shown, offered);
            list->setCurrentRow(0);
            click(d, "cmd_oke");
        });
        h.trigger("mnu_add");
        h.expectScriptDone(offered.join(u' ').toUtf8().constData());
        h.main().navigator().press(NavButton::Post);
    };
    pick({QStringLiteral("3"), QStringLiteral("4")});
    // Another program adds 4 and deletes 1: the list kept since would offer 4.
    exec_sql(path, "INSERT INTO record (NUM) VALUES (4); DELETE FROM record WHERE NUM = 1");
    ASSERT_TRUE(h.catalogue().catch_up());
    pick({QStringLiteral("1")});
    EXPECT_EQ(stored_numbers(path), (Nums{2, 5, 3, 4, 1}));
}

TEST(ChangesElsewhere, NothingMovesDuringAnEditAndPostStillRefusesARecordChangedMeanwhile) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2, 3}));
    h.trigger("mnu_nnxt");
    h.trigger("mnu_mod");
    auto* bas = h.main().findChild<QLineEdit*>(QStringLiteral("DBE_bas"));
    bas->setText(QStringLiteral("mine"));
    bas->setModified(true);

    exec_sql(path, "UPDATE record SET CAT = 'theirs' WHERE NUM = 2; INSERT INTO record (NUM) VALUES (7)");
    EXPECT_FALSE(h.catalogue().catch_up());
    EXPECT_TRUE(h.cursor().editing());
    EXPECT_EQ(h.cursor().kind(), ViewKind::Single);
    EXPECT_EQ(h.shownText("DBE_bas"), QStringLiteral("mine"));
    EXPECT_EQ(h.shownText("DBE_cat"), QString());

    h.dialogs().expectError(QStringLiteral("another program changed this record"));
    h.main().navigator().press(NavButton::Post);
    h.expectScriptDone("post");
    EXPECT_TRUE(h.cursor().editing());
    EXPECT_EQ(h.shownText("DBE_bas"), QStringLiteral("mine"));

    // The edit ends: the view is read as it is stored now, on the record edited.
    h.main().navigator().press(NavButton::Cancel);
    EXPECT_FALSE(h.cursor().editing());
    EXPECT_EQ(h.viewNumbers(), (Nums{1, 2, 3, 7}));
    EXPECT_EQ(h.shownNumber(), QStringLiteral("2"));
    EXPECT_EQ(h.shownText("DBE_cat"), QStringLiteral("theirs"));
    EXPECT_EQ(h.shownText("DBE_bas"), QString());
    EXPECT_FALSE(h.catalogue().catch_up());
}

TEST(ChangesElsewhere, WaitWhileACommandShowsABoxOrTheFileIsLocked) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), numbered({1, 2}));
    // The person reads Delete's question while another program adds a record: the view keeps still.
    h.dialogs().expectMessage(QStringLiteral("Are you sure you want to remove this record: 1"),
                              Icon::Confirmation, Buttons::OkCancel, false, [&] {
                                  exec_sql(path, "INSERT INTO record (NUM) VALUES (3)");
                                  EXPECT_FALSE(h.catalogue().catch_up());
                                  EXPECT_EQ(h.viewNumbers(), (Nums{1, 2}));
                              });
    h.trigger("mnu_del");
    h.expectScriptDone("delete");
    EXPECT_TRUE(h.catalogue().catch_up());
    EXPECT_EQ(h.viewNumbers(), (Nums{1, 2, 3}));

    // Another program holds the file: the watch does not wait for it, and catches up once it is let go.
    {
        sql::Database other(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
        other.exec("BEGIN EXCLUSIVE; INSERT INTO record (NUM) VALUES (4)");
        bool caught = true;
        EXPECT_NO_THROW(caught = h.catalogue().catch_up());
        EXPECT_FALSE(caught);
        other.exec("COMMIT");
    }
    EXPECT_TRUE(h.catalogue().catch_up());
    EXPECT_EQ(h.viewNumbers(), (Nums{1, 2, 3, 4}));
}

} // namespace
} // namespace ktb::test

/*
 * Drives a Query as an editing form would: open a view of a catalogue, move the cursor, edit, then
 * post or cancel. What was stored is mostly checked by reading the file through separate helpers,
 * so a value held only in the Query's memory does not pass. Every test first calls make(), which
 * writes the file and opens the catalogue that the queries and idOf() use. The later tests bring
 * in a second connection to the same file, to check what a Post does when the record has changed,
 * is gone, or the file is locked.
 */
#include "core/catalogue/engine_error.h"
#include "core/catalogue/query.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

class QueryTest : public ::testing::Test {
protected:
    // Always the same name, but each test has its own fixture and so its own folder.
    QString path() const { return dir.file(QStringLiteral("disks.db")); }
    void make(const std::vector<RecordSpec>& records) {
        make_catalogue(path(), records);
        cat = Catalogue::open(path());
    }
    // Reads by row index over the whole result, in the view's order. A record without a number
    // comes out as -1.
    std::vector<std::int64_t> nums(Query& q) {
        std::vector<std::int64_t> out;
        for (int i = 0; i < q.recordCount(); ++i)
            out.push_back(q.row(i).num.value_or(-1));
        return out;
    }
    // The id of the first record numbered `num`.
    std::int64_t idOf(std::int64_t num) {
        // Needs make() to have run, since `cat` is null until then. When a number occurs twice,
        // the first row in the unordered view wins.
        for (const Row& r : cat->rows(ViewKind::FullUnordered))
            if (r.num == num) return r.id;
        return -1;
    }
    // Declared before the catalogue and so destroyed after it: the file is closed before its
    // folder goes.
    TempDir dir;
    std::unique_ptr<Catalogue> cat;
};

TEST_F(QueryTest, CursorMovesAndEndFlag) {
    make(numbered({3, 1, 2}));
    Query q;
    q.open(*cat, ViewKind::FullOrdered);
    struct Step {
        const char* move;
        std::int64_t num;
        bool eof;
    };
    // The end flag tells more than the position. Reaching record 3 with next leaves it false, and
    // only one more next, which stays on 3, sets it; last() lands on the same record with the flag
    // already set. From there prior goes to 2 and clears it, while prior on the first record stays
    // put.
    const Step steps[] = {
        {"open", 1, false},  {"next", 2, false},  {"next", 3, false},   {"next", 3, true},
        {"next", 3, true},   {"prior", 2, false}, {"last", 3, true},    {"first", 1, false},
        {"prior", 1, false}, {"last", 3, true},   {"reopen", 1, false},
    };
    for (const Step& s : steps) {
        const std::string m = s.move;
        if (m == "next") q.next();
        if (m == "prior") q.prior();
        if (m == "last") q.last();
        if (m == "first") q.first();
        if (m == "reopen") q.reopen();
        EXPECT_EQ(q.integer(NUM), s.num) << m;
        EXPECT_EQ(q.eof(), s.eof) << m;
    }
}

// With no row to stand on, reading a field gives an empty text or 0 instead of failing, and
// first() does not clear the end flag.
TEST_F(QueryTest, EmptyResultIsAtItsEndAtOnce) {
    make(numbered({1, 2}, 0));
    Query q;
    q.open(*cat, ViewKind::Selection);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.text(NUM), QString());
    EXPECT_EQ(q.integer(CAP), 0);
}

TEST_F(QueryTest, ViewsSelectAndOrderRows) {
    // Number 2 occurs twice, and only its first record is selected, so Selection gives {2, 9}
    // where the full views show both.
    std::vector<RecordSpec> recs = numbered({5, 2, 9, 2});
    recs[1].sel = 1;
    recs[2].sel = 1;
    make(recs);
    struct Case {
        ViewKind kind;
        std::int64_t key;
        std::vector<std::int64_t> expected;
        bool live;
    };
    // Unordered rows come in the order they were made, 5, 2, 9, 2. A Single view whose key matches
    // no record is empty, yet still live.
    const Case cases[] = {
        {ViewKind::FullOrdered, 0, {2, 2, 5, 9}, false},
        {ViewKind::FullUnordered, 0, {5, 2, 9, 2}, true},
        {ViewKind::Selection, 0, {2, 9}, false},
        {ViewKind::Single, idOf(9), {9}, true},
        {ViewKind::Single, 0, {}, true},
    };
    for (const Case& c : cases) {
        Query q;
        q.open(*cat, c.kind, c.key);
        EXPECT_EQ(nums(q), c.expected) << static_cast<int>(c.kind);
        // The live views are those the other tests edit; the ordered and selected ones are for
        // browsing.
        EXPECT_EQ(q.live(), c.live);
    }
}

TEST_F(QueryTest, EditingReachesTheFileAtOnce) {
    RecordSpec r;
    r.num = 7;
    r.bas = "old";
    r.dsc = "a.txt\r\nb.txt";
    make({r, numbered({8})[0]});
    {
        Query q;
        q.open(*cat, ViewKind::Single, idOf(7));
        q.edit();
        q.setText(BAS, QStringLiteral("Photos été"));
        q.setText(CAP, QStringLiteral("1440"));
        q.setText(DSC, QStringLiteral("[photos]\r\nphotos\\x.jpg"));
        q.post();
        // A Post that succeeds ends the editing, so further changes need another edit().
        EXPECT_EQ(q.state(), Query::State::Browse);
        EXPECT_EQ(q.text(BAS), QStringLiteral("Photos été"));
    }
    EXPECT_EQ(stored_records(path())[0],
              (RecordSpec{7, "Photos été", {}, 1440, {}, "[photos]\r\nphotos\\x.jpg", {}}));

    // Cancel drops the changes; insert and post add a row; delete removes it with its contents.
    Query q;
    q.open(*cat, ViewKind::FullUnordered);
    q.edit();
    q.setText(BAS, QStringLiteral("never stored"));
    q.cancel();
    EXPECT_EQ(q.text(BAS), QStringLiteral("Photos été"));
    q.last();
    q.insert();
    q.setInteger(NUM, 9);
    q.setText(DSC, QStringLiteral("z.txt"));
    q.post();
    // Read from the file: the inserted record comes last.
    EXPECT_EQ(stored_numbers(path()), (std::vector<std::int64_t>{7, 8, 9}));
    // Two rows for three records: 7 and 9 have contents, and 8 was made without any. Removing 7
    // below must therefore leave one, not two.
    EXPECT_EQ(count_rows(path(), "contents"), 2);
    q.first();
    q.remove();
    EXPECT_EQ(stored_numbers(path()), (std::vector<std::int64_t>{8, 9}));
    EXPECT_EQ(count_rows(path(), "contents"), 1);
}

TEST_F(QueryTest, MovingWhileEditingStoresTheRowFirst) {
    make(numbered({1, 2}));
    Query q;
    q.open(*cat, ViewKind::FullUnordered);
    q.edit();
    q.setText(CAT, QStringLiteral("jpg"));
    // No post() is called: leaving the row is what stores the change.
    q.next();
    EXPECT_EQ(stored_records(path())[0].cat, QStringLiteral("jpg"));
}

TEST_F(QueryTest, PostRefusesValuesThatDoNotFitAndStaysInEditing) {
    make(numbered({1}));
    struct Case {
        int field;
        QString value;
        const char* words;
    };
    // Each value fails for one reason: one character beyond the limit of 30 or 10, a letter after
    // digits, 2 to the power 32, which is one more than 32 bits hold, and a word in a number
    // field.
    const Case cases[] = {
        {BAS, QString(31, 'x'), "BAS, 31 > 30"},
        {CAT, QString(11, 'y'), "CAT, 11 > 10"},
        {CAP, QStringLiteral("12a"), "'12a' (CAP)"},
        {NUM, QStringLiteral("4294967296"), "'4294967296' (NUM)"},
        {SEL, QStringLiteral("one"), "'one' (SEL)"},
    };
    Query q;
    q.open(*cat, ViewKind::Single, idOf(1));
    for (const Case& c : cases) {
        q.edit();
        q.setText(c.field, c.value);
        try {
            q.post();
            ADD_FAILURE() << c.value.toStdString() << " was stored";
        } catch (const LocalizedError& e) {
            // The message has to name the field along with the length or value that was refused,
            // so that a person can find it.
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
        EXPECT_EQ(q.state(), Query::State::Edit);
        // The refused value is still in the row, and would be refused again along with the next
        // case if it were not dropped.
        q.cancel();
    }
    // Thirty characters, accented ones counted once, are accepted.
    q.edit();
    // This letter takes two bytes in UTF-8, so the text is 60 bytes long: a limit counted in bytes
    // would refuse it.
    q.setText(BAS, QString(30, QChar(0xE9)));
    q.post();
    EXPECT_EQ(q.text(BAS).size(), 30);
    // A capacity beyond 32 bits is kept whole, and a padded one is read as a number.
    q.edit();
    // NUM refused 4294967296 above, while CAP takes a larger number: the two fields have different
    // ranges.
    q.setText(CAP, QStringLiteral("8000000000"));
    q.setText(DSP, QStringLiteral("         -0"));
    q.post();
    EXPECT_EQ(q.integer(CAP), 8000000000LL);
    EXPECT_EQ(stored_records(path())[0].dsp, 0);
}

// The refusal is a std::logic_error, not a LocalizedError as for a bad value: calling these on
// such a view is a mistake in the program, not in what a person typed.
TEST_F(QueryTest, BrowsingViewsAreReadOnly) {
    make(numbered({1}));
    Query q;
    q.open(*cat, ViewKind::FullOrdered);
    EXPECT_THROW(q.edit(), std::logic_error);
    EXPECT_THROW(q.insert(), std::logic_error);
    EXPECT_THROW(q.remove(), std::logic_error);
}

TEST_F(QueryTest, APostWritesOnlyWhatChangedAndLeavesTheRestByteForByte) {
    make(numbered({1, 2}));
    // Values another tool stored: too long for the fields, not UTF-8, a no-break space, lone line ends.
    exec_sql(path(),
             "UPDATE record SET BAS = 'forty characters of text, longer than 30', CAT = "
             "'eleven char', CAP = 'x12' WHERE NUM = 1;"
             "UPDATE record SET BAS = CAST(X'41FF42' AS TEXT), CAT = 'a' || char(160) || 'b' WHERE NUM = 2;"
             "INSERT INTO contents (id, DSC) SELECT id, 'one' || char(13) || 'two' || char(10) || "
             "'three' || char(8232) || 'four' FROM record;");
    // Every field but the one changed, exactly as stored.
    const char* columns = "SELECT quote(NUM) || quote(BAS) || quote(CAT) || quote(CAP) || quote(SEL) || "
                          "quote(c.DSC) FROM record r LEFT JOIN contents c ON c.id = r.id ";
    // quote() writes each value as an SQL literal, which keeps a number apart from a text with the
    // same digits. DSP is left out, being the one field that is meant to change.
    const QByteArray before1 = stored_bytes(path(), (std::string(columns) + "WHERE NUM = 1").c_str());
    const QByteArray before2 = stored_bytes(path(), (std::string(columns) + "WHERE NUM = 2").c_str());
    Query q;
    // Record 1 has texts over the limits and a capacity that is no number; record 2 has bytes that
    // are not UTF-8. A Post that checked or rewrote untouched fields would fail on the first or
    // alter the second.
    for (std::int64_t num : {1, 2}) {
        q.open(*cat, ViewKind::Single, idOf(num));
        q.edit();
        // The values as shown are handed back, as controls do: nothing changed, nothing is written.
        for (int f = 0; f < kFieldCount; ++f)
            if (f != DSP) q.setText(f, q.text(f));
        // The only real change, so the only column the Post may write.
        q.setText(DSP, QStringLiteral("5"));
        q.post();
    }
    const QByteArray after1 = stored_bytes(path(), (std::string(columns) + "WHERE NUM = 1").c_str());
    const QByteArray after2 = stored_bytes(path(), (std::string(columns) + "WHERE NUM = 2").c_str());
    EXPECT_EQ(after1, before1);
    EXPECT_EQ(after2, before2);
    EXPECT_EQ(stored_bytes(path(), "SELECT group_concat(DSP) FROM record"), "5,5");
    // The shown text of a number field holding text is that text.
    q.open(*cat, ViewKind::Single, idOf(1));
    EXPECT_EQ(q.text(CAP), QStringLiteral("x12"));
    // The same field gives its text and no number, so a caller can tell a bad value from a stored
    // 0.
    EXPECT_EQ(q.number(CAP), std::nullopt);
}

TEST_F(QueryTest, TwoCopiesNeverLoseEachOthersChanges) {
    make({rec(1, "disk one", "doc", "a.txt")});
    std::unique_ptr<Catalogue> other = Catalogue::open(path()); // a second copy of the program
    Query mine, theirs;
    // Both queries read the record before either writes, so each starts from the same stored
    // values.
    mine.open(*cat, ViewKind::Single, idOf(1));
    theirs.open(*other, ViewKind::Single, idOf(1));
    mine.edit();
    theirs.edit();
    theirs.setText(CAT, QStringLiteral("jpg"));
    theirs.post();

    // The later Post is refused with a clear message and stays in editing.
    mine.setText(BAS, QStringLiteral("mine"));
    try {
        mine.post();
        ADD_FAILURE() << "the other copy's change was overwritten";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::record_changed);
        EXPECT_NE(e.text(Language::English).indexOf(QStringLiteral("another program changed this record")),
                  -1);
    }
    EXPECT_TRUE(mine.editing());
    // The refused Post left nothing behind: the other copy's category is there and the name is the
    // old one.
    EXPECT_EQ(stored_records(path())[0].cat, QStringLiteral("jpg"));
    EXPECT_EQ(stored_records(path())[0].bas, QStringLiteral("disk one"));
    // Cancel shows the record as stored now; editing it again then stores the person's change.
    mine.cancel();
    EXPECT_EQ(mine.text(CAT), QStringLiteral("jpg"));
    mine.edit();
    mine.setText(BAS, QStringLiteral("mine"));
    mine.post();
    // Both changes are now in the record, the category from one copy and the name from the other.
    EXPECT_EQ(stored_records(path())[0], (RecordSpec{1, "mine", "jpg", {}, {}, "a.txt", 0}));

    // A record the other copy deleted meanwhile is reported, and no contents are left without it.
    mine.edit();
    // This copy last saw the record before the Post above, so it reads it again before deleting
    // it.
    theirs.reopen();
    theirs.remove();
    mine.setText(DSC, QStringLiteral("b.txt"));
    try {
        mine.post();
        ADD_FAILURE() << "a deleted record was written";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::record_deleted);
    }
    EXPECT_EQ(count_rows(path(), "record"), 0);
    // The pending change was to the contents, which have a table of their own: writing them before
    // finding the record gone would leave a row that belongs to nothing.
    EXPECT_EQ(count_rows(path(), "contents"), 0);
    EXPECT_TRUE(mine.editing()); // left with Cancel
    mine.cancel();
}

TEST_F(QueryTest, ABusyFileSaysItIsInUse) {
    make(numbered({1}));
    cat = Catalogue::open(path(), Catalogue::Access::ReadWrite, sql::Patience{100}); // gives up sooner
    sql::Database holder(path().toStdString(), sql::Database::Mode::ReadWrite);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would hold nothing until its first
    // statement, and the Post below would go through.
    holder.exec("BEGIN IMMEDIATE"); // another program is writing: reading goes on, writing waits
    Query q;
    q.open(*cat, ViewKind::FullUnordered);
    q.edit();
    q.setText(BAS, QStringLiteral("x"));
    try {
        q.post();
        ADD_FAILURE() << "a locked file was written";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::busy);
        EXPECT_NE(e.text(Language::French).indexOf(QStringLiteral("utilisé par un autre programme")), -1);
    }
    EXPECT_TRUE(q.editing());
    holder.exec("ROLLBACK");
    // The typed value survived the failure, so the same Post succeeds once the lock is gone, with
    // nothing entered again.
    q.post();
    EXPECT_EQ(stored_records(path())[0].bas, QStringLiteral("x"));
}

} // namespace
} // namespace ktb::test

/*
 * Exercises Query on catalogue files in a temporary folder: cursor moves, the rows and order of
 * the views, editing, and refusals. A test stores its records with make() and opens a Query by
 * folder and table name. Where storing matters, a second Query or a count of rows in the file does
 * the checking, so a value held only by the first Query cannot pass. Editing is tested on the
 * Single and FullUnordered views, as FullOrdered refuses it.
 */
#include "catalogue/catalogue_file.h"
#include "catalogue/engine_error.h"
#include "catalogue/query.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

class QueryTest : public ::testing::Test {
protected:
    void make(const std::vector<RecordSpec>& records, const QString& table = QStringLiteral("disks")) {
        // The name is joined straight to dir.path(), which therefore has to end in a separator.
        make_catalogue(dir.path() + table + ".db", records);
    }
    std::vector<std::int64_t> nums(Query& q) {
        std::vector<std::int64_t> out;
        // A row without a number counts as -1, so it still shows in the comparison instead of
        // shortening the list.
        for (int i = 0; i < q.recordCount(); ++i)
            out.push_back(q.row(i).num.value_or(-1));
        return out;
    }
    TempDir dir;
};

TEST_F(QueryTest, CursorMovesAndEndFlag) {
    make(numbered({3, 1, 2}));
    Query q;
    q.open(dir.path(), "disks", ViewKind::FullOrdered);
    struct Step {
        const char* move;
        std::int64_t num;
        bool eof;
    };
    // One cursor goes through all the steps, so their order matters. Reaching row 3 with next()
    // leaves eof() false; only a further next() sets it, and the cursor stays on row 3. last()
    // sets it at once, while prior() and first() clear it. prior() on the first row stays there.
    const Step steps[] = {
        {"open", 1, false},  {"next", 2, false},  {"next", 3, false},   {"next", 3, true},
        {"next", 3, true},   {"prior", 2, false}, {"last", 3, true},    {"first", 1, false},
        {"prior", 1, false}, {"last", 3, true},   {"reopen", 1, false},
    };
    for (const Step& s : steps) {
        // "open" matches none of the moves, so the first step checks the state that open() itself
        // leaves.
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

TEST_F(QueryTest, EmptyResultIsAtItsEndAtOnce) {
    make(numbered({1, 2}, 0));
    Query q;
    // Neither record is selected, so the view has no rows; reading a field then gives an empty
    // text or 0 instead of throwing.
    q.open(dir.path(), "disks", ViewKind::Selection);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.text(NUM), QString());
    EXPECT_EQ(q.integer(CAP), 0);
}

TEST_F(QueryTest, ViewsSelectAndOrderRows) {
    std::vector<RecordSpec> recs = numbered({5, 2, 9, 2});
    // These are the numbers 2 and 9. The other record numbered 2 stays unselected, so Selection
    // must tell the two apart.
    recs[1].sel = 1;
    recs[2].sel = 1;
    make(recs);
    struct Case {
        ViewKind kind;
        std::int64_t num;
        std::vector<std::int64_t> expected;
        bool live;
    };
    // The sorted views are expected not to be live, the other two are. A number that two records
    // share brings both into Single, and a number no record has gives an empty view that is still
    // live.
    const Case cases[] = {
        {ViewKind::FullOrdered, 0, {2, 2, 5, 9}, false},
        {ViewKind::FullUnordered, 0, {5, 2, 9, 2}, true},
        {ViewKind::Selection, 0, {2, 9}, false},
        {ViewKind::Single, 2, {2, 2}, true},
        {ViewKind::Single, 0, {}, true},
    };
    for (const Case& c : cases) {
        Query q;
        q.open(dir.path(), "disks", c.kind, c.num);
        EXPECT_EQ(nums(q), c.expected) << static_cast<int>(c.kind);
        EXPECT_EQ(q.live(), c.live);
    }
}

TEST_F(QueryTest, EditingReachesTheFileAtOnce) {
    RecordSpec r;
    r.num = 7;
    r.bas = "old";
    r.dsc = "a.txt\r\nb.txt";
    make({r, numbered({8})[0]});
    const QString path = dir.file("disks.db");
    {
        // This Query is gone before the next one opens, so the checks below see only what reached
        // the file.
        Query q;
        q.open(dir.path(), "disks", ViewKind::Single, 7);
        q.edit();
        q.setText(BAS, QStringLiteral("Photos été"));
        q.setText(CAP, QStringLiteral("1440"));
        q.setText(DSC, QStringLiteral("[photos]\r\nphotos\\x.jpg"));
        q.post();
        EXPECT_EQ(q.state(), Query::State::Browse);
    }
    Query check;
    check.open(dir.path(), "disks", ViewKind::FullOrdered);
    EXPECT_EQ(check.text(BAS), QStringLiteral("Photos été"));
    EXPECT_EQ(check.integer(CAP), 1440);
    EXPECT_EQ(check.text(DSC), QStringLiteral("[photos]\r\nphotos\\x.jpg"));

    // Cancel drops the changes; insert and post add a row; delete removes it with its contents.
    Query q;
    q.open(dir.path(), "disks", ViewKind::FullUnordered);
    q.edit();
    q.setText(BAS, QStringLiteral("never stored"));
    q.cancel();
    EXPECT_EQ(q.text(BAS), QStringLiteral("Photos été"));
    q.last();
    q.insert();
    q.setInteger(NUM, 9);
    q.setText(DSC, QStringLiteral("z.txt"));
    q.post();
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{7, 8, 9}));
    // Records 7 and 9 have contents and record 8 has none, hence two rows for three records;
    // removing 7 leaves one.
    EXPECT_EQ(count_rows(path, "contents"), 2);
    q.first();
    q.remove();
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{8, 9}));
    EXPECT_EQ(count_rows(path, "contents"), 1);
}

TEST_F(QueryTest, MovingWhileEditingStoresTheRowFirst) {
    make(numbered({1, 2}));
    Query q;
    q.open(dir.path(), "disks", ViewKind::FullUnordered);
    q.edit();
    q.setText(CAT, QStringLiteral("jpg"));
    // There is no post() here: the move itself has to store the edit, and the second Query reads
    // it while the first is still open.
    q.next();
    Query check;
    check.open(dir.path(), "disks", ViewKind::FullOrdered);
    EXPECT_EQ(check.text(CAT), QStringLiteral("jpg"));
}

TEST_F(QueryTest, PostRefusesValuesThatDoNotFitAndStaysInEditing) {
    make(numbered({1}));
    struct Case {
        int field;
        QString value;
    };
    // Each value fails for one reason: a text one character past the thirty that BAS takes, eleven
    // characters in CAT, letters in a numeric field, or 4294967296, which is 2^32 and so one more
    // than 32 bits hold.
    const Case cases[] = {
        {BAS, QString(31, 'x')},      {CAT, QString(11, 'y')},
        {CAP, QStringLiteral("12a")}, {NUM, QStringLiteral("4294967296")},
        {SEL, QStringLiteral("one")},
    };
    for (const Case& c : cases) {
        Query q;
        q.open(dir.path(), "disks", ViewKind::Single, 1);
        q.edit();
        q.setText(c.field, c.value);
        EXPECT_THROW(q.post(), EngineError) << c.value.toStdString();
        // A refused post() keeps the edit open, so the value can still be corrected or, as here,
        // cancelled.
        EXPECT_EQ(q.state(), Query::State::Edit);
        q.cancel();
    }
    // Thirty characters, accented ones counted once, are accepted.
    Query q;
    q.open(dir.path(), "disks", ViewKind::Single, 1);
    q.edit();
    // This character takes two bytes in UTF-8, so the text is 60 bytes long and passes only if
    // characters are counted.
    q.setText(BAS, QString(30, QChar(0xE9)));
    q.post();
    EXPECT_EQ(q.text(BAS).size(), 30);
    // A capacity beyond 32 bits is kept whole.
    q.edit();
    q.setText(CAP, QStringLiteral("8000000000"));
    q.post();
    EXPECT_EQ(q.integer(CAP), 8000000000LL);
}

TEST_F(QueryTest, BrowsingViewsAreReadOnly) {
    make(numbered({1}));
    Query q;
    q.open(dir.path(), "disks", ViewKind::FullOrdered);
    EXPECT_THROW(q.edit(), EngineError);
    EXPECT_THROW(q.insert(), EngineError);
    EXPECT_THROW(q.remove(), EngineError);
}

// Three refusals: a plain text file, a database with an unrelated table, and a file that does not
// exist. The message has to name the file in each case.
TEST_F(QueryTest, FileThatIsNotACatalogueIsRefusedByName) {
    const QString text = dir.file("notes.db");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some text, not a catalogue at all\n");
    f.close();
    const QString other = dir.file("other.db");
    {
        sql::Database db(other.toStdString(), sql::Database::Mode::Create);
        db.exec("CREATE TABLE t (x INTEGER)");
    }
    for (const char* table : {"notes", "other", "missing"}) {
        Query q;
        try {
            q.open(dir.path(), table, ViewKind::FullOrdered);
            // Reached only if open() did not throw; the failure is recorded and the loop goes on
            // to the other names.
            ADD_FAILURE() << table << " opened";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(table) + ".db"), std::string::npos) << e.what();
        }
        // A failed open() must not leave the Query half open.
        EXPECT_FALSE(q.active());
    }
}

TEST_F(QueryTest, TableNamesWithQuotesBlanksAndUpperCaseExtension) {
    make(numbered({4}), QStringLiteral("it's mine"));
    Query q;
    q.open(dir.path(), "it's mine", ViewKind::FullOrdered);
    EXPECT_EQ(q.integer(NUM), 4);
    // On a file system that tells case apart, DISKS.DB is found only if open() looks beyond a
    // lower-case ".db".
    ASSERT_TRUE(QFile::rename(dir.file("it's mine.db"), dir.file("DISKS.DB")));
    Query upper;
    upper.open(dir.path(), "DISKS", ViewKind::FullOrdered);
    EXPECT_EQ(upper.integer(NUM), 4);
}

} // namespace
} // namespace ktb::test

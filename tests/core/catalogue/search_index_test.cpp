// The search index: kept true by the file's own triggers whatever form another program's write takes, only
// ever narrowing the records a search reads, and never trusted where it cannot tell.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/engine_error.h"
#include "core/catalogue/search_index.h"
#include "core/records/search.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace ktb::test {
namespace {

// The raw SQL in the tests names rows by the ids 1 to 4, which stand for the same record numbers.
// Record 4 is given no contents: it serves the writes that give a record its first contents, and
// it is why a rebuild of the index counts 3 rows and not 4.
const std::vector<RecordSpec> kRecords = {
    rec(1, "One", {}, "photos\\beach.jpg\r\nphotos\\dunes.jpg\r\n"),
    rec(2, "Two", {}, "music\\song.mp3\r\n"),
    rec(3, "Three", {}, "docs\\letter.doc\r\n"),
    rec(4, "Four"),
};

// Every id whose contents hold `probe`, a text of three ASCII characters, without regard to case: what a
// trigram index in step must name, no more and no less.
std::vector<std::int64_t> holding(const QString& path, const QString& probe) {
    sql::Database db(path.toStdString(), sql::Database::Mode::ReadOnly);
    // The order by id matters: the tests compare this list with the candidates as whole vectors,
    // so the same ids in another order would count as a difference.
    auto st = db.prepare("SELECT id, DSC FROM contents ORDER BY id");
    std::vector<std::int64_t> ids;
    while (st.step())
        if (QString::fromUtf8(st.text(1).data(), static_cast<qsizetype>(st.text(1).size()))
                .contains(probe, Qt::CaseInsensitive))
            ids.push_back(st.int64(0));
    return ids;
}

// Asks two separate questions of the file: whether the index and its triggers show faults, and
// whether what the index holds agrees with the contents. The second is asked only if the first
// finds nothing.
bool in_step(const QString& path) {
    sql::Database db(path.toStdString(), sql::Database::Mode::ReadWrite);
    return search_index_faults(db).empty() && search_index_in_step(db);
}

// The records search_view finds, by number.
std::vector<std::int64_t> found_numbers(Catalogue& c, QStringView text) {
    std::vector<std::int64_t> nums;
    search_view(c, ViewKind::FullOrdered, text, [&](const FoundRecord& r) {
        // A record without a number is listed as -1, so it still shows up in a comparison instead
        // of vanishing from it.
        nums.push_back(r.row.num.value_or(-1));
        return true;
    });
    return nums;
}

TEST(SearchIndex, EveryFormOfAnotherProgramsWriteKeepsItTrue) {
    // The statements run in this order on one file, each on what the last one left: the move of id
    // 9 onto 3 needs the move of 2 to 9 before it. The REPLACE forms matter most, since SQLite
    // fires no delete trigger for a row that REPLACE pushes out unless recursive triggers are on,
    // so the old text must reach the index another way. Tracing "sea": {5} after the first
    // statement, {2, 5} after the fourth, {1, 2, 5} after the seventh, {1, 5, 9} after the move to
    // 9.
    const char* const writes[] = {
        "INSERT INTO record (id, NUM) VALUES (5, 5); INSERT INTO contents VALUES (5, 'new\\sea.png')",
        "INSERT OR REPLACE INTO contents VALUES (1, 'other\\sand.png')",
        "REPLACE INTO contents VALUES (4, 'was\\empty.txt')",
        "INSERT INTO contents VALUES (2, 'x') ON CONFLICT (id) DO UPDATE SET DSC = 'tunes\\seagull.ogg'",
        "INSERT INTO contents VALUES (3, 'x') ON CONFLICT (id) DO UPDATE SET DSC = DSC",
        "INSERT OR IGNORE INTO contents VALUES (3, 'ignored\\sea.txt')",
        "UPDATE contents SET DSC = DSC || char(13, 10) || 'photos\\seal.jpg' WHERE id = 1",
        "UPDATE contents SET id = 9 WHERE id = 2",
        "UPDATE OR REPLACE contents SET id = 3 WHERE id = 9",
        "UPDATE contents SET DSC = NULL WHERE id = 3",
        "DELETE FROM contents WHERE id = 1",
        "DELETE FROM record; DELETE FROM contents",
    };
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, kRecords);
    for (const char* sql : writes) {
        exec_sql(path, sql);
        EXPECT_TRUE(in_step(path)) << sql;
        const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
        // Each probe has three characters, the least a trigram index can look up. "SAN" is in
        // capitals while the contents say "sand", so letter case is tested as well.
        for (const char* probe : {"sea", "SAN", "jpg", "let", "emp"}) {
            const auto named = search_candidates(c->db(), QString::fromLatin1(probe));
            // An empty result means the index was not used, which is a failure here, and it must
            // stop the test before the result is dereferenced below.
            ASSERT_TRUE(named) << sql;
            EXPECT_EQ(*named, holding(path, QString::fromLatin1(probe))) << sql << ", " << probe;
        }
    }
}

TEST(SearchIndex, KartabelsOwnWritesKeepItTrueAndKeepNoCopyAside) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, kRecords);
    const auto c = Catalogue::open(path);
    // Reads the rows anew on every call, so it follows the updates and the removal made between
    // calls. It gives -1 for a number that no record has.
    const auto id_of = [&](std::int64_t num) {
        for (const Row& r : c->rows(ViewKind::FullOrdered))
            if (r.num == num) return r.id;
        return std::int64_t{-1};
    };
    FieldChanges f;
    f[DSC] = QStringLiteral("photos\\seaside.jpg\r\n");
    c->update(id_of(1), *c->stored(id_of(1)), f);
    // The same change is made to record 4, which has no contents yet, so a first text is covered
    // as well as the replacement of one on record 1.
    c->update(id_of(4), *c->stored(id_of(4)), f);
    f[DSC] = QString();
    c->update(id_of(3), *c->stored(id_of(3)), f);
    const ScannedMedium scan = scan_of_tree({"SEA/", "SEA/SHELL.PNG"});
    // This update changes no field by hand and passes only the scan. Record 2 is then removed, so
    // its SEA entries must not be named at the end.
    c->update(id_of(2), *c->stored(id_of(2)), FieldChanges{}, &scan);
    c->remove(id_of(2));
    FieldChanges added;
    added[DSC] = QStringLiteral("more\\seals.txt");
    c->insert(added);
    EXPECT_TRUE(in_step(path));
    // Texts of replaced rows wait in this table until a trigger has taken them out of the index; a
    // row left here would be one whose old text was never cleared away.
    EXPECT_EQ(count_rows(path, "contents_replaced"), 0);
    EXPECT_EQ(*search_candidates(c->db(), u"sea"), holding(path, QStringLiteral("sea")));
}

// A Post that replaces a record's contents tells the index shorter texts in place of the two contents; the
// index must come out as the triggers would leave it, whatever the texts hold.
TEST(SearchIndex, APostReplacingContentsLeavesTheIndexAsTheTriggersWould) {
    // Builds a text of many similar lines: i = 10 gives "photos\trip 2\img_1.jpg", from 10 % 4 and
    // 10 % 9. The pattern comes round every 36 lines, so 200 lines hold many exact repeats, and
    // texts with different stems still share most of their trigrams.
    const auto medium = [](const char* stem, int lines) {
        QString out;
        for (int i = 0; i < lines; ++i)
            out += QStringLiteral("%1\\trip %2\\img_%3.jpg\r\n")
                       .arg(QString::fromUtf8(stem))
                       .arg(i % 4)
                       .arg(i % 9);
        return out;
    };
    // Each text replaces the one before it on the same record, so the order sets what is compared:
    // long after short, short after long, a change of stem, accents in both cases, a last line
    // without an end, and lines ended by LF alone.
    const QString replacements[] = {
        medium("photos", 200),
        medium("Été\\SEA", 300) + medium("été\\sea", 100),
        medium("music", 150) + QStringLiteral("last line, no end"),
        QStringLiteral("one\\line.txt\r\n"),
        medium("docs", 400),
        QStringLiteral("lf\\only.txt\nlf\\also.txt\n"),
        medium("photos", 250),
    };
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, kRecords);
    const auto c = Catalogue::open(path);
    const std::int64_t id = c->rows(ViewKind::FullOrdered).front().id;
    for (const QString& after : replacements) {
        FieldChanges f;
        f[DSC] = after;
        c->update(id, *c->stored(id), f);
        EXPECT_TRUE(in_step(path)) << after.left(40).toStdString();
        EXPECT_EQ(count_rows(path, "contents_indexed"), 0);
        // "dunes" stands only in the starting contents of record 1, so it shows whether old text
        // is let go. "p_3" stands in none of the texts, though "trip 3" would match it if the
        // underscore were taken as a wildcard.
        for (const char* probe : {"sea", "été\\", "img", "p_3", "ast", "one", "doc", "dunes"}) {
            const QString text = QString::fromUtf8(probe);
            const auto named = search_candidates(c->db(), text);
            ASSERT_TRUE(named) << probe;
            EXPECT_EQ(*named, holding(path, text)) << probe;
        }
    }
}

// A catalogue made before the triggers let a writer tell the index itself is searched with its index and
// found whole; its next write of the contents renews the triggers, in that write's own change.
TEST(SearchIndex, AnIndexOfAnEarlierMakeIsWholeAndRenewedByTheNextWrite) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, kRecords);
    // Puts the older trigger in place by hand. FTS5's 'delete' command needs the very text that
    // was indexed, so the trigger first takes out OLD.DSC, then the text kept aside for a row the
    // new id pushed out, clears that copy, and only then adds the new text.
    exec_sql(path,
             "DROP TABLE contents_indexed; DROP TRIGGER contents_index_updated;"
             "CREATE TRIGGER contents_index_updated AFTER UPDATE ON contents"
             " WHEN NEW.id IS NOT OLD.id OR NEW.DSC IS NOT OLD.DSC BEGIN"
             " INSERT INTO contents_index (contents_index, rowid, DSC) VALUES ('delete', OLD.id, OLD.DSC);"
             " INSERT INTO contents_index (contents_index, rowid, DSC)"
             " SELECT 'delete', id, DSC FROM contents_replaced WHERE id = NEW.id AND NEW.id IS NOT OLD.id;"
             " DELETE FROM contents_replaced WHERE id IN (OLD.id, NEW.id);"
             " INSERT INTO contents_index (rowid, DSC) VALUES (NEW.id, NEW.DSC); END");
    // Reads the trigger's own SQL from the schema, so that comparing two readings shows whether it
    // was made anew.
    const auto trigger = [&] {
        sql::Database db(path.toStdString(), sql::Database::Mode::ReadOnly);
        auto st = db.prepare("SELECT sql FROM sqlite_master WHERE name = 'contents_index_updated'");
        return st.step() ? std::string(st.text(0)) : std::string();
    };
    const std::string older = trigger();
    {
        const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
        EXPECT_EQ(search_candidates(c->db(), u"beach"), (std::vector<std::int64_t>{1}));
        EXPECT_TRUE(search_index_faults(c->db()).empty());
    }
    // Opening read-only and searching must leave the older trigger as it was; only a write of the
    // contents renews it.
    EXPECT_EQ(trigger(), older);
    exec_sql(path, "UPDATE contents SET DSC = 'photos\\pier.jpg' WHERE id = 2"); // older triggers still work
    EXPECT_TRUE(in_step(path));
    const auto c = Catalogue::open(path);
    const std::int64_t id = c->rows(ViewKind::FullOrdered).front().id;
    FieldChanges f;
    // The beach line stands twice, and it also stood in the old contents of record 1, so a line
    // that is kept and repeated passes through the change of triggers.
    f[DSC] = QStringLiteral("photos\\beach.jpg\r\nphotos\\cliff.jpg\r\nphotos\\beach.jpg\r\n");
    c->update(id, *c->stored(id), f);
    EXPECT_NE(trigger(), older);
    EXPECT_EQ(count_rows(path, "contents_indexed"), 0);
    EXPECT_TRUE(in_step(path));
    EXPECT_EQ(*search_candidates(c->db(), u"cliff"), holding(path, QStringLiteral("cliff")));
}

// The tokenizer folds more than a to z: it names records a search then passes over, never the reverse.
TEST(SearchIndex, ItNarrowsTheRecordsAndTheSearchStillFoldsOnlyAsciiLetters) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("accents.db"));
    make_catalogue(path, {rec(1, "a", {}, QString::fromUtf8("photos\\ÉTÉ\\x.jpg\r\n")),
                          rec(2, "b", {}, QString::fromUtf8("photos\\été\\y.jpg\r\n")),
                          rec(3, "c", {}, QStringLiteral("music\\a.mp3\r\n")),
                          rec(4, "d", {}, QStringLiteral("PHOTOS\\Beach.JPG\r\n"))});
    const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
    // Turns record numbers into ids for comparison with the candidates. Every record must have a
    // number, as it is dereferenced without a check.
    const auto ids = [&](std::initializer_list<std::int64_t> nums) {
        std::vector<std::int64_t> out;
        for (const Row& r : c->rows(ViewKind::FullUnordered))
            if (std::find(nums.begin(), nums.end(), *r.num) != nums.end()) out.push_back(r.id);
        return out;
    };
    // The index folds É and é together and names both records. The search then reads those two and
    // keeps only the one whose accented letters match exactly: 2 for the small letters, 1 for the
    // capitals.
    EXPECT_EQ(search_candidates(c->db(), QString::fromUtf8("\\été\\")), ids({1, 2}));
    EXPECT_EQ(found_numbers(*c, QString::fromUtf8("\\été\\")), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(found_numbers(*c, QString::fromUtf8("\\ÉTÉ\\")), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(search_candidates(c->db(), u"photos\\b"), ids({4}));
    EXPECT_EQ(found_numbers(*c, u"photos\\b"), (std::vector<std::int64_t>{4}));
    // This is a result that holds no ids, not a missing result: the index could answer, and its
    // answer is that no record needs reading.
    EXPECT_EQ(search_candidates(c->db(), u"zq_nowhere"), ids({}));
}

TEST(SearchIndex, WhereItCannotTellEveryRecordIsRead) {
    struct Case {
        const char* what;
        const char* sql; // run on the file before the search
        QString text;
        std::vector<std::int64_t> found;
    };
    // The first two texts are too short for a trigram. The others are long enough, so only the
    // change to the file can turn the index away. The changed trigger keeps its name and event but
    // does nothing, so finding a trigger of that name is not enough. "g" is found in 1 and 2
    // through "jpg" and "song".
    const Case cases[] = {
        {"one character", "", QStringLiteral("g"), {1, 2}},
        {"two characters", "", QStringLiteral("mp"), {2}},
        {"a trigger dropped", "DROP TRIGGER contents_index_updated", QStringLiteral("beach"), {1}},
        {"a trigger changed",
         "DROP TRIGGER contents_index_deleted; CREATE TRIGGER contents_index_deleted AFTER DELETE ON contents"
         " BEGIN SELECT 1; END",
         QStringLiteral("letter"),
         {3}},
        {"the index dropped", "DROP TABLE contents_index", QStringLiteral("song"), {2}},
        {"a table of the index dropped", "DROP TABLE contents_index_data", QStringLiteral("song"), {2}},
    };
    for (const Case& k : cases) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("disks.db"));
        make_catalogue(path, kRecords);
        if (*k.sql) exec_sql(path, k.sql);
        const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
        // No candidates may be offered here, and the search on the next line must still find the
        // right records by reading them all.
        EXPECT_FALSE(search_candidates(c->db(), k.text)) << k.what;
        EXPECT_EQ(found_numbers(*c, k.text), k.found) << k.what;
    }
    TempDir dir;
    const QString old = dir.file(QStringLiteral("old.db"));
    make_layout1_catalogue(old, kRecords);
    const auto c = Catalogue::open(old, Catalogue::Access::ReadOnly);
    EXPECT_FALSE(search_candidates(c->db(), u"beach"));
    EXPECT_EQ(found_numbers(*c, u"beach"), (std::vector<std::int64_t>{1}));
}

// Texts the index must not be asked for as they stand: quotes, a NUL, and an accented last letter followed in
// the contents by a stray byte, which the tokenizer reads as part of that letter.
TEST(SearchIndex, AwkwardTextsAreFoundAsWithoutTheIndex) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("awkward.db"));
    make_catalogue(path, {rec(1, "a", {}, QStringLiteral("say \"hi\"\\x.txt\r\n")), rec(2, "b")});
    // The bytes are written as a hex literal because a lone 0x80 is not valid UTF-8 and could not
    // pass through a QString unchanged. Record 2 was made without contents, so a plain INSERT
    // works.
    exec_sql(path,
             "INSERT INTO contents VALUES (2, CAST(X'78616263C3A980792E747874' AS TEXT))"); // xabcé\x80y.txt
    const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
    // In an FTS5 query a double quote opens or closes a string, so these texts would be read as
    // syntax if passed on unchanged.
    EXPECT_EQ(found_numbers(*c, u"\"hi\""), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(found_numbers(*c, u"say \"h"), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(found_numbers(*c, QString::fromUtf8("abcé")), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(found_numbers(*c, QString::fromUtf8("cé")), (std::vector<std::int64_t>{2}));
    // The length is given because a view made from the literal alone would end at the NUL, leaving
    // "say", which record 1 does hold. All six characters together stand in no record.
    EXPECT_EQ(found_numbers(*c, QStringView(u"say\0hi", 6)), (std::vector<std::int64_t>{}));
}

TEST(SearchIndex, AnEngineWithoutFts5CannotWriteContentsAndSaysWhy) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, kRecords);
    const std::vector<RecordSpec> before = stored_records(path);
    const auto c = Catalogue::open(path);
    // This connection now knows no virtual table module, as an engine built without FTS5.
    ASSERT_EQ(sqlite3_drop_modules(c->db().handle(), nullptr), SQLITE_OK);
    const std::int64_t id = c->rows(ViewKind::FullOrdered).front().id;
    FieldChanges f;
    // The name is changed along with the contents, though it needs no index, to show that the
    // refused update leaves neither of them behind.
    f[BAS] = QStringLiteral("Renamed");
    f[DSC] = QStringLiteral("other.txt\r\n");
    try {
        c->update(id, *c->stored(id), f);
        ADD_FAILURE() << "the contents were written";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::no_fts5) << e.what();
    }
    EXPECT_EQ(stored_records(path), before);
    // The search still works on this same connection, since the contents are an ordinary table
    // that can be read without the module.
    EXPECT_EQ(found_numbers(*c, u"beach"), (std::vector<std::int64_t>{1}));
}

// A person who drops the index, or one of its tables, but leaves its triggers keeps every program from
// writing the contents: the program says what is wrong, and the index made anew lets the writes through
// again.
TEST(SearchIndex, AnIndexDroppedByHandIsToldOnWritingAndMadeAnew) {
    for (const char* dropped : {"DROP TABLE contents_index", "DROP TABLE contents_index_data"}) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("disks.db"));
        make_catalogue(path, kRecords);
        exec_sql(path, dropped);
        exec_sql(path, "UPDATE record SET BAS = 'fine' WHERE NUM = 4"); // what needs no index is written
        // Taken after the change to BAS, so the comparison further down covers only the refused
        // update.
        const std::vector<RecordSpec> before = stored_records(path);
        const auto c = Catalogue::open(path);
        const std::int64_t id = c->rows(ViewKind::FullOrdered).front().id;
        FieldChanges f;
        f[DSC] = QStringLiteral("other.txt\r\n");
        try {
            c->update(id, *c->stored(id), f);
            ADD_FAILURE() << dropped << ": the contents were written";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.key(), Msg::index_missing) << dropped << ": " << e.what();
        }
        EXPECT_EQ(stored_records(path), before) << dropped;
        std::vector<std::int64_t> told;
        c->rebuild_search_index([&](std::int64_t done, std::int64_t total) {
            told.push_back(done);
            // Three rows are counted for four records, because record 4 keeps no contents.
            // Progress is told once for each row, as 1, 2, 3.
            EXPECT_EQ(total, 3);
        });
        EXPECT_EQ(told, (std::vector<std::int64_t>{1, 2, 3})) << dropped;
        EXPECT_TRUE(in_step(path)) << dropped;
        // The very change refused above is made again on the same connection, so the rebuild must
        // take effect without the catalogue being reopened.
        c->update(id, *c->stored(id), f);
        EXPECT_TRUE(in_step(path)) << dropped;
        EXPECT_EQ(stored_records(path)[0].dsc, QStringLiteral("other.txt\r\n")) << dropped;
    }
}

} // namespace
} // namespace ktb::test

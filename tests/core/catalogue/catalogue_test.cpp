/*
 * Drives a catalogue file on disk through creating, opening, reading, adding and bulk updating,
 * and through the ways each of these can fail. A test typically builds its file with
 * make_catalogue in a temporary folder, alters it behind the catalogue's back with raw SQL, a
 * second connection or plain file writes, and then calls Catalogue on it. Refusals arrive as
 * EngineError, whose Msg key is compared with the expected reason. What reached the disk is read
 * back by path through the stored_ helpers, apart from the answers of the object under test.
 */
#include "core/base/native_path.h"
#include "core/catalogue/engine_error.h"
#include "core/catalogue/open_catalogue.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ktb::test {
namespace {

// The ASSERT leaves only this helper when the file cannot be opened; the calling test is marked as
// failed but goes on. The bytes reach the file when f is destroyed, so they are in place once the
// call returns.
void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A record as Add stores it: its number and its selection mark.
RecordSpec added(std::int64_t num) {
    RecordSpec r;
    r.num = num;
    r.sel = 1;
    return r;
}

// Gives the reason for which the file was refused, and checks on the way that the message names
// the path. If the file opens after all, the failure is recorded here and Msg::Count is returned,
// a value that none of the callers expects.
Msg refusal(const QString& path) {
    try {
        Catalogue::open(path);
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        return e.key();
    }
    ADD_FAILURE() << path.toStdString() << " was opened";
    return Msg::Count;
}

TEST(Catalogue, EveryBadFileIsRefusedByNameForWhatIsWrongWithIt) {
    TempDir dir;
    const QString good = dir.file("good.db");
    make_catalogue(good, numbered({1, 2, 3}));
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        Msg why;
    };
    const Case cases[] = {
        {"text.db", [](const QString& p) { put_file(p, "just some text, not a catalogue at all\n"); },
         Msg::not_catalogue},
        {"empty.db", [](const QString& p) { put_file(p, {}); }, Msg::not_catalogue},
        {"other.db",
         [](const QString& p) {
             // The database is a temporary, gone at the end of the statement, before the test
             // opens the file. It is sound SQLite with a foreign table, so the reason must be
             // not_catalogue and not damaged.
             sql::Database(p.toStdString(), sql::Database::Mode::Create).exec("CREATE TABLE t (x)");
         },
         Msg::not_catalogue},
        {"missing.db", [](const QString&) {}, Msg::no_such_file},
        {"folder.db", [](const QString& p) { QDir().mkpath(p); }, Msg::not_catalogue},
        {"nocontents.db",
         [](const QString& p) {
             // Starts from a whole catalogue, so that the dropped view and table are the only
             // difference. That is what sets this case apart from other.db: the expected reason is
             // damaged.
             make_catalogue(p, {});
             exec_sql(p, "DROP VIEW catalogue; DROP TABLE contents");
         },
         Msg::damaged},
        {"wrongcolumns.db",
         [](const QString& p) {
             // The record table is there again under its own name but with just id and NUM, so a
             // check that looked for table names alone would let this file through.
             make_catalogue(p, {});
             exec_sql(
                 p,
                 "DROP VIEW catalogue; DROP TABLE record; CREATE TABLE record (id INTEGER PRIMARY KEY, NUM)");
         },
         Msg::damaged},
        {"newer.db",
         [](const QString& p) {
             make_catalogue(p, {});
             exec_sql(p, ("PRAGMA user_version = " + std::to_string(kLayoutVersion + 1)).c_str());
         },
         Msg::newer_layout},
        {"cut.db",
         [&](const QString& p) {
             // The round brackets matter: they make 3000 records that all have the number 7, where
             // braces would make two records, 3000 and 7. The file then has many pages, and
             // cutting it in half loses pages while the header at its start stays.
             make_catalogue(p, numbered(std::vector<std::int64_t>(3000, 7)));
             QFile f(p);
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         Msg::damaged},
    };
    for (const Case& c : cases) {
        const QString path = dir.file(c.name);
        c.make(path);
        EXPECT_EQ(refusal(path), c.why) << c.name;
    }
    // The counter-check: a whole file in the same folder still opens and gives its three rows, so
    // the refusals above come from the files themselves and not from the folder or the set-up.
    EXPECT_EQ(Catalogue::open(good)->rows(ViewKind::FullOrdered).size(), 3u);
}

TEST(Catalogue, AFileWithoutReadPermissionIsSaidToBeSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for the super-user";
    TempDir dir;
    const QString path = dir.file("locked.db");
    make_catalogue(path, {});
    // Only the owner's write bit is left, so opening for reading fails although the file is there
    // and whole. The folder keeps its own permissions, which are what count for removing the file
    // afterwards.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_EQ(refusal(path), Msg::unreadable);
}

TEST(Catalogue, ADamagedPageIsFoundBeforeTheOpenCatalogueIsLetGo) {
    TempDir dir;
    const QString good = dir.file("good.db");
    const QString bad = dir.file("bad.db");
    make_catalogue(good, numbered({1, 2}));
    std::vector<RecordSpec> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(rec(i, QStringLiteral("record number %1 of many").arg(i)));
    make_catalogue(bad, many);
    {
        // Scribbles over the first page of the record table.
        std::int64_t page = 0, size = 0;
        {
            // The root page and page size are asked of SQLite itself, so the test does not depend
            // on where the layout puts the table. The block closes this connection before the file
            // is written to directly.
            sql::Database db(bad.toStdString(), sql::Database::Mode::ReadWrite);
            auto st = db.prepare("SELECT rootpage FROM sqlite_master WHERE name = 'record'");
            ASSERT_TRUE(st.step());
            page = st.int64(0);
            size = db.pragmaInt("page_size");
        }
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers its pages from 1, so page 4 of a file with 4096-byte pages starts at byte
        // 12288. Page 1, with the header and the schema, is left alone: the damage shows only when
        // the records are read.
        f.seek((page - 1) * size);
        f.write(QByteArray(static_cast<qsizetype>(size), '\x5a'));
    }
    OpenCatalogue oc;
    oc.open(good);
    // A failed open must leave the old state untouched. The three checks below need the former
    // catalogue still open, its cursor still counting two records and still standing on the first.
    EXPECT_THROW(oc.open(bad), EngineError);
    EXPECT_EQ(oc.catalogue().path(), good);
    EXPECT_EQ(oc.cursor().recordCount(), 2);
    EXPECT_EQ(oc.cursor().text(NUM), QStringLiteral("1"));
}

TEST(Catalogue, NewThatFailsPartWayLeavesNoFile) {
    TempDir dir;
    const QString path = dir.file("new.db");
    {
        // The cap is confined to this block because the create further down, outside it, has to
        // succeed at the same path.
        FileSizeCap cap(600); // less than the first page
        ASSERT_TRUE(cap.ok());
        EXPECT_THROW(Catalogue::create(path), EngineError);
    }
    // Hidden files are listed as well, so that a leftover journal or temporary file under a dotted
    // name would also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_THROW(Catalogue::create(dir.file("none/such/folder.db")), EngineError);
    Catalogue::create(path);
    EXPECT_EQ(Catalogue::open(path)->table(), QStringLiteral("new"));
    // The path now holds the catalogue made just above. A second create must refuse it with
    // file_exists instead of emptying it.
    try {
        Catalogue::create(path);
        ADD_FAILURE() << "an existing file was made anew";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::file_exists);
    }
}

// The size of the file its header vouches for, as the engine writes it at the start of a commit.
std::int64_t header_size(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray h = f.read(100);
    // A file too short to hold the whole header gives -1, as does one that cannot be opened. The
    // comparison with the real size in the test below then fails instead of passing by chance.
    if (h.size() < 100) return -1;
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    // Numbers in the header have their high byte first: 0x10 0x00 gives 4096. A page of 65536
    // bytes does not fit in two bytes and is stored as 1, which the return line turns back.
    const std::int64_t page = p[16] << 8 | p[17];
    // The top byte is widened to 64 bits before the shift, as a set high bit would not fit in an
    // int. Bytes 0, 0, 1, 0 give 256 pages, with 4096-byte pages a file of 1048576 bytes.
    const std::int64_t pages = std::int64_t(p[28]) << 24 | p[29] << 16 | p[30] << 8 | p[31];
    return (page == 1 ? 65536 : page) * pages;
}

TEST(Catalogue, ACommitKilledWhileTheFileGrowsIsRolledBackAtTheNextOpen) {
    TempDir dir;
    const QString path = dir.file("grows.db");
    std::vector<RecordSpec> records;
    // Many pages, so that the journal of the few the commit changes stays well below the file's size.
    for (int i = 1; i <= 40; ++i)
        records.push_back(rec(i, QStringLiteral("disk %1").arg(i), {},
                              QStringLiteral("docs\\a%1.txt\r\n").arg(i).repeated(3000)));
    make_catalogue(path, records);
    const qint64 size_before = QFileInfo(path).size();

    // The child dies as soon as the commit writes past the file's end: the header, written first, already
    // counts the pages that never came.
    const int status = in_child_process([&] {
        // The child is meant to die by a signal, so core files are switched off. These limits and
        // the signal setting stay in the child and do not touch the test process.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // The default action ends the process. Were the signal ignored, as a child may inherit it,
        // the write would merely return an error and the commit could be undone in the ordinary
        // way, leaving nothing to recover.
        std::signal(SIGXFSZ, SIG_DFL);
        auto cat = Catalogue::open(path);
        // The limit is the file's present size, so pages inside it can still be rewritten and only
        // growth is fatal. It holds for the journal too, which is why that has to stay smaller
        // than the file.
        const rlimit cap{static_cast<rlim_t>(size_before), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &cap);
        FieldChanges values;
        values[NUM] = QStringLiteral("41");
        // Far more text than the largest SQLite page holds, so that the record cannot fit into
        // free space and the commit has to add pages at the end.
        values[DSC] = QString(400'000, u'x');
        cat->insert(values);
    });
    // These three checks make sure that the file is in the state wanted: the child died of this
    // very signal, the journal is still there, and the header counts more bytes than the file has.
    // Without them the recovery below could pass with nothing to recover.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    ASSERT_GT(header_size(path), QFileInfo(path).size());

    std::unique_ptr<Catalogue> cat;
    ASSERT_NO_THROW(cat = Catalogue::open(path));
    EXPECT_EQ(cat->rows(ViewKind::FullUnordered).size(), records.size());
    // After the roll-back the header and the file agree again. The insert that follows shows that
    // the file can also be written to, not just read.
    EXPECT_EQ(header_size(path), QFileInfo(path).size());
    cat->insert({QStringLiteral("41")});
    // Closes the catalogue before the file is examined through other connections.
    cat.reset();
    EXPECT_EQ(stored_bytes(path, "PRAGMA quick_check"), "ok");
    // A record inserted with nothing but a number has no selection mark, unlike those that added()
    // describes, so only num is set here.
    RecordSpec plain;
    plain.num = 41;
    records.push_back(plain);
    EXPECT_EQ(stored_records(path), records);
}

TEST(Catalogue, AddingWaitsForAnotherWriterThenTakesTheNumberAfterItsRecord) {
    TempDir dir;
    const QString path = dir.file("two.db");
    make_catalogue(path, numbered({1, 2}));
    auto cat = Catalogue::open(path);
    sql::Database other(path.toStdString(), sql::Database::Mode::ReadWrite);
    // BEGIN IMMEDIATE takes the write lock at once, and it is kept because nothing commits yet.
    // Record 3 is stored but not visible to the other connection.
    other.exec("BEGIN IMMEDIATE; INSERT INTO record (NUM) VALUES (3)");
    // The other program stores its record while this one waits for the file.
    struct Waiting {
        sql::Database& other;
        int calls = 0;
    } waiting{other};
    // SQLite calls the handler when it finds the file locked, and tries again if the answer is not
    // zero. The first call commits the other program's record on this same thread, so the wait
    // ends in a fixed way without a second thread or a sleep.
    sqlite3_busy_handler(
        cat->db().handle(),
        [](void* arg, int) {
            auto* w = static_cast<Waiting*>(arg);
            if (w->calls++ == 0) w->other.exec("COMMIT");
            return 1;
        },
        &waiting);
    // The answer 4 shows that the highest number is read after the lock is won. Read before the
    // wait, it would have been 2, and the new record would have been given 3, the number just
    // stored by the other program.
    EXPECT_EQ(cat->add_numbered(std::nullopt).num, 4);
    EXPECT_EQ(waiting.calls, 1);
    try {
        cat->add_numbered(3);
        ADD_FAILURE() << "a number taken was given again";
    } catch (const NumberTaken& e) {
        EXPECT_EQ(e.num(), 3);
    }
    // A number asked for need not follow the last one: 7 is taken as it is, and 5 and 6 stay free.
    EXPECT_EQ(cat->add_numbered(7).num, 7);
    std::vector<RecordSpec> want = numbered({1, 2});
    RecordSpec theirs;
    theirs.num = 3;
    want.insert(want.end(), {theirs, added(4), added(7)});
    EXPECT_EQ(stored_records(path), want);
}

TEST(Catalogue, AFileDeletedOrReplacedSinceItWasOpenedIsSaidToBeGone) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> act;
    };
    const Case cases[] = {
        {"deleted", [](const QString& p) { QFile::remove(p); }},
        {"moved", [](const QString& p) { QFile::rename(p, p + QStringLiteral(".old")); }},
        {"replaced",
         [](const QString& p) {
             // The new file is built beside the old one and renamed over it, so the path exists
             // throughout. Looking for a file of that name is therefore not enough to notice the
             // change; the one opened must be told from the one now there.
             make_catalogue(p + QStringLiteral(".new"), numbered({7}));
             ::rename(QFile::encodeName(p + QStringLiteral(".new")).constData(),
                      QFile::encodeName(p).constData());
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file("gone.db");
        make_catalogue(path, numbered({1, 2}, 1));
        auto cat = Catalogue::open(path);
        c.act(path);
        // Runs one operation and requires file_gone with the path as its subject. An open file
        // stays readable after its name is removed or reused, so without a check of its own the
        // operation could go on with the old data.
        const auto gone = [&](const std::function<void()>& run, const char* what) {
            try {
                run();
                ADD_FAILURE() << c.name << ", " << what << ": went on with a file that is gone";
            } catch (const EngineError& e) {
                EXPECT_EQ(e.key(), Msg::file_gone) << c.name << ", " << what << ": " << e.what();
                EXPECT_EQ(e.subject(), path) << c.name;
            }
        };
        gone([&] { cat->rows(ViewKind::FullOrdered); }, "view");
        gone([&] { cat->walk(ViewKind::Selection, true, [](const WalkedRecord&) {}); }, "walk");
        gone([&] { cat->insert({QStringLiteral("3")}); }, "insert");
    }
}

TEST(Catalogue, TransactionsNestAndAnInnerOneFailsAlone) {
    TempDir dir;
    const QString path = dir.file("t.db");
    make_catalogue(path, {});
    auto cat = Catalogue::open(path);
    {
        sql::Transaction outer(cat->db());
        cat->insert({QStringLiteral("1")});
        {
            // The inner transaction can be undone alone while the outer one stays open, so record
            // 1 survives the loss of record 2. Record 3 is committed inside but lasts only because
            // the outer one commits too.
            sql::Transaction inner(cat->db());
            cat->insert({QStringLiteral("2")});
        } // left without commit: only the inner insert goes
        {
            sql::Transaction inner(cat->db());
            cat->insert({QStringLiteral("3")});
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 3}));
    {
        sql::Transaction outer(cat->db());
        // Left without a commit, the outer transaction takes record 4 with it, and the stored
        // numbers stay 1 and 3.
        cat->insert({QStringLiteral("4")});
    }
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 3}));
}

TEST(Catalogue, ABulkUpdateAppliesWholeOrNotAtAll) {
    TempDir dir;
    const QString path = dir.file("b.db");
    std::vector<RecordSpec> recs;
    for (int i = 1; i <= 50; ++i)
        recs.push_back(rec(i, {}, {}, i % 2 ? QStringLiteral("odd.txt") : QString(), 0));
    make_catalogue(path, recs);
    auto cat = Catalogue::open(path);

    // Records are visited as stored, so 29 of them have been given the mark 1 when the callback
    // throws at number 30. A sum of 0 afterwards shows that those were undone as well, and the
    // callback's own exception comes through unchanged.
    EXPECT_THROW(cat->update_all(ViewKind::FullUnordered, SEL, false,
                                 [](const WalkedRecord& r) -> std::optional<std::int64_t> {
                                     if (r.row.num == 30) throw std::runtime_error("stopped");
                                     return 1;
                                 }),
                 std::runtime_error);
    EXPECT_EQ(stored_bytes(path, "SELECT SUM(SEL) FROM record"), "0");

    std::vector<std::int64_t> seen;
    std::int64_t last_done = 0, total = 0;
    cat->update_all(
        ViewKind::FullOrdered, SEL, true,
        [&](const WalkedRecord& r) -> std::optional<std::int64_t> {
            seen.push_back(*r.row.num);
            if (r.row.num > 40) return std::nullopt; // left as it is
            return r.contents == "odd.txt" ? 1 : 0;
        },
        [&](std::int64_t done, std::int64_t all) {
            last_done = done;
            total = all;
        });
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(last_done, 50);
    EXPECT_EQ(total, 50);
    // Of the numbers 1 to 40 the 20 odd ones hold odd.txt and get 1, and the even ones get 0.
    // Numbers 41 to 50 keep their 0; had they been judged too, the sum would be 25. They still
    // count as done, hence 50 of 50 above.
    EXPECT_EQ(stored_bytes(path, "SELECT SUM(SEL) FROM record"), "20");
}

TEST(Catalogue, AWalkReadsEachRecordWithItsContentsInTheViewsOrder) {
    TempDir dir;
    const QString path = dir.file("w.db");
    make_catalogue(path, {rec(3, "c", {}, "three", 1), rec(9, "x", {}, "nine", 1), rec(1, "a", {}, {}, 0),
                          rec(2, "b", {}, "two", 1)});
    // Contents that belong to no record, as another tool may leave them: before, among and after the records.
    exec_sql(path, "DELETE FROM record WHERE NUM = 9;"
                   "INSERT INTO contents (id, DSC) VALUES (0, 'before'), (99, 'after')");
    auto cat = Catalogue::open(path);
    struct Case {
        ViewKind kind;
        QString expected;
    };
    // Storage order is 3, 1, 2 once 9 is deleted. Record 1 has no contents, which gives an empty
    // piece after its colon, and its mark is 0, which keeps it out of the selection.
    const Case cases[] = {{ViewKind::FullOrdered, "1:,2:two,3:three,"},
                          {ViewKind::FullUnordered, "3:three,1:,2:two,"},
                          {ViewKind::Selection, "2:two,3:three,"}};
    for (const Case& c : cases) {
        QString got;
        std::vector<std::pair<std::int64_t, std::int64_t>> told;
        cat->walk(
            c.kind, true,
            [&](const WalkedRecord& r) {
                got += QStringLiteral("%1:%2,")
                           .arg(*r.row.num)
                           .arg(QString::fromUtf8(r.contents.data(), r.contents.size()));
            },
            [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
        EXPECT_EQ(got, c.expected) << static_cast<int>(c.kind);
        // After each record: how many are done, out of the records of the view.
        const std::int64_t n = got.count(u',');
        ASSERT_EQ(static_cast<std::int64_t>(told.size()), n);
        for (std::int64_t i = 0; i < n; ++i)
            EXPECT_EQ(told[static_cast<std::size_t>(i)], std::make_pair(i + 1, n))
                << static_cast<int>(c.kind);
    }
}

TEST(Catalogue, AWalkWithContentsKeepsTheViewsOrderHoweverTheNumbersLie) {
    TempDir dir;
    const QString path = dir.file("order.db");
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<RecordSpec> records;
    // Examples of the numbers made below: i = 17 gives 983, far out of place; i = 46 gives 23,
    // which lies among much earlier records; i = 20 gives something from 20 to 28.
    for (int i = 0; i < 300; ++i) {
        // Mostly rising, some a little out of place, some far, some twice; every third without contents.
        const std::int64_t num = i % 17 == 0   ? 1000 - i
                                 : i % 23 == 0 ? i / 2
                                               : i + static_cast<int>(rng() % 9);
        records.push_back(rec(num, QString::number(i), {},
                              i % 3 == 0 ? QString() : QStringLiteral("c%1").arg(i),
                              static_cast<std::int64_t>(rng() % 2)));
    }
    make_catalogue(path, records);
    // Compares two ways to the same answer: the walk with contents, and a walk without them
    // followed by a look-up for each id. The catalogue is opened anew on every call, because the
    // file is changed by other connections between the calls.
    const auto walks_agree = [&](const char* numbers) {
        auto cat = Catalogue::open(path);
        for (const ViewKind kind : {ViewKind::FullOrdered, ViewKind::Selection, ViewKind::FullUnordered}) {
            // What the view holds, in its order, each record's contents looked up alone.
            std::vector<std::pair<std::int64_t, QString>> want;
            cat->walk(kind, false, [&](const WalkedRecord& r) { want.emplace_back(r.row.id, QString()); });
            for (auto& [id, contents] : want)
                contents = cat->contents(id);
            std::vector<std::pair<std::int64_t, QString>> got;
            cat->walk(kind, true, [&](const WalkedRecord& r) {
                got.emplace_back(r.row.id, QString::fromUtf8(r.contents.data(),
                                                             static_cast<qsizetype>(r.contents.size())));
            });
            EXPECT_EQ(got, want) << numbers << ", view " << static_cast<int>(kind);
            // Two empty lists would be equal as well, so each view must hold enough records for
            // the comparison to mean something.
            EXPECT_GT(want.size(), 100u);
        }
    };
    walks_agree("integers, some twice");
    // Below zero and far beyond 32 bits, as another tool may store them: the whole range of the integers.
    exec_sql(path, "UPDATE record SET NUM = -5 WHERE id IN (3, 40);"
                   "UPDATE record SET NUM = 5000000000 WHERE id IN (60, 61);"
                   "UPDATE record SET NUM = -9223372036854775808 WHERE id = 62;"
                   "UPDATE record SET NUM = 9223372036854775807 WHERE id = 2;");
    walks_agree("integers below zero and beyond 32 bits");
    // Numbers another tool left empty or filled with text sort before and after the others.
    exec_sql(path, "UPDATE record SET NUM = NULL WHERE id IN (5, 150);"
                   "UPDATE record SET NUM = 'n' || id WHERE id IN (7, 200);"
                   "UPDATE record SET NUM = 2.5 WHERE id = 9;");
    walks_agree("empty, text and real numbers among them");
}

// Thousands of records, numbered a little out of their storage order, most with a few contents lines: enough
// for a walk's contents to come in many pieces.
std::vector<RecordSpec> many_records() {
    std::mt19937 rng(5);
    std::vector<RecordSpec> records;
    for (int i = 0; i < 6000; ++i) {
        QString dsc;
        // Every fifth record gets no lines, and the others get from one to seven: i = 6 gives
        // seven, i = 7 gives one.
        for (int k = 0; i % 5 != 0 && k < 1 + i % 7; ++k)
            dsc += QStringLiteral("docs\\file%1_%2.txt\r\n").arg(i).arg(k);
        records.push_back(rec(i + static_cast<int>(rng() % 50), QString::number(i), {}, dsc, i % 2));
    }
    return records;
}

TEST(Catalogue, AWalkGivesTheSameContentsReadAheadAsInsideAChange) {
    TempDir dir;
    const QString path = dir.file("many.db");
    make_catalogue(path, many_records());
    auto cat = Catalogue::open(path);
    // Wraps the stored text in angle brackets, so that contents which skipped the shaping, or went
    // through it twice, are told apart from the right ones.
    const Catalogue::Shape shape = [](std::string_view stored, ByteBuffer& out) {
        out.append("<");
        out.append(stored);
        out.append(">");
    };
    // Holds the contents twice: a copy made during the visit, and the view as it was lent together
    // with the owner that keeps its bytes in place. Comparing both after the walk shows whether
    // the lent bytes were overwritten.
    struct Seen {
        std::int64_t id;
        std::string copy;
        std::string_view contents;
        std::shared_ptr<const void> keep;
    };
    const auto walk = [&](std::vector<Seen>& seen) {
        cat->walk(
            ViewKind::FullOrdered, true,
            [&](const WalkedRecord& r) {
                seen.push_back(Seen{r.row.id, std::string(r.contents), r.contents, r.keep});
            },
            {}, shape);
    };
    // Outside a change the contents are read ahead, on a connection of their own; another program's change
    // that is not committed yet is seen by neither reader.
    std::vector<Seen> ahead;
    {
        sql::Database other(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
        other.exec("BEGIN IMMEDIATE; UPDATE contents SET DSC = 'changed'; UPDATE record SET BAS = 'changed'");
        walk(ahead);
    }
    // Inside a change of its own, the walk reads them itself.
    std::vector<Seen> inside;
    {
        // The open transaction is what makes the walk read the contents itself. It is never
        // committed, which loses nothing, as the walk only reads.
        sql::Transaction tx(cat->db());
        walk(inside);
    }
    ASSERT_EQ(ahead.size(), 6000u);
    ASSERT_EQ(inside.size(), ahead.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ahead.size(); ++i) {
        ASSERT_EQ(ahead[i].id, inside[i].id) << i;
        const QByteArray stored = cat->contents(ahead[i].id).toUtf8();
        // A record without contents is expected to come out as an empty string and not as a bare
        // pair of brackets: the shape adds nothing where nothing is stored.
        const std::string want = stored.isEmpty() ? std::string() : "<" + stored.toStdString() + ">";
        EXPECT_EQ(ahead[i].copy, want) << i;
        EXPECT_EQ(inside[i].copy, want) << i;
        // What the walk lent stays in place for as long as it is held, after the walk too.
        if (ahead[i].keep) {
            // A view is compared only where an owner came with it, as nothing promises that the
            // others outlive their visit. The count makes sure that at least one was compared.
            ++kept;
            EXPECT_EQ(ahead[i].contents, want) << i;
        }
    }
    EXPECT_GT(kept, 0u);
}

TEST(Catalogue, AWalkStoppedPartWayLeavesTheFileToOthers) {
    TempDir dir;
    const QString path = dir.file("many.db");
    make_catalogue(path, many_records());
    auto cat = Catalogue::open(path);
    for (const ViewKind kind : {ViewKind::FullOrdered, ViewKind::FullUnordered}) {
        int visited = 0;
        // Stops at the tenth of 6000 records, with most of the walk still to come. The visitor's
        // exception must end the walk and reach the caller with whatever the walk had open already
        // closed.
        EXPECT_THROW(cat->walk(kind, true,
                               [&](const WalkedRecord&) {
                                   if (++visited == 10) throw std::runtime_error("stopped");
                               }),
                     std::runtime_error);
        // Nothing of the walk holds the file any more: another program writes at once.
        sql::Database other(native_path(path).toStdString(), sql::Database::Mode::ReadWrite,
                            sql::Patience{0});
        EXPECT_NO_THROW(other.exec("UPDATE record SET SEL = 1 - SEL")) << static_cast<int>(kind);
    }
}

TEST(Catalogue, AWalkOverIdsOutOfOrderStopsAsDamagedAndChangesNothing) {
    std::vector<RecordSpec> records;
    for (int i = 1; i <= 100; ++i)
        records.push_back(rec(i, {}, {}, QStringLiteral("docs\\file%1.txt").arg(i), 1));
    struct Case {
        const char* table;
        std::vector<std::pair<int, int>> changes;
    };
    // Each pair is an id and the id written in its place, so {40, 90} puts a 90 between 39 and 41.
    // The cases go both upwards and downwards, in either table.
    const Case cases[] = {
        {"contents", {{40, 90}}},           // the contents of 41 to 89 would seem to be missing
        {"contents", {{40, 90}, {70, 20}}}, // two, one of them back
        {"contents", {{99, 30}}},           // beyond the last record but one
        {"record", {{40, 90}}},
        {"record", {{60, 3}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file("garbled.db");
        make_catalogue(path, records);
        garble_ids(path, c.table, c.changes);
        // Confirms that the file is really garbled in the way meant, before anything is concluded
        // from how the walks behave.
        ASSERT_NE(stored_bytes(path, "PRAGMA quick_check").indexOf("out of order"), -1) << c.table;
        const QByteArray before = stored_bytes(path, "SELECT group_concat(SEL) FROM record");
        auto cat = Catalogue::open(path);
        const auto damaged = [&](const std::function<void()>& run, const char* what) {
            try {
                run();
                ADD_FAILURE() << c.table << ", " << what << ": the walk ended as if whole";
            } catch (const EngineError& e) {
                EXPECT_EQ(e.key(), Msg::damaged) << c.table << ", " << what << ": " << e.what();
            }
        };
        for (const ViewKind kind : {ViewKind::FullOrdered, ViewKind::FullUnordered, ViewKind::Selection})
            damaged([&] { cat->walk(kind, true, [](const WalkedRecord&) {}); }, "walk");
        damaged(
            [&] {
                // Gives 1 to a record without contents and 0 to the others. All marks start at 1
                // and all records have contents, so the first records visited would be set to 0;
                // finding the marks unchanged shows that the whole update was undone.
                cat->update_all(ViewKind::FullUnordered, SEL, true, [](const WalkedRecord& r) {
                    return std::optional<std::int64_t>(r.contents.empty());
                });
            },
            "filter");
        EXPECT_EQ(stored_bytes(path, "SELECT group_concat(SEL) FROM record"), before) << c.table;
        // Walking the contents alone does not read the record table, so only garbled contents can
        // stop it. The string_view makes this a comparison of characters, where two plain char
        // pointers would compare addresses.
        if (std::string_view(c.table) == "contents")
            damaged([&] { cat->walk_contents([](std::int64_t, std::string_view) {}); }, "contents alone");
    }
}

} // namespace
} // namespace ktb::test

#include "core/catalogue/engine_error.h"
#include "core/catalogue/open_catalogue.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace ktb::test {
namespace {

void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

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
             sql::Database(p.toStdString(), sql::Database::Mode::Create).exec("CREATE TABLE t (x)");
         },
         Msg::not_catalogue},
        {"missing.db", [](const QString&) {}, Msg::no_such_file},
        {"folder.db", [](const QString& p) { QDir().mkpath(p); }, Msg::not_catalogue},
        {"nocontents.db",
         [](const QString& p) {
             make_catalogue(p, {});
             exec_sql(p, "DROP VIEW catalogue; DROP TABLE contents");
         },
         Msg::damaged},
        {"wrongcolumns.db",
         [](const QString& p) {
             make_catalogue(p, {});
             exec_sql(
                 p,
                 "DROP VIEW catalogue; DROP TABLE record; CREATE TABLE record (id INTEGER PRIMARY KEY, NUM)");
         },
         Msg::damaged},
        {"newer.db",
         [](const QString& p) {
             make_catalogue(p, {});
             exec_sql(p, "PRAGMA user_version = 2");
         },
         Msg::newer_layout},
        {"cut.db",
         [&](const QString& p) {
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
    EXPECT_EQ(Catalogue::open(good)->rows(ViewKind::FullOrdered).size(), 3u);
}

TEST(Catalogue, AFileWithoutReadPermissionIsSaidToBeSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for the super-user";
    TempDir dir;
    const QString path = dir.file("locked.db");
    make_catalogue(path, {});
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
            sql::Database db(bad.toStdString(), sql::Database::Mode::ReadWrite);
            auto st = db.prepare("SELECT rootpage FROM sqlite_master WHERE name = 'record'");
            ASSERT_TRUE(st.step());
            page = st.int64(0);
            size = db.pragmaInt("page_size");
        }
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((page - 1) * size);
        f.write(QByteArray(static_cast<qsizetype>(size), '\x5a'));
    }
    OpenCatalogue oc;
    oc.open(good);
    EXPECT_THROW(oc.open(bad), EngineError);
    EXPECT_EQ(oc.catalogue().path(), good);
    EXPECT_EQ(oc.cursor().recordCount(), 2);
    EXPECT_EQ(oc.cursor().text(NUM), QStringLiteral("1"));
}

TEST(Catalogue, NewThatFailsPartWayLeavesNoFile) {
    TempDir dir;
    const QString path = dir.file("new.db");
    {
        FileSizeCap cap(600); // less than the first page
        ASSERT_TRUE(cap.ok());
        EXPECT_THROW(Catalogue::create(path), EngineError);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_THROW(Catalogue::create(dir.file("none/such/folder.db")), EngineError);
    Catalogue::create(path);
    EXPECT_EQ(Catalogue::open(path)->table(), QStringLiteral("new"));
    try {
        Catalogue::create(path);
        ADD_FAILURE() << "an existing file was made anew";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::file_exists);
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
    std::mt19937 rng(11);
    std::vector<RecordSpec> records;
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
            EXPECT_GT(want.size(), 100u);
        }
    };
    walks_agree("integers, some twice");
    // Numbers another tool left empty or filled with text sort before and after the others.
    exec_sql(path, "UPDATE record SET NUM = NULL WHERE id IN (5, 150);"
                   "UPDATE record SET NUM = 'n' || id WHERE id IN (7, 200);"
                   "UPDATE record SET NUM = 2.5 WHERE id = 9;");
    walks_agree("empty, text and real numbers among them");
}

} // namespace
} // namespace ktb::test

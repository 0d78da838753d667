// A catalogue of the first layout: read as it is, never changed by a read, brought up to the layout of today
// by its first write in that write's own transaction, and then laid out as New lays out a file.
#include "core/base/stream_device.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/engine_error.h"
#include "core/catalogue/search_index.h"
#include "core/listings/export.h"
#include "core/listings/listing_text.h"
#include "core/records/bulk_runs.h"
#include "core/records/find_all.h"
#include "core/records/search.h"
#include "support/fixtures.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ktb::test {
namespace {

// Only record 12 has "beach" in its contents and only record 3 has "jean"; the tests below count
// on exactly one match for each.
const std::vector<RecordSpec> kRecords = {
    full(12, "Holidays", "jpg", 1440, 2, "photos\\[2019]\r\nphotos\\2019\\beach.jpg\r\n", 1),
    full(3, "Letters", "doc", 700, 100, "letters\\jean.doc\r\n", 0),
    rec(7, QString::fromUtf8("Été")),
};

// Tests name records by number, but the catalogue's calls take ids. An unknown number marks the
// test as failed and gives 0, so the caller still runs on.
std::int64_t id_of(Catalogue& c, std::int64_t num) {
    for (const Row& r : c.rows(ViewKind::FullOrdered))
        if (r.num == num) return r.id;
    ADD_FAILURE() << "no record " << num;
    return 0;
}

// Every object of the file and the statement that made it.
std::vector<std::string> schema(const QString& path) {
    // Opened read-only, so that looking at a file cannot alter the bytes other checks compare.
    sql::Database db(path.toStdString(), sql::Database::Mode::ReadOnly);
    // SQLite stores no statement for the indexes it makes itself, and joining a NULL would make
    // the whole row NULL, hence coalesce. Ordering by name keeps the order in which objects were
    // made out of the comparison.
    auto st = db.prepare(
        "SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_master ORDER BY name");
    std::vector<std::string> out;
    while (st.step())
        out.emplace_back(st.text(0));
    return out;
}

// The layout number is the file's user_version, read here over a fresh connection, so it shows
// what was committed and not what an open Catalogue believes.
std::int64_t layout_of(const QString& path) {
    return sql::Database(path.toStdString(), sql::Database::Mode::ReadOnly).pragmaInt("user_version");
}

// Runs the readers one after another, with write access and without it, then compares the whole
// file byte for byte. The read-write pass matters most: being allowed to write must not be enough
// to trigger the upgrade.
TEST(Layout, ReadsNeverChangeACatalogueOfTheFirstLayout) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("old.db"));
    make_layout1_catalogue(path, kRecords);
    const QByteArray before = file_bytes(path);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    for (const auto access : {Catalogue::Access::ReadWrite, Catalogue::Access::ReadOnly}) {
        const auto c = Catalogue::open(path, access);
        EXPECT_EQ(c->layout(), 1);
        EXPECT_EQ(c->rows(ViewKind::FullOrdered).size(), kRecords.size());
        int found = 0;
        // The comma expression counts the record and still hands back true.
        search_view(*c, ViewKind::FullOrdered, u"beach", [&](const FoundRecord&) { return ++found, true; });
        EXPECT_EQ(found, 1);
        StreamDevice out(null, QStringLiteral("null"), "\n");
        write_listing(out, ListingKind::Detailed, *c, ViewKind::Selection, Language::English);
        out.close();
        // Declared inside the loop, so the count starts again for each access mode. Three records
        // and a factor of two make 6 calls over the three exports.
        int without = 0;
        for (const auto format : {ExportFormat::Csv, ExportFormat::CsvEntries, ExportFormat::Json})
            write_export(
                format, *c, ViewKind::FullOrdered, [](std::string_view) {}, [&](const Row&) { ++without; });
        EXPECT_EQ(without, 2 * static_cast<int>(kRecords.size())) << "no record keeps entries";
        EXPECT_FALSE(c->scan_of(id_of(*c, 12)));
    }
    // Never set, so the search is not told to stop early.
    const std::atomic<bool> stop{false};
    std::size_t rows = 0;
    find_all(
        {SearchPlace{path}}, u"jpg", [&](FoundBatch&& b) { rows += b.rows.size(); }, stop);
    EXPECT_GT(rows, 0u);
    ::close(null);
    EXPECT_EQ(file_bytes(path), before);
    // A rollback journal beside the file would be the trace of a write that had begun, even one
    // that left the bytes alike.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

// One write of each kind, made alike on a catalogue of the first layout and on one of today's.
struct Write {
    // Printed when a check fails, and also compared with "scan" below to tell which write should
    // leave a scan behind.
    const char* what;
    std::function<void(Catalogue&)> run;
};

// Each write runs on two files holding the same records, one of the first layout and one of
// today's. Afterwards both must have the same schema and the same records, so an upgrade that
// forgot an index or a trigger, or lost a field, shows as a difference.
TEST(Layout, AnyFirstWriteUpgradesTheFileInItsOwnTransaction) {
    // The "scan" write captures this by reference, so it has to outlive the array of writes.
    const ScannedMedium scan = scan_of_tree({"PHOTOS/", "PHOTOS/BEACH.JPG"});
    const Write writes[] = {
        {"post",
         [](Catalogue& c) {
             FieldChanges f;
             f[BAS] = QStringLiteral("Summer");
             f[DSC] = QStringLiteral("summer.jpg\r\n");
             c.update(id_of(c, 12), *c.stored(id_of(c, 12)), f);
         }},
        {"delete", [](Catalogue& c) { c.remove(id_of(c, 3)); }},
        {"add", [](Catalogue& c) { c.add_numbered(std::nullopt); }},
        {"filter",
         [](Catalogue& c) {
             FilterCriteria f;
             f.dsc = QStringLiteral("jean");
             EXPECT_EQ(run_filter(c, f), 1);
         }},
        {"round", [](Catalogue& c) { round_available(c, 500); }},
        {"scan",
         [&](Catalogue& c) { c.update(id_of(c, 12), *c.stored(id_of(c, 12)), FieldChanges{}, &scan); }},
    };
    // A new folder and new files for each write make every one of them the first write its old
    // catalogue sees.
    for (const Write& w : writes) {
        TempDir dir;
        const QString old_path = dir.file(QStringLiteral("old.db")),
                      new_path = dir.file(QStringLiteral("new.db"));
        make_layout1_catalogue(old_path, kRecords);
        make_catalogue(new_path, kRecords);
        for (const QString& p : {old_path, new_path}) {
            // Closed at the end of each pass, before the file is read through other connections.
            const auto c = Catalogue::open(p);
            w.run(*c);
        }
        EXPECT_EQ(layout_of(old_path), kLayoutVersion) << w.what;
        EXPECT_EQ(schema(old_path), schema(new_path)) << w.what;
        EXPECT_EQ(stored_records(old_path), stored_records(new_path)) << w.what;
        const auto c = Catalogue::open(old_path);
        const auto kept = c->scan_of(id_of(*c, 12));
        // Compared as string_view, since comparing the bare pointers would not compare the words.
        // The other writes must not invent a scan for record 12.
        EXPECT_EQ(kept.has_value(), std::string_view(w.what) == "scan") << w.what;
        if (kept) {
            EXPECT_EQ(kept->medium, scan.medium);
            EXPECT_EQ(kept->entries.size(), scan.entries.size());
        }
    }
}

// The upgrade builds the search index for the records there, telling how far it has come, and the searches
// use it from then on.
TEST(Layout, TheFirstWriteBuildsTheSearchIndexAndTellsItsProgress) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("old.db"));
    std::vector<RecordSpec> records = kRecords;
    for (int i = 0; i < 5; ++i)
        records.push_back(rec(20 + i, "More", {}, QStringLiteral("more\\file%1.txt\r\n").arg(i)));
    make_layout1_catalogue(path, records);
    const auto c = Catalogue::open(path);
    // Before the upgrade there is no answer at all, which differs from an empty list: no index
    // exists yet to say that nothing matches.
    EXPECT_FALSE(search_candidates(c->db(), u"beach"));
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    // The callback stays set for the life of the catalogue, so an upgrade run again by the second
    // removal below would be recorded too.
    c->set_upgrade_progress([&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
    c->remove(id_of(*c, 7));
    // The file holds eight records, and the one being removed, number 7, was made without
    // contents. The other seven are told one by one, and the last call has done equal to total.
    const std::vector<std::pair<std::int64_t, std::int64_t>> want{{1, 7}, {2, 7}, {3, 7}, {4, 7},
                                                                  {5, 7}, {6, 7}, {7, 7}};
    EXPECT_EQ(told, want);
    EXPECT_EQ(c->layout(), kLayoutVersion);
    EXPECT_TRUE(search_index_faults(c->db()).empty());
    EXPECT_TRUE(search_index_in_step(c->db()));
    EXPECT_EQ(search_candidates(c->db(), u"beach"), std::vector<std::int64_t>{id_of(*c, 12)});
    // Only the first write upgrades.
    told.clear();
    c->remove(id_of(*c, 20));
    EXPECT_TRUE(told.empty());
}

// The upgrade shares the transaction of the write that starts it, so a write that is given up must
// take the upgrade back with it. This is tried with a filter that matches nothing and with an
// update that is refused.
TEST(Layout, AWriteThatDoesNotStandLeavesTheFileAsItWas) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("old.db"));
    make_layout1_catalogue(path, kRecords);
    const QByteArray before = file_bytes(path);
    const auto c = Catalogue::open(path);
    // A filter that selects nothing changes nothing, and a record another program changed is not written.
    FilterCriteria none;
    none.dsc = QStringLiteral("nowhere at all");
    EXPECT_EQ(run_filter(*c, none), 0);
    EXPECT_EQ(file_bytes(path), before);
    const std::int64_t id = id_of(*c, 12);
    // Read before the other program writes: update compares the record with this copy, and the
    // difference makes it refuse.
    const StoredRecord original = *c->stored(id);
    {
        const auto other = Catalogue::open(path);
        // Plain SQL changes the record without going through Catalogue's writes, so the file stays
        // at the first layout.
        other->db().exec("BEGIN; UPDATE record SET BAS = 'Theirs' WHERE NUM = 12; COMMIT;");
    }
    // The file has rightly changed since `before`, so the refused update is measured against these
    // bytes instead.
    const QByteArray theirs = file_bytes(path);
    FieldChanges f;
    f[BAS] = QStringLiteral("Mine");
    EXPECT_THROW(c->update(id, original, f), EngineError);
    EXPECT_EQ(layout_of(path), 1);
    // The open catalogue must go back to 1 as well as the file, or it would go on as if the new
    // layout were there.
    EXPECT_EQ(c->layout(), 1);
    EXPECT_EQ(file_bytes(path), theirs);
}

} // namespace
} // namespace ktb::test

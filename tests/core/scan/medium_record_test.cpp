// A scanned medium into its record: the fields a scan fills, the store that refuses a record changed
// meanwhile, and a new record for a medium.
#include "core/base/integer.h"
#include "core/catalogue/engine_error.h"
#include "core/scan/medium_record.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace ktb::test {
namespace {

const std::string kLines = "[data]\r\nreadme.txt\r\ndata\\x.dat\r\n";

TEST(ScannedFields, CapacityAvailableAndContentsInTheCatalogueUnit) {
    const std::string_view contents(kLines);
    // 1440 and 1.5 kilobytes; the available space under the threshold of 2 is stored as 0.
    const FieldChanges scan = scanned_fields({1474560, 1536}, 1024, 2, &contents);
    EXPECT_EQ(scan[CAP], QStringLiteral("       1440"));
    EXPECT_EQ(scan[DSP], QStringLiteral("          0"));
    EXPECT_EQ(scan[DSC], QString::fromStdString(kLines));
    for (const int untouched : {NUM, BAS, CAT, SEL})
        EXPECT_FALSE(scan[static_cast<std::size_t>(untouched)]) << untouched;
    // Calculating alone leaves the contents as they are.
    const FieldChanges calc = scanned_fields({1474560, 1536}, 1024, 1, nullptr);
    EXPECT_EQ(calc[DSP], QStringLiteral("          2"));
    EXPECT_FALSE(calc[DSC]);
}

class MediumRecord : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(path, {rec(12, "Holidays", "jpg", "old.jpg\r\n"), rec(3, "Work")});
        catalogue = Catalogue::open(path);
    }
    std::int64_t id_of(std::int64_t num) {
        for (const Row& r : catalogue->rows(ViewKind::FullOrdered))
            if (r.num == num) return r.id;
        ADD_FAILURE() << "no record " << num;
        return 0;
    }
    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    std::unique_ptr<Catalogue> catalogue;
    const std::string_view contents{kLines};
};

TEST_F(MediumRecord, StoresTheScanUnlessAnotherProgramChangedTheRecordMeanwhile) {
    const std::int64_t id = id_of(12);
    const FieldChanges scan = scanned_fields({2048, 1024}, 1024, 0, &contents);

    auto original = catalogue->stored(id);
    store_scanned(*catalogue, id, *original, scan);
    RecordSpec want = rec(12, "Holidays", "jpg", QString::fromStdString(kLines));
    want.cap = 2;
    want.dsp = 1;
    EXPECT_EQ(stored_records(path)[0], want);

    // Another program renames the medium while a second scan walks it: the scan is refused whole.
    original = catalogue->stored(id);
    exec_sql(path, "UPDATE record SET BAS = 'Renamed' WHERE NUM = 12");
    try {
        store_scanned(*catalogue, id, *original, scanned_fields({4096, 0}, 1024, 0, nullptr));
        ADD_FAILURE() << "a changed record was written";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::record_changed);
    }
    want.bas = QStringLiteral("Renamed");
    EXPECT_EQ(stored_records(path)[0], want);
}

TEST_F(MediumRecord, ANewMediumTakesTheNumberAfterTheHighestAndItsNameCut) {
    // A number another tool wrote as text, and a negative one, are no highest number.
    exec_sql(path, "INSERT INTO record (NUM) VALUES ('zz'); INSERT INTO record (NUM) VALUES (-40);");
    const QString name = QString::fromUtf8("Été ") + QString(40, u'x');
    EXPECT_EQ(add_scanned(*catalogue, name, scanned_fields({2048, 1024}, 1, 0, &contents)), 13);
    const RecordSpec added = stored_records(path).back();
    RecordSpec want = rec(13, name.left(kBasLength), {}, QString::fromStdString(kLines), 1);
    want.cap = 2048;
    want.dsp = 1024;
    EXPECT_EQ(added, want);
    EXPECT_EQ(add_scanned(*catalogue, QString(), scanned_fields({0, 0}, 1, 0, nullptr)), 14);
    EXPECT_TRUE(stored_records(path).back().bas.isEmpty());
}

TEST_F(MediumRecord, WhatTheScanSawIsStoredWithItsRecordOrNotAtAll) {
    ScannedMedium scan = scan_of_tree({"DATA/", "README.TXT", "DATA/X.DAT"});
    const std::int64_t added =
        add_scanned(*catalogue, QStringLiteral("New"), scanned_fields({0, 0}, 1, 0, nullptr), &scan);
    const auto kept = catalogue->scan_of(id_of(added));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->medium, scan.medium);
    EXPECT_EQ(kept->entries.size(), scan.entries.size());
    EXPECT_EQ(stored_records(path).back().dsc, QString::fromStdString(scan.lines)) << "the scan's lines";

    // Refused whole when another program changed the record meanwhile: no entry either.
    const std::int64_t id = id_of(12);
    const auto original = catalogue->stored(id);
    exec_sql(path, "UPDATE record SET CAT = 'png' WHERE NUM = 12");
    EXPECT_THROW(store_scanned(*catalogue, id, *original, scanned_fields({0, 0}, 1, 0, nullptr), &scan),
                 EngineError);
    EXPECT_FALSE(catalogue->scan_of(id));

    // A scan that gave no entry for its lines keeps none, and lets go of those an earlier scan kept.
    store_scanned(*catalogue, id, *catalogue->stored(id), scanned_fields({0, 0}, 1, 0, nullptr), &scan);
    ASSERT_TRUE(catalogue->scan_of(id));
    WalkResult lines_only;
    lines_only.contents = kLines;
    ScannedMedium bare;
    gather_walk(bare, lines_only);
    bare.lines = lines_only.contents;
    store_scanned(*catalogue, id, *catalogue->stored(id), scanned_fields({0, 0}, 1, 0, nullptr), &bare);
    EXPECT_FALSE(catalogue->scan_of(id));
    EXPECT_EQ(stored_records(path)[0].dsc, QString::fromStdString(kLines));
}

TEST_F(MediumRecord, NoNumberLeftAboveTheHighestAddsNothing) {
    exec_sql(path, "UPDATE record SET NUM = 2147483647 WHERE NUM = 3");
    EXPECT_THROW(add_scanned(*catalogue, QStringLiteral("full"), scanned_fields({0, 0}, 1, 0, nullptr)),
                 EngineError);
    EXPECT_EQ(stored_records(path).size(), 2u);
    // An empty catalogue starts at 1.
    const QString empty = dir.file(QStringLiteral("empty.db"));
    make_catalogue(empty, {});
    EXPECT_EQ(next_number(*Catalogue::open(empty)), 1);
}

} // namespace
} // namespace ktb::test

// A medium known again by its UUID or serial: every record whose scan saw it, the one scanned last first.
#include "core/copies/known_medium.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Builds a scan of one hashless file, so two scans made here differ in nothing but their UUID and
// their time, given in seconds since 1970.
ScannedMedium scanned(const std::string& uuid, std::int64_t when) {
    ScannedMedium s = scan_of_files({{"a", 1}}, false);
    s.medium.uuid = uuid;
    s.medium.scanned = Timestamp{when, 0};
    return s;
}

TEST(KnownMedium, TheRecordsOfAUuidLastScannedFirstItsLettersFolded) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, {rec(12, QStringLiteral("Photos")), rec(3, QStringLiteral("Clone")),
                          rec(5, QStringLiteral("Other")), rec(7, QStringLiteral("Never scanned"))});
    // Neither number nor storing order could give the expected result: record 12 is stored before
    // 3 and has the higher number, yet comes first because 1793707200 is later than 1700000000.
    store_scan(path, 12, scanned("1234-abcd", 1793707200)); // 2026-11-03, noon
    store_scan(path, 3, scanned("1234-ABCD", 1700000000));
    // The latest scan of all, but under another UUID, so it must stay out of the answer.
    store_scan(path, 5, scanned("9999-0000", 1800000000));
    const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
    // This spelling equals neither stored one byte for byte, so both records are found by folded
    // letters alone.
    const std::vector<KnownMedium> known = records_of_medium(*c, "1234-Abcd");
    ASSERT_EQ(known.size(), 2U);
    EXPECT_EQ(known[0].number, QStringLiteral("12"));
    EXPECT_EQ(known[0].bas, QStringLiteral("Photos"));
    EXPECT_EQ(scan_day(*known[0].scanned), QStringLiteral("2026-11-03"));
    EXPECT_EQ(known[1].number, QStringLiteral("3"));
    // Record 7 has no scan and so no UUID; asking for an empty one must not bring it up.
    EXPECT_TRUE(records_of_medium(*c, "").empty());
    EXPECT_TRUE(records_of_medium(*c, "5555-5555").empty());

    const QString old = dir.file(QStringLiteral("old.db"));
    make_layout1_catalogue(old, {rec(1, QStringLiteral("Old"))});
    EXPECT_TRUE(records_of_medium(*Catalogue::open(old, Catalogue::Access::ReadOnly), "1234-abcd").empty());
}

} // namespace
} // namespace ktb::test

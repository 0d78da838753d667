// The entries of a scan as plain data: the dates and hashes as the exports write them, and the walks of one
// scan gathered into one list.
#include "core/catalogue/entries.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace ktb::test {
namespace {

TEST(Entries, ADateIsWrittenInIso8601InUtcWhateverItsYear) {
    const std::pair<Timestamp, const char*> cases[] = {
        {{0, 0}, "1970-01-01T00:00:00Z"},
        {{-1, 999999999}, "1969-12-31T23:59:59.999999999Z"},
        {{-2208988800, 500}, "1900-01-01T00:00:00.000000500Z"},
        {{951782400, 0}, "2000-02-29T00:00:00Z"},
        {{4102444800, 0}, "2100-01-01T00:00:00Z"},
        {{1714566896, 0}, "2024-05-01T12:34:56Z"},
        {{-62135596800, 0}, "0001-01-01T00:00:00Z"},
        {{-62167219201, 0}, "-0001-12-31T23:59:59Z"},
        {{253402300800, 0}, "+10000-01-01T00:00:00Z"},
    };
    for (const auto& [t, want] : cases)
        EXPECT_EQ(iso_8601(t), want) << t.seconds;
    // The farthest dates an entry can hold are written too, not cut or wrapped.
    for (const std::int64_t s :
         {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()})
        EXPECT_EQ(iso_8601({s, 0}).substr(0, 1), s < 0 ? "-" : "+") << s;
}

TEST(Entries, AHashIsWrittenAsXxh128sumPrintsIt) {
    ContentHash h{};
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = static_cast<std::uint8_t>(0x0f + 0x10 * i);
    EXPECT_EQ(hash_hex(h), "0f1f2f3f4f5f6f7f8f9fafbfcfdfefff");
}

TEST(Entries, TheWalksOfOneScanAreGatheredWithTheirFoldersAndHashes) {
    Entries first = scan_of_tree({"A/", "A/X.TXT"}).entries;
    const ScannedMedium second = awkward_scan();
    first.append(second.entries);
    ASSERT_EQ(first.size(), 2 + second.entries.size());
    EXPECT_EQ(entry_path(first, 1), "A/X.TXT");
    for (std::size_t i = 0; i < second.entries.size(); ++i) {
        const Entry got = first[2 + i], want = second.entries[i];
        EXPECT_EQ(entry_path(first, 2 + i), entry_path(second.entries, i)) << i;
        EXPECT_EQ(got.hash, want.hash) << i;
        EXPECT_EQ(got.size, want.size) << i;
        EXPECT_EQ(got.target, want.target) << i;
    }
    EXPECT_FALSE(first[1].hash);
}

} // namespace
} // namespace ktb::test

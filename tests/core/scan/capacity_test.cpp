/*
 * Checks the text made of a byte count in a chosen unit: how it is rounded, padded and signed, and
 * when an available amount is shown as 0 instead. Both tests run a table of byte counts through
 * one function and compare the whole padded field, so a wrong width fails as a wrong digit does.
 */
#include "core/scan/capacity.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace ktb::test {
namespace {

constexpr std::int32_t kB = 1, kKB = 1024, kMB = 1048576;
// 2^41 bytes: in kKB this is 2147483648, one more than a signed 32-bit integer holds.
constexpr std::int64_t k2TiB = 2199023255552;
constexpr std::int64_t k2TB = 2000000000000;

// Pads on the left to 11 characters: "1440" gets seven spaces. Longer text is not cut, so the 13
// digits of k2TiB in bytes stay whole.
QString field(const char* digits) {
    return QString::fromLatin1(digits).rightJustified(11, u' ');
}

// The sign outlives rounding: -1 byte in kKB is about -0.001 and gives "-0", while -512 is exactly
// -0.5 and gives "-1".
TEST(Capacity, RoundsHalfAwayFromZeroIntoElevenCharacters) {
    struct Case {
        std::int64_t bytes;
        std::int32_t unit;
        const char* shown;
    };
    const Case cases[] = {
        {1440 * 1024, kB, "1474560"},
        {1474560, kKB, "1440"},
        {1457664, kMB, "1"}, // 1.39 MB
        {1536, kKB, "2"},    // 1.5
        {2560, kKB, "3"},    // 2.5
        {1572864, kMB, "2"}, // 1.5 MB
        {1572863, kMB, "1"}, // a little under
        {0, kKB, "0"},
        {-1, kB, "-1"},
        {-1, kKB, "-0"},
        {-1, kMB, "-0"},
        {-512, kKB, "-1"},            // -0.5
        {-409, kKB, "-0"},            // -0.4
        {k2TiB, kB, "2199023255552"}, // wider than the field: takes what it needs
        {k2TiB, kKB, "2147483648"},
        {k2TiB, kMB, "2097152"},
        {k2TB, kKB, "1953125000"},
        {k2TB, kMB, "1907349"}, // 1907348.6
        {100, 0, "100"},        // no unit below 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(capacity_text(c.bytes, c.unit), field(c.shown)) << c.bytes << " / " << c.unit;
}

// The threshold counts in the chosen unit, not in bytes: 2047 bytes in kKB is about 1.999, under
// 2, so it gives "0" although it would round to 2.
TEST(Capacity, AvailableUnderTheThresholdBeforeRoundingIsZero) {
    struct Case {
        std::int64_t bytes;
        std::int32_t unit;
        std::int32_t threshold;
        const char* shown;
    };
    const Case cases[] = {
        {1536, kKB, 2, "0"}, // 1.5 < 2
        {1536, kKB, 1, "2"},
        {1536, kKB, 0, "2"},
        {2048, kKB, 2, "2"}, // equal stays
        {2047, kKB, 2, "0"}, // rounds to 2, but is less before rounding
        {-1, kB, 0, "0"},
        {-1, kKB, 0, "0"},
        {-1, kMB, 0, "0"},
        {-1, kKB, -1, "-0"}, // not under a negative threshold
        {k2TiB, kMB, 2097152, "2097152"},
        {k2TiB - 1, kMB, 2097152, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(available_text(c.bytes, c.unit, c.threshold), field(c.shown))
            << c.bytes << " / " << c.unit << " < " << c.threshold;
}

} // namespace
} // namespace ktb::test

/*
 * Checks missing_numbers, which takes numbers in any order and returns, in rising order, the
 * positive ones absent below the highest, ending the list at kMissingNumbersCap entries.
 */
#include "core/records/missing_numbers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace ktb {
namespace {

using Numbers = std::vector<std::int64_t>;

// Zero, negatives and repeats neither fill a gap nor open one: {1, 1, 3} lacks 2 just as {1, 3}
// does.
TEST(MissingNumbers, ListsTheGapsBelowTheHighestNumber) {
    struct Case {
        const char* what;
        Numbers nums;
        Numbers missing;
    };
    const Case cases[] = {
        {"gap in the middle", {1, 2, 5, 6}, {3, 4}},
        {"gap at the start", {2, 3}, {1}},
        {"no gap", {1, 2, 3, 4, 5}, {}},
        {"no numbers", {}, {}},
        {"repeated numbers", {1, 1, 3}, {2}},
        {"zero is no number", {0, 3}, {1, 2}},
        {"only zero", {0, 0}, {}},
        {"any order", {6, 1, 4}, {2, 3, 5}},
        {"negatives ignored", {-4, -1, 3}, {1, 2}},
        {"only negatives", {-7, -2}, {}},
        {"one number", {4}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missing_numbers(c.nums), c.missing) << c.what;
}

TEST(MissingNumbers, GoesPast16Bits) {
    const Numbers missing = missing_numbers({65534, 65537});
    // 1..65533, then 65535 and 65536.
    ASSERT_EQ(missing.size(), 65535u);
    EXPECT_EQ(missing.front(), 1);
    EXPECT_EQ(missing[65532], 65533);
    EXPECT_EQ(missing[65533], 65535);
    EXPECT_EQ(missing.back(), 65536);
    EXPECT_TRUE(std::is_sorted(missing.begin(), missing.end()));
}

TEST(MissingNumbers, StopsAtTheCapOnAHugeNumber) {
    // Almost two billion numbers are missing here. As 1 is present the list starts at 2, so its
    // last entry is the cap plus 1.
    const Numbers missing = missing_numbers({1, 2'000'000'000});
    ASSERT_EQ(missing.size(), kMissingNumbersCap);
    EXPECT_EQ(missing.front(), 2);
    EXPECT_EQ(missing.back(), static_cast<std::int64_t>(kMissingNumbersCap) + 1);
}

TEST(MissingNumbers, EndsOnTheLargestNumbers) {
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    // The highest number is the largest the type holds, so a counter stepping past it would
    // overflow. The list must fill from 3 and end at the cap.
    const Numbers missing = missing_numbers({top - 1, top, 1, 2});
    ASSERT_EQ(missing.size(), kMissingNumbersCap);
    EXPECT_EQ(missing.front(), 3);
}

} // namespace
} // namespace ktb

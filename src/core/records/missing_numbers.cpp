/*
 * Sorts its own copy of the numbers and drops repeats, then walks them once, listing the gap
 * before each: 2, 5 gives 1, 3, 4.
 */
#include "core/records/missing_numbers.h"

#include <algorithm>
#include <limits>

namespace ktb {

std::vector<std::int64_t> missing_numbers(std::vector<std::int64_t> nums) {
    std::sort(nums.begin(), nums.end());
    nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
    std::vector<std::int64_t> out;
    std::int64_t expected = 1;
    for (const std::int64_t v : nums) {
        if (v < expected) continue;
        while (expected < v) {
            if (out.size() >= kMissingNumbersCap) return out;
            out.push_back(expected++);
        }
        // Adding 1 to this value would overflow, and no larger number can follow.
        if (v == std::numeric_limits<std::int64_t>::max()) break;
        expected = v + 1;
    }
    return out;
}

} // namespace ktb

#pragma once
// The numbers a catalogue leaves unused below its highest one.
#include <cstdint>
#include <vector>

namespace ktb {

// A damaged catalogue may carry a huge number; the list stops here rather than fill the memory.
inline constexpr std::size_t kMissingNumbersCap = 1'000'000;

// Every number from 1 to the highest of `nums` that none of them carries, ascending. The numbers may come in
// any order, repeat, or be 0 or negative (those are not record numbers and are ignored). At most
// kMissingNumbersCap numbers are returned.
std::vector<std::int64_t> missing_numbers(std::vector<std::int64_t> nums);

} // namespace ktb

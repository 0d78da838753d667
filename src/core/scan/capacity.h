#pragma once
// A medium's capacity and available space in the catalogue's unit, as the record's fields take them.
#include <QString>

#include <cstdint>

namespace ktb {

// The width the capacity fields are written in, blanks on the left.
inline constexpr int kCapacityWidth = 11;

// bytes / unit rounded to the nearest whole number, a half going away from zero, right-aligned in
// kCapacityWidth characters. A negative quotient keeps its sign when it rounds to zero: -1 byte in
// kilobytes is "-0". A unit below 1 counts as 1.
QString capacity_text(std::int64_t bytes, std::int32_t unit);

// The available space the same way, but 0 when bytes / unit, before rounding, is less than `threshold`.
QString available_text(std::int64_t bytes, std::int32_t unit, std::int32_t threshold);

} // namespace ktb

#pragma once
// The one reading of a typed or stored number: a decimal integer with an optional sign, blanks allowed before
// and after it, within a range. Anything else (an empty text, a letter, a value out of range) is no number.
#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>

namespace ktb {

inline constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::optional<std::int64_t> parse_integer(QStringView text, std::int64_t min = kInt32Min,
                                          std::int64_t max = kInt32Max);

// The value, or a LocalizedError naming the text that is not one.
std::int64_t require_integer(QStringView text, std::int64_t min = kInt32Min, std::int64_t max = kInt32Max);

} // namespace ktb

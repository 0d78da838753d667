#pragma once
// The order of two values as the models' sorting takes it: -1, 0 or 1.
#include <optional>

namespace ktb {

template <typename T> int three_way(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Unknown first, then the values in their order.
template <typename T> int three_way(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return a.has_value() ? 1 : -1;
    return a ? three_way(*a, *b) : 0;
}

} // namespace ktb

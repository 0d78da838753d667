#pragma once
// Count's figures: how many records, and their capacity and available space added up, for the view shown
// and for the whole catalogue; and the three lines that show them side by side.
#include "core/catalogue/record.h"

#include <QString>
#include <cstdint>

namespace ktb {

struct Totals {
    std::int64_t items = 0, capacity = 0, available = 0;
    // Adds one record; an empty field, or one holding no integer, adds 0. A total beyond 64 bits is an
    // error rather than a wrong figure.
    void add(const Row& row);
    bool operator==(const Totals&) const = default;
};

// The words that begin the three lines, in the interface language.
struct CountWords {
    QString items, capacity, available;
};

// "<items>" view count in 6 " / " catalogue count in 6, then capacity and available with fields of 12, the
// lines joined by the message box's line break. Numbers are padded on the left and never cut; one as wide as
// its field or wider takes one blank more before it.
QString count_text(const CountWords& words, const Totals& view, const Totals& all);

} // namespace ktb

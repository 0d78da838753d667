#pragma once
#include "bench.h"

#include "core/records/find_all.h"
#include "core/records/kept_catalogues.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ktb::bench {

// Times Find all as the window runs it, on its thread with the answers queued back: a text found nowhere in
// catalogue `a` against grep over its contents, the first of 10,000 matches, and a text found nowhere in
// five copies of catalogue `b` listed in a settings file against grep over five copies of its contents, and a
// text that one line of every other record of kManyMatches holds against `grep -c -i -F`, idle and with
// another core busy. Returns 0 when its checks pass.
int measure_find_all(const std::string& dir, const Shape& a, const Shape& b);

// One search as the window runs it: on its thread, its answers heard by an event loop as the window hears
// them. Needs a QCoreApplication.
struct FindAllTimed {
    double first_row = -1; // seconds to the first match shown; -1 when none came
    double whole = 0;      // seconds to the end of the search
    std::size_t rows = 0;
    std::size_t skipped = 0;
    std::optional<FindAllEnd> end;
};
// With `kept`, the catalogues stay open from one search to the next, as the window keeps them.
FindAllTimed find_all_timed(const std::vector<SearchPlace>& places, const QString& text,
                            KeptCatalogues* kept = nullptr);

} // namespace ktb::bench

#pragma once
// The figures a scan could not read: the entries it lists without a size, or without a hash when hashes were
// taken, which the person is told of once the scan ends.
#include "core/catalogue/entries.h"
#include "core/texts/language.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ktb {

struct MissingFigures {
    std::int64_t sizes = 0;         // files and links without a size
    std::int64_t hashes = 0;        // files without a hash, when hashes were taken
    std::int64_t entries = 0;       // the entries that lack either
    std::vector<std::string> first; // the paths of the first few, below the medium's root
    bool any() const { return sizes + hashes > 0; }
};

// The entries of `entries` that lack a size, or a hash when `hashed`; the first `named` of them by their
// paths.
MissingFigures missing_figures(const Entries& entries, bool hashed, std::size_t named = 5);

// What the person reads of them in `lng`: how many, then the first ones.
QString missing_figures_text(const MissingFigures& missing, Language lng);

} // namespace ktb

#pragma once
// The size and modification time of the entries on the contents lines Find all finds, as the records' scans
// saw them: read away from the window, beside the search.
#include "core/catalogue/catalogue.h"
#include "core/records/find_all.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace ktb {

struct LineFigures {
    std::optional<std::int64_t> size;
    std::optional<Timestamp> modified;
    bool operator==(const LineFigures&) const = default;
};

// The figures of the entries on the contents lines `lines` of record `id`, in their order: none where the
// record keeps no scan, where its contents were edited after it, or where the line's entry has none.
std::vector<LineFigures> line_figures(Catalogue& catalogue, std::int64_t id,
                                      const std::vector<std::int64_t>& lines);

// Fills in the figures of the matches of Find all as they are handed over, each catalogue opened once, read
// only. A catalogue that cannot be read leaves its matches without figures.
class FoundFigures {
public:
    // `stop`, set from another thread, ends a wait for a catalogue another program holds.
    FoundFigures(std::vector<SearchPlace> places, const std::atomic<bool>* stop);
    ~FoundFigures();
    FoundFigures(const FoundFigures&) = delete;
    FoundFigures& operator=(const FoundFigures&) = delete;

    void fill(std::vector<FoundRow>& rows);

private:
    Catalogue* catalogue(int place);

    std::vector<SearchPlace> places_;
    const std::atomic<bool>* stop_;
    int open_place_ = -1;
    std::unique_ptr<Catalogue> open_; // the catalogue of `open_place_`; none when it cannot be read
};

} // namespace ktb

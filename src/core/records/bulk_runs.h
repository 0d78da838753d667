#pragma once
// The Records commands that go over every record at once: the filter run and Round, each one transaction
// over the catalogue that applies whole or not at all, and Count's two passes, which change nothing.
#include "core/catalogue/catalogue.h"
#include "core/records/count_totals.h"
#include "core/records/selection_filter.h"

#include <functional>

namespace ktb {

class Query;

// Tests every record of the catalogue, in storage order, its contents read in the same pass when the
// criteria look at them, and writes its SEL: 1 when it passes, else 0; a mark that stays is not written.
// Returns how many passed; when none does, no mark changes, so the selection shown before stays.
std::int64_t run_filter(Catalogue& catalogue, const FilterCriteria& criteria,
                        const Catalogue::Progress& progress = {});

// Sets DSP to 0 on every record whose DSP is below `threshold`; an empty DSP, or one holding no integer,
// counts as 0 and so becomes 0 below a positive threshold.
void round_available(Catalogue& catalogue, std::int64_t threshold, const Catalogue::Progress& progress = {});

struct CountResult {
    Totals view, all;
};
// Count: the totals of the rows `view` shows, then those of every record of `catalogue`; the view then
// stands on its first record. `gauge` is told the gauge's value as the passes go: 0 to 50 over the view, 50
// to 99 over the catalogue.
CountResult count_records(Query& view, Catalogue& catalogue,
                          const std::function<void(std::int64_t)>& gauge = {});

} // namespace ktb

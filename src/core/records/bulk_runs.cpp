#include "core/records/bulk_runs.h"

#include "core/catalogue/query.h"

namespace ktb {

std::int64_t run_filter(Catalogue& catalogue, const FilterCriteria& criteria,
                        const Catalogue::Progress& progress) {
    const SelectionFilter filter(criteria);
    std::int64_t selected = 0;
    // The marks are decided in the same pass that writes them; a run that selects nothing is rolled back.
    sql::Transaction tx(catalogue.db());
    catalogue.update_all(
        ViewKind::FullUnordered, SEL, filter.needs_contents(),
        [&filter, &selected](const WalkedRecord& r) {
            const bool in = filter.selects(r.row, r.contents);
            selected += in ? 1 : 0;
            return std::optional<std::int64_t>(in);
        },
        progress);
    if (selected > 0) tx.commit();
    return selected;
}

void round_available(Catalogue& catalogue, std::int64_t threshold, const Catalogue::Progress& progress) {
    catalogue.update_all(
        ViewKind::FullUnordered, DSP, false,
        [threshold](const WalkedRecord& r) {
            return r.row.dsp.value_or(0) < threshold ? std::optional<std::int64_t>(0) : std::nullopt;
        },
        progress);
}

CountResult count_records(Query& view, Catalogue& catalogue, const std::function<void(std::int64_t)>& gauge) {
    // The second pass ends at 99, so the gauge never goes back.
    const auto tell = [&gauge](std::int64_t done, std::int64_t total, int from, int span) {
        if (gauge) gauge(from + (total > 0 ? done * span / total : span));
    };
    CountResult out;
    const int rows = view.recordCount();
    for (int i = 0; i < rows; ++i) {
        out.view.add(view.row(i));
        tell(i + 1, rows, 0, 50);
    }
    catalogue.walk(
        ViewKind::FullUnordered, false, [&out](const WalkedRecord& r) { out.all.add(r.row); },
        [&tell](std::int64_t done, std::int64_t total) { tell(done, total, 50, 49); });
    if (gauge) gauge(99);
    // The view was never closed for the second pass, so it needs no reading again: back to its first record.
    if (view.active()) view.first();
    return out;
}

} // namespace ktb

// The Records commands over every record, on the large catalogue: the filter run against grep over the same
// lines, Count and Round.
#include "bench.h"

#include "core/catalogue/query.h"
#include "core/records/bulk_runs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_map>

namespace ktb::bench {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The marks and available values of every record, to put them back after the commands changed them.
struct Saved {
    std::unordered_map<std::int64_t, std::int64_t> sel, dsp;
};

Saved save(Catalogue& catalogue) {
    Saved s;
    catalogue.walk(ViewKind::FullUnordered, false, [&s](const WalkedRecord& r) {
        if (r.row.sel) s.sel.emplace(r.row.id, *r.row.sel);
        if (r.row.dsp) s.dsp.emplace(r.row.id, *r.row.dsp);
    });
    return s;
}

void restore(Catalogue& catalogue, int field, const std::unordered_map<std::int64_t, std::int64_t>& values) {
    catalogue.update_all(ViewKind::FullUnordered, field, false, [&values](const WalkedRecord& r) {
        const auto it = values.find(r.row.id);
        return it == values.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    });
}

std::int64_t count_where(Catalogue& catalogue, const char* sql) {
    auto st = catalogue.prepared(sql);
    return st->step() ? st->int64(0) : -1;
}

} // namespace

void measure_filter(Catalogue& catalogue, Query& view, const Shape& shape, double grep_s,
                    std::vector<std::string>& problems) {
    const Saved saved = save(catalogue);

    // The starting criteria with a contents text no line holds: every record is read and every mark that is
    // not 0 written as 0, then the run, having selected nothing, is rolled back. The best of three.
    FilterCriteria criteria;
    criteria.dsc = QString::fromLatin1(kAbsentText);
    const std::int64_t marked = count_where(catalogue, "SELECT COUNT(*) FROM record WHERE SEL IS NOT 0");
    double filter_s = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto run_start = std::chrono::steady_clock::now();
        const std::int64_t selected = run_filter(catalogue, criteria);
        filter_s = std::min(filter_s, seconds_since(run_start));
        if (selected != 0) problems.push_back("the filter run selected records");
        if (count_where(catalogue, "SELECT COUNT(*) FROM record WHERE SEL IS NOT 0") != marked)
            problems.push_back("a filter run that selected nothing changed the marks");
    }

    view.open(catalogue, ViewKind::FullOrdered);
    view.last();
    auto start = std::chrono::steady_clock::now();
    const CountResult totals = count_records(view, catalogue);
    const double count_s = seconds_since(start);
    if (totals.view.items != shape.records || totals.all.items != shape.records || view.recNo() != 0)
        problems.push_back("count missed records");

    constexpr std::int64_t kThreshold = 300;
    const std::int64_t below = count_where(catalogue, "SELECT COUNT(*) FROM record WHERE DSP < 300");
    start = std::chrono::steady_clock::now();
    round_available(catalogue, kThreshold);
    const double round_s = seconds_since(start);
    if (count_where(catalogue, "SELECT COUNT(*) FROM record WHERE DSP < 300 AND DSP <> 0") != 0 || below <= 0)
        problems.push_back("round left small values");

    restore(catalogue, SEL, saved.sel);
    restore(catalogue, DSP, saved.dsp);

    std::printf(
        "(%c) filter run %.2f s vs grep %.2f s = %.2fx (goal 1.5x, best of 3), count %.3f s (goal 0.2), "
        "round %.3f s over %lld records set to 0 (goal 0.5)\n",
        shape.tag, filter_s, grep_s, grep_s > 0 ? filter_s / grep_s : 0.0, count_s, round_s,
        static_cast<long long>(below));
}

} // namespace ktb::bench

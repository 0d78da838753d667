#include "core/records/found_figures.h"

#include "core/catalogue/line_match.h"

#include <algorithm>

namespace ktb {

std::vector<LineFigures> line_figures(Catalogue& catalogue, std::int64_t id,
                                      const std::vector<std::int64_t>& lines) {
    std::vector<LineFigures> out(lines.size());
    if (lines.empty() || catalogue.layout() < 2) return out;
    const sql::ReadTransaction snapshot(catalogue.db());
    std::int64_t count = 0;
    std::uint64_t digest = 0;
    {
        auto m = catalogue.prepared(
            "SELECT lines, digest, edited, prior_dsc IS NOT NULL FROM medium WHERE record = ?1");
        m->bind(1, id);
        // Contents edited after the scan, by hand or by another program: no figure is shown beside a line
        // it may not belong to.
        if (!m->step() || m->int64(2) != 0 || m->int64(3) != 0) return out;
        count = m->int64(0);
        digest = static_cast<std::uint64_t>(m->int64(1));
    }
    {
        auto c = catalogue.prepared("SELECT DSC FROM contents WHERE id = ?1");
        c->bind(1, id);
        if (contents_digest(c->step() ? c->text(0) : std::string_view()) != digest) return out;
    }
    // The lines asked for, in order, each with its places among them.
    std::vector<std::pair<std::int64_t, std::size_t>> wanted;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] >= 0 && lines[i] < count) wanted.emplace_back(lines[i], i);
    std::sort(wanted.begin(), wanted.end());
    auto st = catalogue.prepared("SELECT pos, size, mtime, mtime_ns FROM entry WHERE record = ?1");
    st->bind(1, id);
    while (st->step()) {
        const std::int64_t pos = st->int64(0);
        auto it =
            std::lower_bound(wanted.begin(), wanted.end(), std::pair<std::int64_t, std::size_t>{pos, 0});
        for (; it != wanted.end() && it->first == pos; ++it) {
            LineFigures& f = out[it->second];
            f.size = st->integer(1);
            if (const auto s = st->integer(2))
                f.modified = Timestamp{*s, static_cast<std::uint32_t>(st->int64(3))};
        }
    }
    return out;
}

FoundFigures::FoundFigures(std::vector<SearchPlace> places, const std::atomic<bool>* stop)
    : places_(std::move(places)), stop_(stop) {}

FoundFigures::~FoundFigures() = default;

Catalogue* FoundFigures::catalogue(int place) {
    if (place != open_place_) {
        open_.reset();
        open_place_ = place;
        if (place >= 0 && static_cast<std::size_t>(place) < places_.size()) {
            try {
                open_ = Catalogue::open(places_[static_cast<std::size_t>(place)].path,
                                        Catalogue::Access::ReadOnly, sql::Patience{500, stop_});
            } catch (const std::exception&) {
                // The search says what is wrong with it; its matches go without figures.
            }
        }
    }
    return open_.get();
}

void FoundFigures::fill(std::vector<FoundRow>& rows) {
    // A record's matches come one after the other: its entries are read once for all of them.
    for (std::size_t from = 0; from < rows.size();) {
        std::size_t to = from;
        while (to < rows.size() && rows[to].place == rows[from].place && rows[to].id == rows[from].id)
            ++to;
        std::vector<std::int64_t> lines;
        std::vector<std::size_t> at;
        for (std::size_t i = from; i < to; ++i)
            if (rows[i].field == DSC) {
                lines.push_back(rows[i].line);
                at.push_back(i);
            }
        if (Catalogue* c = lines.empty() ? nullptr : catalogue(rows[from].place)) {
            try {
                const std::vector<LineFigures> figures = line_figures(*c, rows[from].id, lines);
                for (std::size_t k = 0; k < at.size(); ++k) {
                    rows[at[k]].size = figures[k].size;
                    rows[at[k]].modified = figures[k].modified;
                }
            } catch (const std::exception&) {
                // A busy or damaged catalogue: these matches go without figures.
            }
        }
        from = to;
    }
}

} // namespace ktb

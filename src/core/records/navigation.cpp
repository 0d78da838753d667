#include "core/records/navigation.h"

#include "core/catalogue/query.h"
#include "core/catalogue/search_index.h"
#include "core/records/checked_contents.h"
#include "core/records/search.h"

#include <algorithm>
#include <string_view>

namespace ktb {

std::optional<FindHit> find_from_current(Query& q, const QString& srch_text) {
    if (q.eof()) return std::nullopt;
    const DataSet::Batch batch(q);
    // Settles a pending edit first, so the record searched is the one stored.
    q.moveTo(q.recNo());
    if (srch_text.isEmpty()) {
        q.last();
        return std::nullopt;
    }
    const RecordSearch search(srch_text);
    Catalogue& cat = *q.catalogue();
    const sql::ReadTransaction snapshot(cat.db());
    CheckedContents contents(cat);
    // The records whose contents the index rules out are not read: their fields alone may hold the text.
    const auto candidates = search_candidates(cat.db(), srch_text);
    const auto may_hold = [&](std::int64_t id) {
        return !candidates || std::binary_search(candidates->begin(), candidates->end(), id);
    };
    for (;;) {
        const Row& r = q.row(q.recNo());
        if (search.in_field(r.bas)) return FindHit{BAS};
        if (search.in_field(r.cat)) return FindHit{CAT};
        std::optional<FindHit> hit;
        if (may_hold(r.id))
            search.found_lines(contents.read(r.id), [&hit](const FoundLine& l) {
                hit = FindHit{DSC, l.line,
                              QString::fromUtf8(l.text.data(), static_cast<qsizetype>(l.at)).size()};
                return false;
            });
        if (hit) return hit;
        q.next();
        if (q.eof()) return std::nullopt;
    }
}

} // namespace ktb

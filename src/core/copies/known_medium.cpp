/*
 * Matches a UUID or serial against the scans a catalogue keeps, and also renders a scan's day. The
 * query on the medium table gathers record ids with their scan times, and a pass over the full
 * view then picks the rows with those ids. The result is sorted by scan time.
 */
#include "core/copies/known_medium.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace ktb {

std::vector<KnownMedium> records_of_medium(Catalogue& catalogue, std::string_view uuid) {
    std::vector<KnownMedium> out;
    if (uuid.empty()) return out;
    // Taken before the layout check, so that the check, the query and the walk over the rows see
    // one state of the catalogue.
    const sql::ReadTransaction snapshot(catalogue.db());
    if (catalogue.layout() < 2) return out;
    std::unordered_map<std::int64_t, std::optional<Timestamp>> scanned;
    {
        // NOCASE folds the ASCII letters alone: a serial written in capitals is the same serial.
        auto st = catalogue.prepared(
            "SELECT record, scanned, scanned_ns FROM medium WHERE uuid = ?1 COLLATE NOCASE");
        st->bind(1, uuid);
        while (st->step()) {
            std::optional<Timestamp> t;
            if (const auto s = st->integer(1)) t = Timestamp{*s, static_cast<std::uint32_t>(st->int64(2))};
            // A second row for the same record is ignored, as emplace keeps the first.
            scanned.emplace(st->int64(0), t);
        }
    }
    if (scanned.empty()) return out;
    for (const Row& r : catalogue.rows(ViewKind::FullOrdered))
        if (const auto it = scanned.find(r.id); it != scanned.end())
            out.push_back(KnownMedium{r.id, r.text(NUM), r.bas, it->second});
    std::stable_sort(out.begin(), out.end(), [](const KnownMedium& a, const KnownMedium& b) {
        const auto key = [](const KnownMedium& m) {
            // A record without a scan time gets the lowest key, so it sorts after every dated one;
            // records with equal keys stay in the view's order.
            return m.scanned ? std::pair(m.scanned->seconds, m.scanned->nanoseconds)
                             : std::pair(std::numeric_limits<std::int64_t>::min(), 0U);
        };
        return key(a) > key(b);
    });
    return out;
}

QString scan_day(const Timestamp& t) {
    return QString::fromStdString(iso_8601(t)).section(u'T', 0, 0);
}

} // namespace ktb

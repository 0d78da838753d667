/*
 * Searches a list of catalogues one after another, gathering matches into a batch that goes to the
 * caller as time passes, and builds such a list without duplicates from the settings and the open
 * file. A catalogue that throws becomes a skipped entry in the same batch, and the loop moves on.
 * Reaching the limit or a stop ends the loop.
 */
#include "core/records/find_all.h"

#include "core/records/kept_catalogues.h"
#include "core/records/search.h"
#include "core/settings/cfg_file.h"

#include <QFileInfo>
#include <set>

namespace ktb {

namespace {

QString text_of(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The same file, however it is named.
QString identity(const QString& path) {
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, so a missing catalogue is
    // compared by its absolute path.
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

} // namespace

FindAllEnd find_all(const std::vector<SearchPlace>& places, QStringView text,
                    const std::function<void(FoundBatch&&)>& hand, const std::atomic<bool>& stop,
                    const FindAllOptions& options) {
    using Clock = std::chrono::steady_clock;
    FoundBatch batch;
    bool handed_rows = false;
    Clock::time_point last = Clock::now();
    auto hand_over = [&] {
        if (batch.rows.empty() && batch.skipped.empty()) return;
        handed_rows = handed_rows || !batch.rows.empty();
        hand(std::move(batch));
        batch = FoundBatch();
        last = Clock::now();
    };
    std::int64_t kept = 0;
    bool beyond = false;
    FindAllEnd end = FindAllEnd::Whole;
    for (std::size_t i = 0; i < places.size() && end == FindAllEnd::Whole; ++i) {
        const int place = static_cast<int>(i);
        const auto visit = [&](const FoundRecord& r) {
            for (const FoundText& t : r.texts) {
                // Tested before counting, so exactly `limit` matches still end as Whole: with a
                // limit of 2, the third match sets `beyond` and is not kept.
                if (kept == options.limit) {
                    beyond = true;
                    return false;
                }
                ++kept;
                batch.rows.push_back(FoundRow{place, r.row.id, r.row.num, r.row.text(NUM), r.row.bas, t.field,
                                              t.line, text_of(t.text)});
            }
            // The clock is read only when a record comes in; rows held back wait for a later
            // record, a skipped catalogue or the end.
            if (!handed_rows || Clock::now() - last >= options.hand_every) hand_over();
            return true;
        };
        try {
            const sql::Patience patience{options.busy_ms, &stop};
            // For "(scale) find all, every catalogue" as the person types: the catalogues stay open from one
            // search to the next. The plain way opens each for each search, as it is without `kept`.
            auto catalogue = options.kept
                                 ? options.kept->take(places[i].path, patience)
                                 : Catalogue::open(places[i].path, Catalogue::Access::ReadOnly, patience);
            // A false return covers both ways of breaking off, and `beyond` tells them apart.
            if (!search_view(*catalogue, places[i].view, text, visit, &stop))
                end = beyond ? FindAllEnd::Limit : FindAllEnd::Stopped;
            // Reached only without an exception, so a connection that failed is closed, not kept.
            if (options.kept) options.kept->keep(places[i].path, std::move(catalogue));
        } catch (const std::exception&) {
            // An interrupted wait or statement is the stop, not a fault of the catalogue.
            if (stop.load()) {
                end = FindAllEnd::Stopped;
                break;
            }
            batch.skipped.push_back(SkippedPlace{place, std::current_exception()});
            hand_over();
        }
    }
    if (end == FindAllEnd::Whole && stop.load()) end = FindAllEnd::Stopped;
    // After a stop the rows still waiting are dropped; a Limit end hands them over.
    if (end != FindAllEnd::Stopped) hand_over();
    return end;
}

std::vector<SearchPlace> every_catalogue(const Settings& settings, const QString& open_path) {
    std::vector<SearchPlace> out;
    std::set<QString> seen;
    auto add = [&](const QString& path) {
        // The first spelling of a file wins; later ones with the same identity are passed over.
        if (!path.isEmpty() && seen.insert(identity(path)).second)
            out.push_back({path, ViewKind::FullOrdered});
    };
    const bool listed =
        !open_path.isEmpty() &&
        std::any_of(settings.cfg_entries.begin(), settings.cfg_entries.end(), [&](const CfgEntry& e) {
            return !e.cfg_base.isEmpty() && identity(e.cfg_base) == identity(open_path);
        });
    // When listed, the open file is added by the loop below, at its entry's position and under
    // that entry's path.
    if (!listed) add(open_path);
    for (const CfgEntry& e : settings.cfg_entries)
        add(e.cfg_base);
    return out;
}

} // namespace ktb

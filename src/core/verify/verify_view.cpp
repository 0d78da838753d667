#include "core/verify/verify_view.h"

#include "core/base/work_behind.h"
#include "core/catalogue/query.h"

#include <algorithm>
#include <cstdint>

namespace ktb {

namespace {

VerifyLists verify_rows(Catalogue& catalogue, std::size_t count,
                        const std::function<const Row&(std::size_t place)>& row_at,
                        const std::vector<std::string>& files, const Catalogue::Progress& progress) {
    // The place of each record of the view, by record id: the walk comes in id order and follows along.
    std::vector<std::pair<std::int64_t, std::size_t>> places;
    places.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        places.emplace_back(row_at(i).id, i);
    std::sort(places.begin(), places.end());

    DirectoryMatch match(files);
    if (!files.empty()) {
        // The matching, which costs more than the reading, runs in a thread of its own on copies of the
        // contents.
        struct Record {
            std::size_t place = 0;
            std::string contents;
        };
        WorkBehind<Record> matching([&](Record& r) { match.add_record(r.place, r.contents); });
        auto next = places.begin();
        catalogue.walk_contents(
            [&](std::int64_t id, std::string_view contents) {
                while (next != places.end() && next->first < id)
                    ++next;
                if (next == places.end() || next->first != id) return;
                Record& r = matching.next();
                r.place = next->second;
                r.contents.assign(contents);
                matching.added(contents.size());
            },
            progress);
        matching.finish();
    }
    return match.sorted_lists([&](std::size_t place) {
        const Row& row = row_at(place);
        return row.num ? std::to_string(*row.num) : row.text(NUM).toStdString();
    });
}

} // namespace

VerifyLists verify_view(Catalogue& catalogue, const Query& view, const std::vector<std::string>& files,
                        const Catalogue::Progress& progress) {
    return verify_rows(
        catalogue, static_cast<std::size_t>(view.recordCount()),
        [&](std::size_t place) -> const Row& { return view.row(static_cast<int>(place)); }, files, progress);
}

VerifyLists verify_view(Catalogue& catalogue, ViewKind view, const std::vector<std::string>& files,
                        const Catalogue::Progress& progress) {
    const std::vector<Row> rows = catalogue.rows(view);
    return verify_rows(
        catalogue, rows.size(), [&](std::size_t place) -> const Row& { return rows[place]; }, files,
        progress);
}

} // namespace ktb

/*
 * Joins the rows of a view with a walk over the stored contents, both in id order, so one pass
 * over the sorted places finds each record's position. Contents of records outside the view are
 * passed over, and with no files the walk is skipped.
 */
#include "verify/verify_view.h"

#include "catalogue/query.h"

#include <algorithm>

namespace ktb {

VerifyLists verify_view(Catalogue& catalogue, const Query& view, const std::vector<std::string>& files,
                        const Catalogue::Progress& progress) {
    // The place of each record of the view, by record id: the walk comes in id order and follows along.
    std::vector<std::pair<std::int64_t, std::size_t>> places;
    places.reserve(static_cast<std::size_t>(view.recordCount()));
    for (int i = 0; i < view.recordCount(); ++i)
        places.emplace_back(view.row(i).id, static_cast<std::size_t>(i));
    std::sort(places.begin(), places.end());

    DirectoryMatch match(files);
    if (!files.empty()) {
        auto next = places.begin();
        catalogue.walk_contents(
            [&](std::int64_t id, std::string_view contents) {
                // Passes rows for which the walk brought no contents: with places for ids 2 and 5,
                // contents of id 5 skip 2.
                while (next != places.end() && next->first < id)
                    ++next;
                if (next != places.end() && next->first == id) match.add_record(next->second, contents);
            },
            progress);
    }
    return match.sorted_lists([&](std::size_t place) {
        const Row& row = view.row(static_cast<int>(place));
        return row.num ? std::to_string(*row.num) : row.text(NUM).toStdString();
    });
}

} // namespace ktb

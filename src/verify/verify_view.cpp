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
    auto next = places.begin();
    catalogue.walk(
        ViewKind::FullUnordered, !files.empty(),
        [&](const WalkedRecord& r) {
            while (next != places.end() && next->first < r.row.id)
                ++next;
            if (next != places.end() && next->first == r.row.id) match.add_record(next->second, r.contents);
        },
        progress);
    return match.lists(
        [&](std::size_t place) { return view.row(static_cast<int>(place)).text(NUM).toStdString(); });
}

} // namespace ktb

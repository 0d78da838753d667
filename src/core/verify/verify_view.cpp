#include "core/verify/verify_view.h"

#include "core/catalogue/query.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ktb {

namespace {

VerifyLists verify_rows(Catalogue& catalogue, std::size_t count,
                        const std::function<const Row&(std::size_t place)>& row_at,
                        const std::vector<std::string>& files, const Catalogue::Progress& progress) {
    // The place of each record of the view, by record id: the walk comes in id order and follows along. The
    // numbers are read in the same pass, where the rows are read in order, not after the walk, which has
    // passed every contents through the processor's caches.
    std::vector<std::pair<std::int64_t, std::size_t>> places;
    std::vector<std::optional<std::int64_t>> numbers;
    places.reserve(count);
    numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = row_at(i);
        places.emplace_back(row.id, i);
        numbers.push_back(row.num);
    }
    std::sort(places.begin(), places.end());

    DirectoryMatch match(files);
    if (!files.empty()) {
        // The matching runs in the walk itself, on the contents as the engine hands them over: a copy of
        // every contents for a thread of its own costs more than it saves once another program takes the
        // second core.
        auto next = places.begin();
        catalogue.walk_contents(
            [&](std::int64_t id, std::string_view contents) {
                while (next != places.end() && next->first < id)
                    ++next;
                if (next == places.end() || next->first != id) return;
                match.add_record(next->second, contents);
            },
            progress);
    }
    return match.sorted_lists([&](std::size_t place) {
        return numbers[place] ? std::to_string(*numbers[place]) : row_at(place).text(NUM).toStdString();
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

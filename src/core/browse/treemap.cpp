/*
 * Turns sizes into rectangles, and a folder with what lies below it into one flat list of tiles.
 * The folder given is laid out first; after that a queue hands over the folder tile with the
 * largest area, its items are read from the source, and their tiles are appended and may join the
 * queue in turn. Tiles name their parent by index, so the list only grows and is never reordered.
 * The work ends when no folder with room is left, when enough are opened, or when `stop` is set.
 */
#include "core/browse/treemap.h"

#include <algorithm>
#include <numeric>
#include <queue>

namespace ktb {

namespace {

// The worst ratio of the long side to the short of a row of areas summing to `sum`, `least` and `most` the
// smallest and largest of them, laid along a side of length `side`.
double worst(double sum, double least, double most, double side) {
    // The row is sum / side thick, so an area a is a * side / sum long. The largest area gives the
    // worst ratio one way, the smallest the other. Areas 8 and 4 along a side of 4 make a row 3
    // thick; the terms are 0.89 and 2.25, and 2.25 is the answer.
    const double s2 = sum * sum, w2 = side * side;
    return std::max(w2 * most / s2, s2 / (w2 * least));
}

} // namespace

std::vector<RectF> squarify(const std::vector<double>& sizes, const RectF& bounds) {
    std::vector<RectF> out(sizes.size());
    std::vector<std::size_t> order;
    double total = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] > 0) {
            order.push_back(i);
            total += sizes[i];
        }
    // With no positive size the total is 0, and the scale below would divide by it.
    if (order.empty() || bounds.w <= 0 || bounds.h <= 0) return out;
    // Indices are sorted rather than sizes, so each rectangle can go back to its size's place;
    // equal sizes keep the order they came in.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    const double scale = bounds.area() / total;
    RectF free = bounds;
    std::size_t start = 0; // the first of the row being gathered
    while (start < order.size()) {
        const double side = std::min(free.w, free.h);
        double sum = 0, least = 0, most = 0;
        std::size_t end = start;
        for (; end < order.size(); ++end) {
            const double a = sizes[order[end]] * scale;
            const double s = sum + a, l = end == start ? a : std::min(least, a), m = std::max(most, a);
            // A row grows until one more area would make its worst ratio larger; a tie still
            // joins, and the first area is taken whatever its ratio, so each round moves on. Four
            // sizes of 8 in 8 by 4: the ratio is 2 with one, 2 with two and 4.5 with three, so the
            // row closes at two, 4 thick.
            if (end > start && worst(s, l, m, side) > worst(sum, least, most, side)) break;
            sum = s;
            least = l;
            most = m;
        }
        // The last row takes what is left, so that no sliver is lost to rounding.
        const bool last = end == order.size();
        const bool across = free.w >= free.h; // the row stands as a column at the left
        double thickness = sum / side;
        if (last) thickness = across ? free.w : free.h;
        double at = across ? free.y : free.x;
        for (std::size_t k = start; k < end; ++k) {
            const double a = sizes[order[k]] * scale;
            double length = thickness > 0 ? a / thickness : 0;
            // The last of a row runs to the edge of the free space, taking up the rounding of
            // those before it.
            if (k + 1 == end) length = (across ? free.y + free.h : free.x + free.w) - at;
            out[order[k]] =
                across ? RectF{free.x, at, thickness, length} : RectF{at, free.y, length, thickness};
            at += length;
        }
        if (across) {
            // The row's strip is cut off the free space; the floor of 0 keeps rounding from making
            // it negative.
            free.x += thickness;
            free.w = std::max(0.0, free.w - thickness);
        } else {
            free.y += thickness;
            free.h = std::max(0.0, free.h - thickness);
        }
        start = end;
    }
    return out;
}

FileKind dominant_kind(const FolderTotals& totals) {
    // Other stands when no kind holds a byte. The comparison is strict, so of two equal kinds the
    // one earlier in FileKind wins.
    std::size_t best = static_cast<std::size_t>(FileKind::Other);
    std::int64_t most = 0;
    for (std::size_t k = 0; k < kFileKinds; ++k)
        if (totals.kinds[k] > most) {
            most = totals.kinds[k];
            best = k;
        }
    return static_cast<FileKind>(best);
}

Treemap lay_out_treemap(MediumSource& source, const FolderRead& folder, const RectF& bounds,
                        const TreemapOptions& options, const std::atomic<bool>* stop) {
    Treemap map;
    map.bounds = bounds;
    // Lays out what one folder holds inside `room`, as the tiles of the folder `parent`.
    const auto lay_out = [&](const std::vector<BrowseItem>& items, const RectF& room, int parent, int depth) {
        std::vector<double> sizes;
        sizes.reserve(items.size());
        for (const BrowseItem& item : items)
            sizes.push_back(static_cast<double>(item.bytes()));
        const std::vector<RectF> rects = squarify(sizes, room);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (sizes[i] <= 0) continue;
            const BrowseItem& item = items[i];
            TreemapTile t;
            t.rect = rects[i];
            t.parent = parent;
            t.depth = depth;
            t.folder = item.is_folder();
            t.kind =
                t.folder ? (item.totals ? dominant_kind(*item.totals) : FileKind::Other) : item.file_kind;
            t.bytes = item.bytes();
            t.name = item.name;
            t.key = item.key;
            t.line = item.line;
            map.tiles.push_back(std::move(t));
        }
    };
    lay_out(folder.items, bounds, -1, 0);

    // The folders with room to show what they hold, the largest opened first.
    const auto inner = [&](const RectF& r) {
        // With the default options a tile of 100 by 60 leaves 96 by 42 inside, and one needs at
        // least 32 by 46 to be opened.
        return RectF{r.x + options.margin, r.y + options.header, r.w - 2 * options.margin,
                     r.h - options.header - options.margin};
    };
    const auto roomy = [&](const TreemapTile& t) {
        const RectF in = inner(t.rect);
        return t.folder && in.w >= options.smallest && in.h >= options.smallest;
    };
    // The queue holds indices because the tile list may move in memory as it grows. A tile's
    // rectangle must not change once queued, or the queue's order would no longer hold.
    const auto smaller = [&](int a, int b) { return map.tiles[a].rect.area() < map.tiles[b].rect.area(); };
    std::priority_queue<int, std::vector<int>, decltype(smaller)> waiting(smaller);
    for (std::size_t i = 0; i < map.tiles.size(); ++i)
        if (roomy(map.tiles[i])) waiting.push(static_cast<int>(i));
    std::size_t opened = 0;
    while (!waiting.empty() && opened < options.folders) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        const int at = waiting.top();
        waiting.pop();
        const FolderRead held = source.folder(map.tiles[at].key);
        // Counts just the items lay_out gives a tile, so the limit is tested against the exact
        // number before anything is added.
        std::size_t filling = 0;
        for (const BrowseItem& item : held.items)
            filling += item.bytes() > 0 ? 1 : 0;
        // A folder too full for the limit is passed over without counting as opened; smaller ones
        // behind it still get their turn.
        if (map.tiles.size() + filling > options.tiles) continue;
        ++opened;
        map.tiles[at].opened = true;
        const std::size_t first = map.tiles.size();
        // inner() returns a rectangle of its own, so it stays valid while the appended tiles move
        // the list.
        lay_out(held.items, inner(map.tiles[at].rect), at, map.tiles[at].depth + 1);
        for (std::size_t i = first; i < map.tiles.size(); ++i)
            if (roomy(map.tiles[i])) waiting.push(static_cast<int>(i));
    }
    return map;
}

} // namespace ktb

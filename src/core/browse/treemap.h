#pragma once
// What fills a folder, as a squarified treemap (Bruls, Huizing and van Wijk): each file a rectangle whose
// area is its size, each folder one holding its own, as deep as a folder's rectangle has room to show what
// it holds. Plain geometry: the window paints what this lays out.
#include "core/browse/medium_source.h"

#include <atomic>
#include <vector>

namespace ktb {

struct RectF {
    double x = 0, y = 0, w = 0, h = 0;
    double area() const { return w * h; }
    bool operator==(const RectF&) const = default;
};

// Rectangles for `sizes` tiling `bounds`, one for each size in the same order, each of an area in proportion
// to its size; a size of 0 or less gets an empty rectangle. Rows are laid along the shorter side so that the
// rectangles come out near squares; the sizes in falling order give the squarest.
std::vector<RectF> squarify(const std::vector<double>& sizes, const RectF& bounds);

struct TreemapTile {
    RectF rect;
    int parent = -1; // the tile of the folder it is in; -1 for a tile of the folder laid out
    int depth = 0;   // 0 in the folder laid out
    bool folder = false;
    bool opened = false;             // a folder whose own tiles are laid inside it
    FileKind kind = FileKind::Other; // a file's; for a folder, the kind that fills most of it
    std::int64_t bytes = 0;
    std::string name;            // as stored on the medium
    FolderKey key = kRootFolder; // a folder's
    std::int64_t line = -1;
};

struct TreemapOptions {
    double header = 16;         // the strip at the top of an opened folder, where its name goes
    double margin = 2;          // between a folder's edge and what it holds
    double smallest = 28;       // the room, across and down, a folder needs to show what it holds
    std::size_t folders = 400;  // folders opened at most, the largest first
    std::size_t tiles = 60'000; // tiles laid out at most: a folder whose files would pass it stays closed
};

struct Treemap {
    RectF bounds;
    std::vector<TreemapTile> tiles; // a folder's tile comes before the tiles inside it
};

// The treemap of `folder`, read from `source`, in `bounds`. Entries that fill nothing get no tile. `stop`,
// set from another thread, ends it soon with what is laid out by then.
Treemap lay_out_treemap(MediumSource& source, const FolderRead& folder, const RectF& bounds,
                        const TreemapOptions& options = {}, const std::atomic<bool>* stop = nullptr);

// The kind of file that fills most of `totals`; Other when it holds no byte.
FileKind dominant_kind(const FolderTotals& totals);

} // namespace ktb

// The treemap's rectangles: each size gets a rectangle whose area is in proportion to it, inside what holds
// it, none lost, none of zero size laid out, near squares; a folder shows what it holds inside its own
// rectangle when it has room for it.
#include "core/browse/medium_source.h"
#include "core/browse/memory_tree.h"
#include "core/browse/treemap.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace ktb::test {
namespace {

constexpr double kEps = 1e-6;

bool inside(const RectF& in, const RectF& out) {
    return in.x >= out.x - kEps && in.y >= out.y - kEps && in.x + in.w <= out.x + out.w + kEps &&
           in.y + in.h <= out.y + out.h + kEps;
}

double overlap(const RectF& a, const RectF& b) {
    const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

double aspect(const RectF& r) {
    return std::max(r.w, r.h) / std::min(r.w, r.h);
}

// Every positive size has a rectangle of its share of the bounds, inside them, none over another; a size of
// zero or less has none.
void expect_tiled(const std::vector<double>& sizes, const RectF& bounds, const char* name) {
    const std::vector<RectF> rects = squarify(sizes, bounds);
    ASSERT_EQ(rects.size(), sizes.size()) << name;
    double total = 0;
    for (const double s : sizes)
        total += std::max(s, 0.0);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] <= 0) {
            EXPECT_EQ(rects[i].area(), 0) << name << " " << i;
            continue;
        }
        EXPECT_NEAR(rects[i].area(), sizes[i] / total * bounds.area(), bounds.area() * 1e-9)
            << name << " " << i;
        EXPECT_GT(rects[i].w, 0) << name << " " << i;
        EXPECT_GT(rects[i].h, 0) << name << " " << i;
        EXPECT_TRUE(inside(rects[i], bounds)) << name << " " << i;
        for (std::size_t j = i + 1; j < sizes.size(); ++j)
            EXPECT_LT(overlap(rects[i], rects[j]), bounds.area() * 1e-9) << name << " " << i << " " << j;
    }
}

TEST(Squarify, EverySizeGetsItsShareOfTheBoundsAndNoneIsLost) {
    std::mt19937 random(7);
    std::vector<double> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(std::pow(10.0, std::uniform_real_distribution<double>(0, 6)(random)));
    const struct {
        const char* name;
        std::vector<double> sizes;
        RectF bounds;
    } cases[] = {
        {"one", {42}, {10, 20, 300, 200}},
        {"the paper's example", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4}},
        {"in no order, with zeros and less", {1, 0, 30, -4, 5, 0, 12}, {0, 0, 400, 100}},
        {"tall", {3, 1, 4, 1, 5, 9, 2, 6}, {5, 5, 40, 700}},
        {"many of very different sizes", many, {0, 0, 800, 500}},
    };
    for (const auto& c : cases)
        expect_tiled(c.sizes, c.bounds, c.name);
    EXPECT_TRUE(squarify({0, 0}, {0, 0, 10, 10})[0].area() == 0);
    EXPECT_EQ(squarify({1, 2}, {0, 0, 0, 10})[1].area(), 0);
}

TEST(Squarify, EqualSizesComeOutAsSquares) {
    // Sixteen equal sizes in a square: a grid of four by four, not sixteen slices.
    const std::vector<RectF> rects = squarify(std::vector<double>(16, 1.0), {0, 0, 400, 400});
    for (const RectF& r : rects)
        EXPECT_NEAR(aspect(r), 1.0, 1e-9);
    // The sizes of the paper's example never make a rectangle longer than three times its width.
    for (const RectF& r : squarify({6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4}))
        EXPECT_LT(aspect(r), 3.0);
}

// A medium whose folder "Big" holds most of the bytes, "Small" little, and an empty file (the first, of size
// 0).
class Treemaps : public ::testing::Test {
protected:
    void SetUp() override {
        ScannedMedium scan = scan_of_tree({"empty.txt", "Big/", "Small/", "Big/Inner/", "Big/a.jpg",
                                           "Big/b.mp3", "Small/s.doc", "Big/Inner/x.zip", "Big/Inner/y.exe"});
        StoredScan stored;
        stored.entries = std::move(scan.entries);
        stored.line.resize(stored.entries.size());
        std::iota(stored.line.begin(), stored.line.end(), 0);
        handle.memory = std::make_shared<const MemoryTree>(MemoryTree::of_scan(stored));
        source = source_of(handle, nullptr);
    }
    MediumHandle handle;
    std::unique_ptr<MediumSource> source;
};

TEST_F(Treemaps, EachFolderHoldsItsOwnInsideItWhenItHasRoom) {
    TreemapOptions options;
    const RectF bounds{0, 0, 600, 400};
    const Treemap map = lay_out_treemap(*source, source->folder(kRootFolder), bounds, options);
    std::map<std::string, const TreemapTile*> by_name;
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        const TreemapTile& t = map.tiles[i];
        by_name[t.name] = &t;
        EXPECT_GT(t.bytes, 0) << t.name;
        EXPECT_GT(t.rect.area(), 0) << t.name;
        if (t.parent < 0) {
            EXPECT_TRUE(inside(t.rect, bounds)) << t.name;
            continue;
        }
        // Inside the room its folder keeps for what it holds, below the folder's name.
        const TreemapTile& p = map.tiles[static_cast<std::size_t>(t.parent)];
        ASSERT_LT(t.parent, static_cast<int>(i)) << t.name;
        EXPECT_TRUE(p.opened) << t.name;
        EXPECT_EQ(t.depth, p.depth + 1) << t.name;
        const RectF room{p.rect.x + options.margin, p.rect.y + options.header, p.rect.w - 2 * options.margin,
                         p.rect.h - options.header - options.margin};
        EXPECT_TRUE(inside(t.rect, room)) << t.name;
        EXPECT_NEAR(t.rect.area() / room.area(), static_cast<double>(t.bytes) / static_cast<double>(p.bytes),
                    1e-9)
            << t.name;
    }
    // Every file that fills something is there once, the empty one not at all.
    for (const char* name : {"Big", "Small", "Inner", "a.jpg", "b.mp3", "s.doc", "x.zip", "y.exe"})
        EXPECT_TRUE(by_name.contains(name)) << name;
    EXPECT_FALSE(by_name.contains("empty.txt"));
    EXPECT_EQ(map.tiles.size(), 8u);
    EXPECT_EQ(by_name["a.jpg"]->kind, FileKind::Pictures);
    EXPECT_EQ(by_name["Inner"]->kind, FileKind::Programs); // y.exe is larger than x.zip
    EXPECT_EQ(by_name["Big"]->bytes, 4000 + 5000 + 7000 + 8000);
}

TEST_F(Treemaps, AFolderWithoutRoomStaysClosed) {
    // Too small a picture for any folder to show what it holds; then room, but no folder may be opened.
    TreemapOptions cramped;
    cramped.smallest = 1000;
    TreemapOptions none;
    none.folders = 0;
    for (const TreemapOptions& options : {cramped, none}) {
        const Treemap map = lay_out_treemap(*source, source->folder(kRootFolder), {0, 0, 600, 400}, options);
        ASSERT_EQ(map.tiles.size(), 2u); // Big and Small
        for (const TreemapTile& t : map.tiles) {
            EXPECT_TRUE(t.folder);
            EXPECT_FALSE(t.opened);
        }
    }
}

} // namespace
} // namespace ktb::test

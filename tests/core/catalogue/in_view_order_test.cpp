// Records read in storage order and put back into a view's order, as a walk with contents does it.
#include "core/catalogue/in_view_order.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <random>

namespace ktb::test {
namespace {

std::string contents_of(std::int64_t id) {
    return "contents of " + std::to_string(id) + "\r\n";
}

struct Walked {
    std::vector<std::int64_t> ids;
    std::vector<std::string> contents;
    std::vector<std::int64_t> looked_up;
};

// Feeds the records `stored` (ids rising) in, with contents named after each id, and gathers what comes out.
Walked put_in_order(const std::vector<std::int64_t>& order, const std::vector<std::int64_t>& stored,
                    std::size_t copy_bound) {
    Walked out;
    std::string looked; // what a look-up hands back lives until the next one, as the catalogue's does
    const InViewOrder::Visit visit = [&](const WalkedRecord& r) {
        out.ids.push_back(r.row.id);
        out.contents.emplace_back(r.contents);
    };
    const InViewOrder::Lookup lookup = [&](std::int64_t id) {
        out.looked_up.push_back(id);
        looked = contents_of(id);
        return std::string_view(looked);
    };
    InViewOrder in_order(order, visit, lookup, copy_bound);
    for (const std::int64_t id : stored) {
        Row row;
        row.id = id;
        // Storage's own buffer is written over by the next record: a waiting record must keep a copy.
        std::string buffer = contents_of(id);
        in_order.add(row, buffer);
        buffer.assign(buffer.size(), '#');
    }
    in_order.finish();
    return out;
}

TEST(InViewOrder, GivesTheViewsOrderWhateverTheStorageOrder) {
    using V = std::vector<std::int64_t>;
    struct Case {
        const char* what;
        V order, stored, want;
    };
    const Case cases[] = {
        {"in storage order", {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"reversed", {4, 3, 2, 1}, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"one record far ahead", {2, 3, 4, 5, 1}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 1}},
        {"a record of the view never comes", {3, 1, 2}, {1, 2}, {1, 2}},
        {"a record outside the view is passed over", {2, 1}, {1, 2, 7}, {2, 1}},
        {"an empty view", {}, {1, 2}, {}},
    };
    for (const Case& c : cases)
        for (const std::size_t bound : {InViewOrder::kCopyBound, std::size_t{0}}) {
            const Walked w = put_in_order(c.order, c.stored, bound);
            EXPECT_EQ(w.ids, c.want) << c.what << ", bound " << bound;
            for (std::size_t i = 0; i < w.ids.size(); ++i)
                EXPECT_EQ(w.contents[i], contents_of(w.ids[i])) << c.what << ", bound " << bound;
        }
}

TEST(InViewOrder, ReadsAgainOnlyTheContentsBeyondTheBound) {
    // Records 1 to 4 all wait for 5; the bound holds the copies of two of them.
    const std::size_t one = contents_of(1).size();
    const Walked w = put_in_order({5, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, 2 * one);
    EXPECT_EQ(w.ids, (std::vector<std::int64_t>{5, 1, 2, 3, 4}));
    EXPECT_EQ(w.looked_up, (std::vector<std::int64_t>{3, 4}));
    for (std::size_t i = 0; i < w.ids.size(); ++i)
        EXPECT_EQ(w.contents[i], contents_of(w.ids[i]));
}

TEST(InViewOrder, AMostlyOrderedViewOfManyRecordsComesOutWhole) {
    std::mt19937 rng(7);
    std::vector<std::int64_t> order(2000);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::int64_t>(i) * 3 + 1;
    for (std::size_t i = 0; i < order.size(); ++i)
        std::swap(order[i], order[std::min(order.size() - 1, i + rng() % 50)]);
    std::vector<std::int64_t> stored = order;
    std::sort(stored.begin(), stored.end());
    for (const std::size_t bound : {InViewOrder::kCopyBound, std::size_t{200}}) {
        const Walked w = put_in_order(order, stored, bound);
        EXPECT_EQ(w.ids, order);
        for (std::size_t i = 0; i < w.ids.size(); ++i)
            ASSERT_EQ(w.contents[i], contents_of(w.ids[i]));
    }
}

} // namespace
} // namespace ktb::test

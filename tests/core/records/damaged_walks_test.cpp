// A catalogue with a damaged page, whose ids no longer rise in storage order: every walk over the records
// that meets it stops with the "damaged" error, rather than answer from part of the file as if whole.
#include "core/catalogue/engine_error.h"
#include "core/catalogue/query.h"
#include "core/records/bulk_runs.h"
#include "core/records/find_all.h"
#include "core/records/navigation.h"
#include "core/records/search.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// What a run ended in: "whole", "damaged", or another error's text.
std::string ending(const std::function<void()>& run) {
    try {
        run();
        return "whole";
    } catch (const EngineError& e) {
        return e.key() == Msg::damaged ? "damaged" : e.what();
    }
}

TEST(DamagedCatalogue, EveryWalkThatMeetsTheDamageSaysSo) {
    std::vector<RecordSpec> records;
    for (int i = 1; i <= 100; ++i)
        records.push_back(full(i, QStringLiteral("disk %1").arg(i), {}, 1440, i,
                               QStringLiteral("docs\\file%1.txt").arg(i), i % 2));
    struct Case {
        const char* table;
        std::vector<std::pair<int, int>> changes;
        bool in_selection; // the damage lies among the selected records
    };
    const Case cases[] = {
        {"contents", {{40, 90}}, true},           // the contents of 41 to 89 would seem to be missing
        {"contents", {{40, 90}, {70, 20}}, true}, // two, one of them back
        {"contents", {{99, 30}}, true},           // the last record but one
        {"record", {{40, 90}}, false},            // an unselected record takes another's id
        {"record", {{61, 3}}, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("garbled.db"));
        make_catalogue(path, records);
        garble_ids(path, c.table, c.changes);
        const std::string where = std::string(c.table) + " " + std::to_string(c.changes[0].first);
        const bool contents = std::string_view(c.table) == "contents";
        const std::string meets = "damaged";
        auto cat = Catalogue::open(path);
        const auto search = [&](ViewKind view) {
            return ending([&] {
                search_view(*cat, view, QStringLiteral("FILE"), [](const FoundRecord&) { return true; });
            });
        };
        EXPECT_EQ(search(ViewKind::FullOrdered), meets) << where;
        EXPECT_EQ(search(ViewKind::Selection), c.in_selection ? meets : "whole") << where;

        // Find reads each record's contents where the view's rows say: a damaged contents table.
        if (contents) {
            Query q;
            q.open(*cat, ViewKind::FullOrdered);
            EXPECT_EQ(ending([&] { find_from_current(q, QStringLiteral("zq")); }), meets) << where;
        }

        // Count reads no contents: only a damaged record table stops it. Round writes nothing then.
        Query q;
        q.open(*cat, ViewKind::FullOrdered);
        CountResult counted;
        EXPECT_EQ(ending([&] { counted = count_records(q, *cat); }), contents ? "whole" : meets) << where;
        if (contents) {
            EXPECT_EQ(counted.all.available, 5050) << where;
        }
        const QByteArray before = stored_bytes(path, "SELECT group_concat(DSP) FROM record");
        EXPECT_EQ(ending([&] { round_available(*cat, 1000); }), contents ? "whole" : meets) << where;
        if (!contents) {
            EXPECT_EQ(stored_bytes(path, "SELECT group_concat(DSP) FROM record"), before) << where;
        }

        // Find all names the catalogue among those not searched, and goes on with the next.
        const QString good = dir.file(QStringLiteral("good.db"));
        make_catalogue(good, {rec(1, "Good", {}, "docs\\file1.txt")});
        std::vector<SkippedPlace> skipped;
        std::vector<int> places_found;
        const std::atomic<bool> stop{false};
        find_all(
            {{path}, {good}}, QStringLiteral("file"),
            [&](FoundBatch&& b) {
                for (const FoundRow& r : b.rows)
                    places_found.push_back(r.place);
                skipped.insert(skipped.end(), b.skipped.begin(), b.skipped.end());
            },
            stop);
        ASSERT_EQ(skipped.size(), 1u) << where;
        EXPECT_EQ(skipped[0].place, 0) << where;
        EXPECT_EQ(ending([&] { std::rethrow_exception(skipped[0].error); }), meets) << where;
        ASSERT_FALSE(places_found.empty()) << where;
        EXPECT_EQ(places_found.back(), 1) << where;
    }
}

} // namespace
} // namespace ktb::test

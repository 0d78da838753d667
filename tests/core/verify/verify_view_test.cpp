// Go over a whole view: the contents read in one pass and matched in a thread of their own, the lists as the
// matching of each record in the view's order gives them.
#include "core/catalogue/query.h"
#include "core/verify/verify_view.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace ktb::test {
namespace {

TEST(VerifyView, AViewWhoseContentsFillManyChunksGivesTheListsOfTheMatchingAlone) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("many.db"));
    // Contents far larger than one chunk of the matching thread, numbers out of storage order.
    std::vector<RecordSpec> records;
    for (int i = 0; i < 400; ++i) {
        QString dsc;
        for (int l = 0; l < 60; ++l)
            dsc += QStringLiteral("folder %1\\file%2.dat\r\n").arg(i).arg((i * 7 + l) % 500);
        records.push_back(rec((i * 37) % 400 + 1, QString(), QString(), dsc, i % 3 == 0 ? 1 : 0));
    }
    make_catalogue(path, records);
    auto catalogue = Catalogue::open(path);
    std::vector<std::string> files;
    for (int f = 0; f < 600; f += 3)
        files.push_back("FILE" + std::to_string(f) + ".DAT");

    for (const ViewKind kind : {ViewKind::FullOrdered, ViewKind::Selection}) {
        Query view;
        view.open(*catalogue, kind);
        DirectoryMatch alone(files);
        for (int i = 0; i < view.recordCount(); ++i)
            alone.add_record(static_cast<std::size_t>(i), catalogue->contents(view.row(i).id).toStdString());
        const VerifyLists want = alone.sorted_lists(
            [&](std::size_t place) { return std::to_string(*view.row(static_cast<int>(place)).num); });
        ASSERT_GT(want.match.size(), 1000u);
        EXPECT_EQ(verify_view(*catalogue, view, files), want) << static_cast<int>(kind);
        EXPECT_EQ(verify_view(*catalogue, kind, files), want) << "read here, " << static_cast<int>(kind);
    }
}

} // namespace
} // namespace ktb::test

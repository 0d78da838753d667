// A medium shown as the window shows it, without the window: read away from the asking thread, its root
// first, then each folder chosen, the way down to an entry's line, the treemap of the folder chosen, and a
// medium scanned again meanwhile, shown afresh. The media table read again keeps up with the file.
#include "core/browse/media_table.h"
#include "core/browse/medium_browser.h"
#include "core/catalogue/catalogue.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <set>

namespace ktb::test {
namespace {

template <typename Done> bool events_until(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

std::int64_t id_of(Catalogue& c, std::int64_t num) {
    for (const Row& r : c.rows(ViewKind::FullOrdered))
        if (r.num == num) return r.id;
    ADD_FAILURE() << "no record " << num;
    return 0;
}

const std::vector<std::string> kTree = {"Photos/",      "README.TXT",        "Photos/2019/",
                                        "Photos/a.jpg", "Photos/2019/b.jpg", "Photos/2019/c.mkv"};

class Browsing : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(path, {rec(4, "scanned"), rec(5, "older", {}, "[docs]\r\ndocs\\a.txt\r\n")});
        const auto c = Catalogue::open(path);
        id = id_of(*c, 4);
        c->update(id, *c->stored(id), FieldChanges{}, &scan);
        browser.set_error_handler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                errors.push_back(x.what());
            }
        });
        QObject::connect(&browser, &MediumBrowser::chosenChanged, [this](int node, int row) {
            chosen.push_back({node, row});
        });
    }
    bool settled() {
        return events_until([&] { return !browser.busy(); });
    }
    // The names of the entries of the folder chosen.
    std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (int r = 0; r < browser.files().rowCount(); ++r)
            out.push_back(browser.files().item(r).name);
        return out;
    }

    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    ScannedMedium scan = scan_of_tree(kTree);
    std::int64_t id = 0;
    MediumBrowser browser;
    std::vector<std::string> errors;
    std::vector<std::pair<int, int>> chosen;
};

TEST_F(Browsing, TheRootFirstThenEachFolderAsItIsChosenOrOpened) {
    browser.show(path, id, QStringLiteral("HOLIDAYS"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(browser.state());
    EXPECT_TRUE(browser.state()->sizes());
    EXPECT_EQ(entries(), (std::vector<std::string>{"Photos", "README.TXT"}));
    FolderModel& tree = browser.folders();
    ASSERT_EQ(tree.rowCount(), 1);
    EXPECT_EQ(tree.index(0, 0).data().toString(), QStringLiteral("HOLIDAYS"));
    const QModelIndex photos = tree.index(0, 0, tree.index(0, 0));
    ASSERT_TRUE(photos.isValid());
    // Opened in the tree: its folders come, the entries shown stay those of the root.
    ASSERT_TRUE(tree.canFetchMore(photos));
    tree.fetchMore(photos);
    ASSERT_TRUE(settled());
    EXPECT_EQ(tree.rowCount(photos), 1);
    EXPECT_EQ(entries(), (std::vector<std::string>{"Photos", "README.TXT"}));
    // Chosen: its entries come.
    browser.choose(tree.node_of(photos));
    ASSERT_TRUE(settled());
    EXPECT_EQ(entries(), (std::vector<std::string>{"2019", "a.jpg"}));
    EXPECT_EQ(chosen.back(), (std::pair{tree.node_of(photos), -1}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Browsing, AnEntrysLineLeadsDownToItsFolderWhereItIsChosen) {
    // c.mkv stands on line 5, two folders down.
    browser.show(path, id, QStringLiteral("HOLIDAYS"), 5);
    ASSERT_TRUE(settled());
    EXPECT_EQ(entries(), (std::vector<std::string>{"b.jpg", "c.mkv"}));
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back().first, browser.chosen());
    EXPECT_EQ(chosen.back().second, 1);
    EXPECT_EQ(browser.folders().path_of(browser.chosen()), "Photos/2019");
    // A record without entries finds its lines' entries the same way.
    make_catalogue(dir.file(QStringLiteral("other.db")), {rec(5, "older", {}, "[docs]\r\ndocs\\a.txt\r\n")});
    const auto c = Catalogue::open(dir.file(QStringLiteral("other.db")));
    browser.show(dir.file(QStringLiteral("other.db")), id_of(*c, 5), QStringLiteral("5"), 1);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(browser.state()->sizes());
    EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(chosen.back().second, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Browsing, TheTreemapIsThatOfTheFolderChosen) {
    browser.show(path, id, QStringLiteral("HOLIDAYS"));
    browser.lay_out(400, 300);
    ASSERT_TRUE(settled());
    ASSERT_FALSE(browser.treemap().tiles.empty());
    EXPECT_EQ(browser.treemap_node(), 0);
    EXPECT_EQ(browser.treemap().tiles.front().depth, 0);
    const int photos = browser.folders().node(0).children.at(0);
    browser.choose(photos);
    ASSERT_TRUE(settled());
    EXPECT_EQ(browser.treemap_node(), photos);
    std::set<std::string> top;
    for (const TreemapTile& t : browser.treemap().tiles)
        if (t.depth == 0) top.insert(t.name);
    EXPECT_EQ(top, (std::set<std::string>{"2019", "a.jpg"}));
}

TEST_F(Browsing, AMediumScannedAgainMeanwhileIsShownAfresh) {
    browser.show(path, id, QStringLiteral("HOLIDAYS"));
    ASSERT_TRUE(settled());
    int shown = 0;
    QObject::connect(&browser, &MediumBrowser::shown, [&] { ++shown; });
    {
        const auto c = Catalogue::open(path);
        const ScannedMedium again = scan_of_tree({"Other/", "Other/z.txt"});
        c->update(id, *c->stored(id), FieldChanges{}, &again);
    }
    // The next read finds another medium: it is opened again, at its root.
    browser.choose(browser.folders().node(0).children.at(0));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(entries(), std::vector<std::string>{"Other"});
    EXPECT_TRUE(errors.empty());
}

TEST(MediaTableReading, ReadsEveryRecordAndTheStampOfTheMediumWatched) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, numbered({3, 1, 2}));
    MediaTable table;
    std::vector<std::optional<MediumStamp>> heard;
    QObject::connect(&table, &MediaTable::loaded, [&](std::optional<MediumStamp> s) { heard.push_back(s); });
    const auto c = Catalogue::open(path);
    table.reload(path, id_of(*c, 2));
    ASSERT_TRUE(events_until([&] { return !heard.empty(); }));
    EXPECT_EQ(table.model().rowCount(), 3);
    ASSERT_TRUE(heard.back());
    const MediumStamp before = *heard.back();
    EXPECT_TRUE(before.record);
    // Its contents changed: the stamp tells.
    exec_sql(
        path,
        ("INSERT INTO contents (id, DSC) VALUES (" + std::to_string(id_of(*c, 2)) + ", 'x.txt')").c_str());
    table.reload(path, id_of(*c, 2));
    ASSERT_TRUE(events_until([&] { return heard.size() == 2; }));
    EXPECT_NE(*heard.back(), before);
    // Gone: the stamp says so.
    exec_sql(path, "DELETE FROM record WHERE NUM = 2");
    table.reload(path, id_of(*c, 3));
    table.reload(path, id_of(*c, 1)); // the read under way gives way
    ASSERT_TRUE(events_until([&] { return heard.size() == 3; }));
    EXPECT_EQ(table.model().rowCount(), 2);
    EXPECT_TRUE(heard.back()->record);
}

} // namespace
} // namespace ktb::test

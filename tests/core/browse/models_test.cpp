// The models of Browse without a window: the media table sorted by any column and narrowed by the filter, a
// folder's entries sorted, the folders' tree read as it is opened, and sizes as a person reads them.
#include "core/browse/files_model.h"
#include "core/browse/folder_model.h"
#include "core/browse/media_model.h"
#include "core/browse/readable.h"
#include "core/catalogue/catalogue.h"
#include "support/fixtures.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// The catalogue is asked by row id, so the record's number is looked up by going through the rows.
// A number that is not there fails the test without stopping it, and the caller goes on with 0.
std::int64_t id_of(Catalogue& c, std::int64_t num) {
    for (const Row& r : c.rows(ViewKind::FullOrdered))
        if (r.num == num) return r.id;
    ADD_FAILURE() << "no record " << num;
    return 0;
}

// Label and time are set over whatever scan_of_tree gave, so that the media of a test differ in
// every column a scan fills.
ScannedMedium scanned(const char* label, std::int64_t when, std::vector<std::string> tree) {
    ScannedMedium s = scan_of_tree(tree);
    s.medium.label = label;
    s.medium.scanned = Timestamp{when, 0};
    return s;
}

// The numbers of the rows as a model shows them.
std::vector<std::int64_t> shown(const QAbstractItemModel& m) {
    // Reads through the base class, so the media model and the sorting model over it are read the
    // same way. The cell's text is turned back into a number; text that is no number would come
    // out as 0.
    std::vector<std::int64_t> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.push_back(m.index(r, MediaModel::Number).data().toString().toLongLong());
    return out;
}

// Four records chosen so that a wrong comparison shows: capacities whose order as text is not
// their order as numbers, texts in mixed case, and two records without a scan. Record 7 also lacks
// capacity and free space.
class Media : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored out of number order; 20 and 3 scanned, 9 not.
        make_catalogue(path, {full(20, "zeta", "b", 700, 5), full(3, "Alpha", "a", 1440, 100),
                              full(9, "beta", "C", 100000, 0), rec(7, "gamma")});
        // This catalogue closes when SetUp ends. The model keeps the rows it was given, and a test
        // that changes the file opens it again to read it.
        const auto c = Catalogue::open(path);
        const auto scan = [&](std::int64_t num, const ScannedMedium& s) {
            c->update(id_of(*c, num), *c->stored(id_of(*c, num)), FieldChanges{}, &s);
        };
        // By plain character codes HOLIDAYS would come before backup; with case folded it comes
        // after. Record 20 is also the later scan with more entries and bytes, so the scan's
        // columns all put 3 before 20.
        scan(20, scanned("HOLIDAYS", 1'700'000'000, {"a/", "a/b", "c", "d"}));
        scan(3, scanned("backup", 1'600'000'000, {"x"}));
        model.set_rows(read_media(*c));
        sorted.setSourceModel(&model);
    }
    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    MediaModel model;
    // Declared after the model it reads from, so it is destroyed first.
    MediaSortModel sorted;
};

TEST_F(Media, EveryRecordShowsWithWhatItsScanKept) {
    // The media model itself is in number order, before any sorting model is involved, though the
    // records were stored as 20, 3, 9, 7.
    ASSERT_EQ(shown(model), (std::vector<std::int64_t>{3, 7, 9, 20}));
    const int r = model.row_of(model.at(3).row.id);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(model.cell(r, MediaModel::Files), QStringLiteral("zeta"));
    EXPECT_EQ(model.cell(r, MediaModel::Capacity), QStringLiteral("700"));
    EXPECT_EQ(model.cell(r, MediaModel::Label), QStringLiteral("HOLIDAYS"));
    // The folder counts as an entry too: a, a/b, c and d make 4.
    EXPECT_EQ(model.cell(r, MediaModel::Entries), QStringLiteral("4"));
    // Files at places 1, 2 and 3 of the walk: 1000 + 2000 + 3000 bytes.
    EXPECT_EQ(model.cell(r, MediaModel::Size), QStringLiteral("5.9 KB"));
    // 6000 / 1024 is 5.86, which the cell rounds to 5.9 KB; the tooltip keeps the exact figure.
    EXPECT_EQ(model.data(model.index(r, MediaModel::Size), Qt::ToolTipRole).toString(),
              QStringLiteral("6,000 bytes"));
    // A record never scanned since entries were kept shows nothing of a scan.
    for (const int column : {MediaModel::Label, MediaModel::Entries, MediaModel::Size, MediaModel::Scanned})
        EXPECT_EQ(model.cell(2, column), QString()) << column;
}

// As text, the capacities would run 100000, 1440, 700. An empty figure comes before a real zero:
// under Available, 7 has none and 9 has 0.
TEST_F(Media, SortByAnyColumnNumbersAsNumbersTextsFoldedUnscannedFirst) {
    const struct {
        int column;
        std::vector<std::int64_t> order;
    } cases[] = {
        {MediaModel::Number, {3, 7, 9, 20}},    {MediaModel::Files, {3, 9, 7, 20}},
        {MediaModel::FileTypes, {7, 3, 20, 9}}, {MediaModel::Capacity, {7, 20, 3, 9}},
        {MediaModel::Available, {7, 9, 20, 3}}, {MediaModel::Label, {7, 9, 3, 20}},
        {MediaModel::Entries, {7, 9, 3, 20}},   {MediaModel::Size, {7, 9, 3, 20}},
        {MediaModel::Scanned, {7, 9, 3, 20}},
    };
    for (const auto& c : cases) {
        sorted.sort(c.column, Qt::AscendingOrder);
        EXPECT_EQ(shown(sorted), c.order) << c.column;
        sorted.sort(c.column, Qt::DescendingOrder);
        // Records 7 and 9 tie on every column of a scan, and a stable sort alone would leave them
        // as 7, 9 both ways. The exact reverse, 20, 3, 9, 7 for Label, needs the tie to be broken
        // and turned round as well.
        EXPECT_EQ(shown(sorted), std::vector<std::int64_t>(c.order.rbegin(), c.order.rend())) << c.column;
    }
}

TEST_F(Media, TheFilterNarrowsAsThePersonTypes) {
    sorted.sort(MediaModel::Number, Qt::AscendingOrder);
    const struct {
        const char* typed;
        std::vector<std::int64_t> left;
    } cases[] = {
        {"", {3, 7, 9, 20}}, {"a", {3, 7, 9, 20}}, // every text holds an a
        {"al", {3}},                               // Alpha
        {"HOLI", {20}},                            // the label, its case folded
        {"holid", {20}},     {"2", {20}},          // the number
        {"c", {3, 9}},                             // File types C, and backup
        {"zz", {}},
    };
    // One sorting model takes all the texts in turn, so a new text must also bring back rows the
    // last one hid: after "al" leaves only 3, "HOLI" has to find 20.
    for (const auto& c : cases) {
        sorted.set_filter_text(QString::fromLatin1(c.typed));
        EXPECT_EQ(shown(sorted), c.left) << c.typed;
    }
}

// A reset makes a view lose its selection and current row, so it is expected only when the set of
// records differs. A changed text is told by dataChanged alone.
TEST_F(Media, TheSameRecordsReadAgainKeepTheirRows) {
    int resets = 0, changes = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    exec_sql(path, "UPDATE record SET BAS = 'zeta, again' WHERE NUM = 20");
    model.set_rows(read_media(*Catalogue::open(path, Catalogue::Access::ReadOnly)));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.cell(3, MediaModel::Files), QStringLiteral("zeta, again"));
    // Read again unchanged: nothing to tell.
    model.set_rows(read_media(*Catalogue::open(path, Catalogue::Access::ReadOnly)));
    EXPECT_EQ(changes, 1);
    exec_sql(path, "DELETE FROM record WHERE NUM = 7");
    model.set_rows(read_media(*Catalogue::open(path, Catalogue::Access::ReadOnly)));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(shown(model), (std::vector<std::int64_t>{3, 9, 20}));
}

TEST(Readable, SizesInUnitsAPersonReadsInTheLanguagesWayOfWritingNumbers) {
    // The French separator is a kind of no-break space that depends on the locale data, so it is
    // asked for and not written out.
    const QString group = QLocale(QLocale::French, QLocale::France).groupSeparator();
    const struct {
        std::int64_t bytes;
        const char *us, *fr;
    } cases[] = {
        {0, "0 bytes", "0 octets"},          {999, "999 bytes", "999 octets"},
        {1536, "1.5 KB", "1,5 Ko"},          {1048575, "1.0 MB", "1,0 Mo"}, // not "1024.0 KB"
        {123456789, "117.7 MB", "117,7 Mo"}, {std::int64_t{5} << 32, "20.0 GB", "20,0 Go"},
    };
    // Units go by 1024: 1536 is 1.5 KB, and 5 << 32 is 20 times 2^30. 1048575 / 1024 is 1023.999,
    // which would round to 1024.0, so the next unit is taken.
    for (const auto& c : cases) {
        EXPECT_EQ(readable_size(c.bytes, Language::English), QString::fromUtf8(c.us)) << c.bytes;
        EXPECT_EQ(readable_size(c.bytes, Language::French), QString::fromUtf8(c.fr)) << c.bytes;
    }
    EXPECT_EQ(exact_size(1536, Language::English), QStringLiteral("1,536 bytes"));
    EXPECT_EQ(exact_size(1536, Language::French), QStringLiteral("1") + group + QStringLiteral("536 octets"));
}

FolderRead read_of(std::vector<BrowseItem> items) {
    FolderRead r;
    r.items = std::move(items);
    return r;
}

// An empty size or time stands for a figure that is not known, which is not the same as 0.
BrowseItem file(const char* name, std::optional<std::int64_t> size, std::optional<std::int64_t> when,
                std::int64_t line) {
    BrowseItem b;
    b.name = name;
    b.kind = EntryKind::File;
    b.file_kind = file_kind_of(name);
    b.size = size;
    if (when) b.modified = Timestamp{*when, 0};
    b.line = line;
    return b;
}

TEST(Files, SortByAnyColumnUnknownFiguresFirst) {
    FilesModel model;
    FilesSortModel sorted;
    sorted.setSourceModel(&model);
    model.show(0,
               read_of({file("b.txt", 30, 300, 0), file("A.jpg", std::nullopt, 100, 1),
                        file("c.mp3", 10, std::nullopt, 2), file("d", 20, 200, 3)}),
               true);
    // Names are read through the sorting model, so they come in the order last sorted.
    const auto names = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < sorted.rowCount(); ++r)
            out.push_back(sorted.index(r, FilesModel::Name).data().toString().toStdString());
        return out;
    };
    const struct {
        int column;
        std::vector<std::string> order;
    } cases[] = {
        {FilesModel::Name, {"A.jpg", "b.txt", "c.mp3", "d"}},
        {FilesModel::Size, {"A.jpg", "c.mp3", "d", "b.txt"}},
        {FilesModel::Modified, {"c.mp3", "A.jpg", "d", "b.txt"}},
        {FilesModel::Kind, {"b.txt", "d", "A.jpg", "c.mp3"}}, // Document, File, Picture, Sound
    };
    for (const auto& c : cases) {
        sorted.sort(c.column, Qt::AscendingOrder);
        EXPECT_EQ(names(), c.order) << c.column;
    }
    // Rows here are the model's own, whatever the sorting: c.mp3 stays at row 2 although the last
    // sort shows it at 3. A line the folder does not hold gives -1.
    EXPECT_EQ(model.row_of_line(2), 2);
    EXPECT_EQ(model.row_of_line(9), -1);
}

TEST(Folders, AFolderIsReadOnceWhenTheViewWantsItsRows) {
    FolderModel model;
    std::vector<int> asked;
    // The reader only notes which node was asked for. Nothing is filled in until the test calls
    // fill, as with a read that answers later.
    model.set_reader([&](int node) { asked.push_back(node); });
    FolderTotals holds_folders;
    holds_folders.folders = 2;
    holds_folders.files = 5;
    model.reset(QStringLiteral("HOLIDAYS"), holds_folders, true);
    // This index stays good through the fill below, since rows are added under the root and not
    // beside it.
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("HOLIDAYS"));
    EXPECT_EQ(model.index(0, FolderModel::Items).data().toString(), QStringLiteral("7"));
    // Before anything is read, the folder count in the totals decides whether there is something
    // to open.
    EXPECT_TRUE(model.hasChildren(root));
    ASSERT_TRUE(model.canFetchMore(root));
    model.fetchMore(root);
    model.fetchMore(root); // asked for already
    EXPECT_EQ(asked, std::vector<int>{0});

    BrowseItem empty;
    empty.name = "Empty";
    empty.kind = EntryKind::Folder;
    empty.key = 4;
    empty.totals = FolderTotals{};
    BrowseItem full = empty;
    full.name = "Full";
    full.key = 7;
    full.totals->folders = 1;
    int inserted = 0;
    // Counts rows and not signals, so it does not matter whether the folders are inserted together
    // or one by one.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    model.fill(0, read_of({file("x", 1, 1, 0), empty, full}));
    EXPECT_EQ(inserted, 2); // folders alone
    EXPECT_FALSE(model.canFetchMore(root));
    ASSERT_EQ(model.rowCount(root), 2);
    // Neither folder has been read yet: Empty has totals of no folders, Full of one.
    EXPECT_FALSE(model.hasChildren(model.index(0, 0, root)));
    EXPECT_TRUE(model.hasChildren(model.index(1, 0, root)));
    // Keys such as 7 come from the medium, while nodes are the model's own numbers, so one has to
    // be looked up from the other.
    EXPECT_EQ(model.child_with_key(0, 7), model.node_of(model.index(1, 0, root)));
    // The path starts below the root, without the medium's label.
    EXPECT_EQ(model.path_of(model.child_with_key(0, 7)), "Full");
}

} // namespace
} // namespace ktb::test

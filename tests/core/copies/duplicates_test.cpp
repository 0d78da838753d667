// Duplicates over the scans the records keep: by hash where both files have one, else by name and size, the
// basis of each group said; the groups that take the most room first; the catalogues that cannot be read
// named while the others are searched; and the same groups whatever the number of readers.
#include "core/catalogue/catalogue.h"
#include "core/copies/duplicates.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// A group as a test reads it: its basis, its size, and each file as "place:number:path".
struct Shown {
    std::string basis;
    std::int64_t size;
    std::vector<std::string> files;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& g, std::ostream* os) {
    *os << g.basis << ' ' << g.size << " {";
    for (const std::string& f : g.files)
        *os << ' ' << f;
    *os << " }";
}

std::vector<Shown> shown(const Duplicates& d) {
    std::vector<Shown> out;
    for (const DuplicateGroup& g : d.groups) {
        Shown s{basis_name(g.basis), g.size, {}};
        for (const DuplicateFile& f : g.files) {
            const CopyRecord& r = d.records.at(f.record);
            s.files.push_back(std::to_string(r.place) + ":" + r.number.toStdString() + ":" + f.path);
        }
        out.push_back(std::move(s));
    }
    return out;
}

Msg key_of(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const LocalizedError& l) {
        return l.key();
    } catch (...) {
    }
    return Msg::Count;
}

class DuplicatesTest : public ::testing::Test {
protected:
    QString catalogue(const QString& name, const std::vector<std::pair<int, ScannedMedium>>& scans,
                      std::vector<RecordSpec> more = {}) {
        const QString path = dir.file(name);
        std::vector<RecordSpec> records = std::move(more);
        for (const auto& [num, scan] : scans)
            records.push_back(rec(num, QStringLiteral("Disk %1").arg(num)));
        make_catalogue(path, records);
        for (const auto& [num, scan] : scans)
            store_scan(path, num, scan);
        return path;
    }
    Duplicates find(const std::vector<QString>& places, DuplicatesOptions options = {}) {
        const std::atomic<bool> stop{false};
        return find_duplicates(places, options, stop);
    }
    TempDir dir;
};

TEST_F(DuplicatesTest, FilesMatchByHashWhereBothHaveOneElseByNameAndSize) {
    // Media 1 and 2 have hashes, 3 and 4 have none.
    const QString path =
        catalogue(QStringLiteral("disks.db"),
                  {{1, scan_of_files({{"photos/beach.jpg", 5000, 'b'},
                                      {"film.mkv", 9000, 'f'},
                                      {"notes.txt", 300, 'n'},
                                      {"same/one.dat", 700, 'o'},
                                      {"same/other.dat", 700, 'p'}},
                                     true)},
                   {2, scan_of_files({{"BEACH-copy.JPG", 5000, 'b'},
                                      {"backup/film.mkv", 9000, 'x'}, // same name and size, another content
                                      {"notes.txt", 300, 'n'},
                                      {"one.dat", 700, 'q'}},
                                     true)},
                   {3, scan_of_files({{"old/Notes.TXT", 300}, {"film.mkv", 9000}, {"one.dat", 700}}, false)},
                   {4, scan_of_files({{"x/unique.bin", 300}, {"beach-copy.jpg", 5000}}, false)}});
    const Duplicates d = find({path});
    EXPECT_TRUE(d.skipped.empty());
    EXPECT_FALSE(d.stopped);
    EXPECT_EQ(
        shown(d),
        (std::vector<Shown>{
            // Two contents share the name and size of film.mkv on media with hashes: the file of 3 matches
            // both by name and size, they stay apart by their hashes.
            {"name+size", 9000, {"0:1:film.mkv", "0:2:backup/film.mkv", "0:3:film.mkv"}},
            // One content: the file without a hash of its name joins the two with one.
            {"name+size", 5000, {"0:1:photos/beach.jpg", "0:2:BEACH-copy.JPG", "0:4:beach-copy.jpg"}},
            // one.dat of 3 meets two contents of that name and size: it goes with both.
            {"name+size", 700, {"0:1:same/one.dat", "0:2:one.dat", "0:3:one.dat"}},
            // Names are compared with their ASCII letters folded.
            {"name+size", 300, {"0:1:notes.txt", "0:2:notes.txt", "0:3:old/Notes.TXT"}},
        }));
}

TEST_F(DuplicatesTest, OnlyCopiesOnTwoRecordsCountLargestRoomFirstAndAMinimumSize) {
    const QString path = catalogue(
        QStringLiteral("disks.db"),
        {{7, scan_of_files({{"a.iso", 1000, 'a'},
                            {"copy/a.iso", 1000, 'a'},
                            {"big.bin", 400, 'g'},
                            {"empty", 0, 'e'},
                            {"twice/here", 50, 'h'},
                            {"twice/there", 50, 'h'}},
                           true)},
         {8, scan_of_files({{"big.bin", 400, 'g'}, {"small", 20, 's'}, {"empty", 0, 'e'}}, true)},
         {9, scan_of_files({{"big.bin", 400, 'g'}, {"small", 20, 's'}, {"b/a.iso", 1000, 'a'}}, true)}});
    // Two copies of a.iso on 7 count beside the one of 9: room 2000 against 800 for three of 400. Files held
    // twice by one record alone, and empty files, are no duplicates.
    EXPECT_EQ(shown(find({path})),
              (std::vector<Shown>{{"hash", 1000, {"0:7:a.iso", "0:7:copy/a.iso", "0:9:b/a.iso"}},
                                  {"hash", 400, {"0:7:big.bin", "0:8:big.bin", "0:9:big.bin"}},
                                  {"hash", 20, {"0:8:small", "0:9:small"}}}));
    DuplicatesOptions from_400;
    from_400.min_size = 400;
    EXPECT_EQ(shown(find({path}, from_400)).size(), 2U);
    DuplicatesOptions all;
    all.min_size = 0;
    EXPECT_EQ(shown(find({path}, all)).back(), (Shown{"hash", 0, {"0:7:empty", "0:8:empty"}}));
}

TEST_F(DuplicatesTest, SeveralCataloguesTheUnreadableNamedTheRestSearched) {
    const QString first = catalogue(QStringLiteral("first.db"), {{1, scan_of_files({{"a", 10, 'a'}}, true)}},
                                    {rec(5, QStringLiteral("Never scanned"), {}, QStringLiteral("a\r\n"))});
    const QString second =
        catalogue(QStringLiteral("second.db"), {{2, scan_of_files({{"b/a", 10, 'a'}}, true)}});
    const QString damaged = dir.file(QStringLiteral("damaged.db"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a catalogue at all");
    f.close();
    const QString missing = dir.file(QStringLiteral("missing.db"));
    const QString busy = catalogue(QStringLiteral("busy.db"), {{3, scan_of_files({{"a", 10, 'a'}}, true)}});
    sql::Database writer(busy.toStdString(), sql::Database::Mode::ReadWrite);
    writer.exec("BEGIN EXCLUSIVE");
    DuplicatesOptions quick;
    quick.busy_ms = 50;
    const Duplicates d = find({first, damaged, missing, busy, second}, quick);
    writer.exec("ROLLBACK");
    EXPECT_EQ(shown(d), (std::vector<Shown>{{"hash", 10, {"0:1:a", "4:2:b/a"}}}));
    ASSERT_EQ(d.skipped.size(), 3U);
    EXPECT_EQ(std::make_pair(d.skipped[0].place, key_of(d.skipped[0].error)),
              std::make_pair(1, Msg::not_catalogue));
    EXPECT_EQ(std::make_pair(d.skipped[1].place, key_of(d.skipped[1].error)),
              std::make_pair(2, Msg::no_such_file));
    EXPECT_EQ(std::make_pair(d.skipped[2].place, key_of(d.skipped[2].error)), std::make_pair(3, Msg::busy));
    // The record that keeps no entries is said, not compared.
    ASSERT_EQ(d.unentered.size(), 1U);
    EXPECT_EQ(d.unentered[0].place, 0);
    EXPECT_EQ(d.unentered[0].numbers, std::vector<QString>{QStringLiteral("5")});
}

TEST_F(DuplicatesTest, EntriesWhoseLinesNoLongerStandAreLeftOut) {
    const QString path = catalogue(QStringLiteral("disks.db"),
                                   {{1, scan_of_files({{"keep", 10, 'k'}, {"edited", 20, 'e'}}, true)},
                                    {2, scan_of_files({{"keep", 10, 'k'}, {"edited", 20, 'e'}}, true)},
                                    {3, scan_of_files({{"other", 30, 'o'}}, true)},
                                    {4, scan_of_files({{"other", 30, 'o'}}, true)}});
    {
        // A hand edit through Kartabel lets the entry of the line taken out go.
        const auto c = Catalogue::open(path);
        for (const Row& r : c->rows(ViewKind::FullOrdered)) {
            if (r.num != 1) continue;
            FieldChanges edit;
            edit[DSC] = QStringLiteral("keep\r\n");
            c->update(r.id, *c->stored(r.id), edit);
        }
    }
    // Another program changes the contents of 4 by itself: its entry no longer stands on a line.
    exec_sql(path, "UPDATE contents SET DSC = 'something else' || char(13, 10)"
                   " WHERE id = (SELECT id FROM record WHERE NUM = 4)");
    for (const int readers : {1, 3})
        EXPECT_EQ(shown(find({path}, DuplicatesOptions{1, 2000, readers})),
                  (std::vector<Shown>{{"hash", 10, {"0:1:keep", "0:2:keep"}}}))
            << readers;
}

TEST_F(DuplicatesTest, OneReaderOrSeveralFindTheSameGroups) {
    // Many records and files, some copies among them, with hashes and without.
    std::vector<std::pair<int, ScannedMedium>> scans;
    for (int r = 1; r <= 12; ++r) {
        std::vector<MediumFile> files;
        for (int i = 0; i < 300; ++i) {
            const int content = (r * 300 + i) % 1000; // the same content comes back on other records
            files.push_back({"d" + std::to_string(i % 7) + "/f" + std::to_string(content), 100 + content % 37,
                             static_cast<char>('A' + content % 50)});
        }
        scans.emplace_back(r, scan_of_files(files, r % 3 != 0));
    }
    const QString path = catalogue(QStringLiteral("many.db"), scans);
    const std::vector<Shown> one = shown(find({path}, DuplicatesOptions{1, 2000, 1}));
    EXPECT_GT(one.size(), 100U);
    for (const int readers : {2, 4, 7})
        EXPECT_EQ(shown(find({path}, DuplicatesOptions{1, 2000, readers})), one) << readers;
}

TEST_F(DuplicatesTest, AStopEndsWithNothingFound) {
    const QString path = catalogue(QStringLiteral("disks.db"), {{1, scan_of_files({{"a", 10, 'a'}}, true)},
                                                                {2, scan_of_files({{"a", 10, 'a'}}, true)}});
    const std::atomic<bool> stop{true};
    const Duplicates d = find_duplicates({path}, {}, stop);
    EXPECT_TRUE(d.stopped);
    EXPECT_TRUE(d.groups.empty());
}

} // namespace
} // namespace ktb::test

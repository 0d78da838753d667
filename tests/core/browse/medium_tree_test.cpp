// A medium as Browse reads it: the tree as the scan stored it, each folder's totals against a plain sum of
// what lies below it, the tree of the contents lines for a record scanned before entries were kept, and the
// records whose contents changed after their scan, by hand or by another program.
#include "core/browse/medium_source.h"
#include "core/browse/memory_tree.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/folder_rows.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace ktb::test {
namespace {

// A medium in the walk's order, folders before what they hold, files of every kind.
const std::vector<std::string> kTree = {"Photos/",           "README.TXT",        "Music/",
                                        "setup.exe",         "Photos/2019/",      "Photos/a.jpg",
                                        "Photos/n.txt",      "Music/x.mp3",       "Photos/2019/b.JPG",
                                        "Photos/2019/c.mkv", "Photos/2019/Empty/"};

std::int64_t id_of(Catalogue& c, std::int64_t num) {
    for (const Row& r : c.rows(ViewKind::FullOrdered))
        if (r.num == num) return r.id;
    ADD_FAILURE() << "no record " << num;
    return 0;
}

// A catalogue of record 1 holding `scan`, record 2 holding `lines` without a scan.
class Medium : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(path, {rec(1, "scanned"), rec(2, "older", {}, lines)});
        catalogue = Catalogue::open(path);
        scanned = id_of(*catalogue, 1);
        older = id_of(*catalogue, 2);
        catalogue->update(scanned, *catalogue->stored(scanned), FieldChanges{}, &scan);
    }
    // Every entry of the medium by its path, read folder by folder from the root.
    std::map<std::string, BrowseItem> tree(const OpenedMedium& m) {
        std::map<std::string, BrowseItem> out;
        const auto source = source_of(m.handle, catalogue.get());
        std::function<void(const FolderRead&, const std::string&)> walk = [&](const FolderRead& f,
                                                                              const std::string& in) {
            for (const BrowseItem& item : f.items) {
                const std::string p = in.empty() ? item.name : in + "/" + item.name;
                EXPECT_TRUE(out.emplace(p, item).second) << p;
                if (item.is_folder()) walk(source->folder(item.key), p);
            }
        };
        walk(m.root, "");
        return out;
    }

    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    ScannedMedium scan = scan_of_tree(kTree);
    QString lines =
        QStringLiteral("[docs]\r\ndocs\\[old]\r\nreadme.txt\r\ndocs\\old\\a.doc\r\nmail\\b.eml\r\n");
    std::unique_ptr<Catalogue> catalogue;
    std::int64_t scanned = 0, older = 0;
};

// What a folder holds, summed the plain way over every entry whose path lies below it.
FolderTotals plain_sum(const Entries& entries, const std::string& folder) {
    FolderTotals t;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string p = entry_path(entries, i);
        if (!folder.empty() && !p.starts_with(folder + "/")) continue;
        const Entry e = entries[i];
        if (e.kind == EntryKind::Folder) {
            ++t.folders;
            continue;
        }
        ++t.files;
        if (e.kind == EntryKind::File && e.size) {
            t.bytes += *e.size;
            t.kinds[static_cast<std::size_t>(file_kind_of(e.name))] += *e.size;
        }
    }
    return t;
}

TEST_F(Medium, EachFolderHoldsThePlainSumOfWhatLiesBelowItReadOrHeld) {
    for (const bool held : {false, true}) {
        // A file whose folders keep no totals yet is held in memory and reckoned there.
        if (held) exec_sql(path, "DELETE FROM folder");
        const OpenedMedium m = open_medium(*catalogue, scanned);
        EXPECT_EQ(m.handle.memory != nullptr, held);
        EXPECT_EQ(m.state.shown, MediumState::Shown::Entries);
        EXPECT_EQ(m.state.root, plain_sum(scan.entries, "")) << held;
        const auto t = tree(m);
        ASSERT_EQ(t.size(), scan.entries.size()) << held;
        for (const auto& [p, item] : t) {
            if (!item.is_folder()) continue;
            ASSERT_TRUE(item.totals) << p;
            EXPECT_EQ(*item.totals, plain_sum(scan.entries, p)) << p << " held " << held;
            EXPECT_EQ(item.size, item.totals->bytes) << p;
        }
    }
    // The pictures of a folder are its .jpg and .JPG files alike.
    const FolderTotals photos = plain_sum(scan.entries, "Photos");
    EXPECT_EQ(photos.kinds[static_cast<std::size_t>(FileKind::Pictures)], 5000 + 8000);
    EXPECT_EQ(photos.kinds[static_cast<std::size_t>(FileKind::Video)], 9000);
}

TEST_F(Medium, TheTreeIsReadAsTheScanStoredIt) {
    // Names of any bytes, a link, sizes past 4 GiB, dates before 1970, hashes.
    const ScannedMedium awkward = awkward_scan(false);
    catalogue->update(scanned, *catalogue->stored(scanned), FieldChanges{}, &awkward);
    const OpenedMedium m = open_medium(*catalogue, scanned);
    EXPECT_TRUE(m.state.scanned);
    EXPECT_FALSE(m.state.edited);
    EXPECT_EQ(m.state.medium.label, awkward.medium.label);
    EXPECT_TRUE(m.state.medium.hashed);
    const auto t = tree(m);
    ASSERT_EQ(t.size(), awkward.entries.size());
    for (std::size_t i = 0; i < awkward.entries.size(); ++i) {
        const Entry e = awkward.entries[i];
        const std::string p = entry_path(awkward.entries, i);
        ASSERT_TRUE(t.contains(p)) << p;
        const BrowseItem& item = t.at(p);
        EXPECT_EQ(item.kind, e.kind) << p;
        EXPECT_EQ(item.line, static_cast<std::int64_t>(i)) << p;
        EXPECT_EQ(item.modified, e.modified) << p;
        EXPECT_EQ(item.hash, e.hash) << p;
        if (e.kind != EntryKind::Folder) {
            EXPECT_EQ(item.size, e.size) << p;
        }
    }
}

TEST_F(Medium, ARecordWithoutEntriesShowsTheTreeOfItsLinesWithoutSizes) {
    // The same read of a catalogue of the first layout, which no read changes.
    const QString old = dir.file(QStringLiteral("old.db"));
    make_layout1_catalogue(old, {rec(2, "older", {}, lines)});
    const QByteArray before = file_bytes(old);
    const auto layout1 = Catalogue::open(old, Catalogue::Access::ReadOnly);
    for (auto [c, id] : {std::pair{catalogue.get(), older}, {layout1.get(), id_of(*layout1, 2)}}) {
        const OpenedMedium m = open_medium(*c, id);
        EXPECT_FALSE(m.state.scanned);
        EXPECT_EQ(m.state.shown, MediumState::Shown::Lines);
        std::map<std::string, std::pair<EntryKind, std::int64_t>> got;
        for (const auto& [p, item] : tree(m)) {
            EXPECT_FALSE(item.size) << p;
            got[p] = {item.kind, item.line};
        }
        // A folder named by no line of its own is made for the lines below it.
        const std::map<std::string, std::pair<EntryKind, std::int64_t>> want = {
            {"docs", {EntryKind::Folder, 0}},     {"docs/old", {EntryKind::Folder, 1}},
            {"readme.txt", {EntryKind::File, 2}}, {"docs/old/a.doc", {EntryKind::File, 3}},
            {"mail", {EntryKind::Folder, -1}},    {"mail/b.eml", {EntryKind::File, 4}}};
        EXPECT_EQ(got, want);
        EXPECT_EQ(m.state.root.files, 3);
        EXPECT_EQ(m.state.root.folders, 3);
    }
    EXPECT_EQ(file_bytes(old), before);
}

TEST_F(Medium, ContentsChangedAfterTheScanShowOnlyTheEntriesThatStillStand) {
    // The contents as the scan made them, with README.TXT's line (1) and Music's (2) taken out: the folder
    // stays, by its name alone, for the file below it.
    std::vector<std::string> kept = contents_lines(scan.lines);
    kept.erase(kept.begin() + 1, kept.begin() + 3);
    QString edited;
    for (const std::string& l : kept)
        edited += QString::fromStdString(l) + QStringLiteral("\r\n");
    struct Case {
        const char* name;
        std::function<void()> change;
        MediumState::Shown shown;
        bool held;
    };
    const Case cases[] = {
        {"edited in Kartabel",
         [&] {
             FieldChanges f;
             f[DSC] = edited;
             catalogue->update(scanned, *catalogue->stored(scanned), f);
         },
         MediumState::Shown::Entries, false},
        {"edited by another program",
         [&] {
             exec_sql(path, ("UPDATE contents SET DSC = '" + edited.toStdString() +
                             "' WHERE id = " + std::to_string(scanned))
                                .c_str());
         },
         MediumState::Shown::Entries, true},
        // Without the triggers that keep the contents the entries were laid against, none of them can be said
        // to stand: the lines alone are shown.
        {"edited by a program that dropped the triggers",
         [&] {
             exec_sql(path, ("DROP TRIGGER contents_scan_updated; UPDATE contents SET DSC = '" +
                             edited.toStdString() + "' WHERE id = " + std::to_string(scanned))
                                .c_str());
         },
         MediumState::Shown::Lines, true},
    };
    for (const Case& c : cases) {
        catalogue.reset();
        QFile::remove(path);
        SetUp();
        c.change();
        const OpenedMedium m = open_medium(*catalogue, scanned);
        EXPECT_TRUE(m.state.edited) << c.name;
        EXPECT_EQ(m.state.shown, c.shown) << c.name;
        EXPECT_EQ(m.handle.memory != nullptr, c.held) << c.name;
        const auto t = tree(m);
        EXPECT_FALSE(t.contains("README.TXT") || t.contains("readme.txt")) << c.name;
        EXPECT_EQ(t.size(), scan.entries.size() - 1) << c.name;
        if (c.shown == MediumState::Shown::Lines) continue;
        ASSERT_TRUE(t.contains("Music")) << c.name;
        EXPECT_EQ(t.at("Music").line, -1) << c.name;
        EXPECT_EQ(t.at("Music/x.mp3").size, 7000) << c.name;
        EXPECT_EQ(m.state.root.files, plain_sum(scan.entries, "").files - 1) << c.name;
        // Each entry that stands is on the line the scan made of it, where that line stands now.
        const std::vector<std::string> made = contents_lines(scan.lines);
        for (std::size_t i = 0; i < scan.entries.size(); ++i) {
            const std::string p = entry_path(scan.entries, i);
            if (!t.contains(p) || t.at(p).line < 0) continue;
            EXPECT_EQ(kept.at(static_cast<std::size_t>(t.at(p).line)), made[i]) << c.name << " " << p;
        }
    }
}

TEST_F(Medium, TheWayDownToAnyLineIsFoundReadOrHeld) {
    for (const bool held : {false, true}) {
        if (held) exec_sql(path, "DELETE FROM folder");
        const OpenedMedium m = open_medium(*catalogue, scanned);
        const auto source = source_of(m.handle, catalogue.get());
        for (std::size_t i = 0; i < scan.entries.size(); ++i) {
            const auto place = source->place_of_line(static_cast<std::int64_t>(i));
            ASSERT_TRUE(place) << i;
            // Going down the way by the keys reaches a folder that holds the entry of that line.
            FolderRead at = m.root;
            std::string p;
            for (const FolderKey key : place->folders) {
                const auto it = std::find_if(at.items.begin(), at.items.end(), [&](const BrowseItem& b) {
                    return b.key == key && b.is_folder();
                });
                ASSERT_NE(it, at.items.end()) << i;
                p += (p.empty() ? "" : "/") + it->name;
                at = source->folder(key);
            }
            const auto it = std::find_if(at.items.begin(), at.items.end(),
                                         [&](const BrowseItem& b) { return b.line == place->line; });
            ASSERT_NE(it, at.items.end()) << i;
            EXPECT_EQ((p.empty() ? "" : p + "/") + it->name, entry_path(scan.entries, i)) << held;
            if (it->is_folder()) {
                std::vector<FolderKey> way = place->folders;
                way.push_back(it->key);
                EXPECT_EQ(source->way_to(it->key), way) << held << " " << i;
            }
        }
        EXPECT_FALSE(source->place_of_line(static_cast<std::int64_t>(scan.entries.size())));
    }
}

TEST(FolderTotals, AnEntryWhoseFolderIsMissingOrInACircleIsLeftOut) {
    // 0 in the root holding 1; 2 and 3 each in the other; 4 in a folder past the end; 5 in file 1.
    std::vector<TotalsEntry> e(6);
    e[0] = {0xFFFFFFFF, true, true, std::nullopt, FileKind::Other};
    e[1] = {0, false, true, 10, FileKind::Sound};
    e[2] = {3, true, true, std::nullopt, FileKind::Other};
    e[3] = {2, true, true, std::nullopt, FileKind::Other};
    e[4] = {99, false, true, 100, FileKind::Other};
    e[5] = {1, false, true, 1000, FileKind::Other};
    const TreeTotals t = folder_totals(e);
    EXPECT_EQ(t.root.bytes, 10);
    EXPECT_EQ(t.root.files, 1);
    EXPECT_EQ(t.root.folders, 1);
    EXPECT_EQ(t.root.kinds[static_cast<std::size_t>(FileKind::Sound)], 10);
    ASSERT_EQ(t.folders.size(), 1u);
    EXPECT_EQ(t.folders[0].first, 0u);
    EXPECT_EQ(t.folders[0].second.bytes, 10);
}

TEST(FolderTotals, AFirstWriteReckonsTheTotalsOfMediaScannedBeforeTheyWereKept) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, {rec(1, "scanned"), rec(2, "other")});
    ScannedMedium scan = scan_of_tree(kTree);
    {
        const auto c = Catalogue::open(path);
        const std::int64_t id = id_of(*c, 1);
        c->update(id, *c->stored(id), FieldChanges{}, &scan);
    }
    const auto rows = [&] {
        std::vector<std::string> out;
        sql::Database db(path.toStdString(), sql::Database::Mode::ReadOnly);
        auto st = db.prepare("SELECT * FROM folder ORDER BY record, pos");
        while (st.step()) {
            std::string row;
            for (int c = 0; c < 13; ++c)
                row += std::to_string(st.isNull(c) ? -99 : st.int64(c)) + ",";
            out.push_back(row);
        }
        return out;
    };
    const std::vector<std::string> stored = rows();
    ASSERT_EQ(stored.size(), 5u); // the root and four folders
    // The file as the layout before kept it.
    exec_sql(path, "DROP TABLE folder; DROP TRIGGER record_folders_deleted; PRAGMA user_version = 3");
    {
        const auto c = Catalogue::open(path);
        EXPECT_EQ(c->layout(), 3);
        FieldChanges f;
        f[BAS] = QStringLiteral("changed");
        const std::int64_t id = id_of(*c, 2);
        c->update(id, *c->stored(id), f);
        EXPECT_EQ(c->layout(), kLayoutVersion);
    }
    EXPECT_EQ(rows(), stored);
    // Deleting the record deletes its folders with it.
    exec_sql(path, "DELETE FROM record WHERE NUM = 1");
    EXPECT_TRUE(rows().empty());
}

} // namespace
} // namespace ktb::test

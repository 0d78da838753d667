// What a record keeps of its scan: stored with its contents and read back as stored, laid against the
// contents again when a person or another program changes them, deleted and replaced with the record's.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/line_match.h"
#include "core/catalogue/sqlite.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace ktb::test {
namespace {

// A medium with two folders, one inside the other.
const std::vector<std::string> kTree = {"DATA/",     "README.TXT", "SETUP.EXE",
                                        "DATA/OLD/", "DATA/X.DAT", "DATA/OLD/Y.DAT"};

std::int64_t id_of(Catalogue& c, std::int64_t num) {
    for (const Row& r : c.rows(ViewKind::FullOrdered))
        if (r.num == num) return r.id;
    ADD_FAILURE() << "no record " << num;
    return 0;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void expect_same_entry(const Entry& got, const Entry& want, const std::string& where) {
    EXPECT_EQ(got.name, want.name) << where;
    EXPECT_EQ(got.kind, want.kind) << where;
    EXPECT_EQ(got.size, want.size) << where;
    EXPECT_EQ(got.modified, want.modified) << where;
    EXPECT_EQ(got.target, want.target) << where;
    EXPECT_EQ(got.hash, want.hash) << where;
}

// What the view for sqlite3 users shows of a record, one text a row.
std::vector<std::string> view_rows(const QString& path, std::int64_t num) {
    sql::Database db(path.toStdString(), sql::Database::Mode::ReadOnly);
    auto st = db.prepare("SELECT path, kind, size, modified, hash FROM entries WHERE NUM = ?1");
    st.bind(1, num);
    std::vector<std::string> out;
    while (st.step()) {
        std::string row;
        for (int c = 0; c < 5; ++c)
            row.append(st.isNull(c) ? "NULL" : std::string(st.text(c))).append("|");
        out.push_back(row);
    }
    return out;
}

// The same rows, made of what a scan saw.
std::vector<std::string> rows_of(const Entries& entries, const std::vector<std::int64_t>& line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (line[i] < 0) continue;
        const Entry e = entries[i];
        std::string date = e.modified ? iso_8601(*e.modified) : "NULL";
        // The engine's dates end at the years 0 and 9999.
        if (date[0] == '+' || date[0] == '-') date = "NULL";
        out.push_back(entry_path(entries, i) + "|" + kind_name(e.kind) + "|" +
                      (e.size ? std::to_string(*e.size) : "NULL") + "|" + date + "|" +
                      (e.hash ? hash_hex(*e.hash) : "NULL") + "|");
    }
    return out;
}

TEST(Scans, WhatAScanSawIsReadBackAsItWasStored) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, {rec(3, "Work", {}, "work.txt\r\n"), rec(12, "Holidays")});
    const ScannedMedium scan = awkward_scan();
    {
        const auto c = Catalogue::open(path);
        const std::int64_t id = id_of(*c, 12);
        c->update(id, *c->stored(id), FieldChanges{}, &scan);
    }
    const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
    const std::int64_t id = id_of(*c, 12);
    EXPECT_EQ(utf8(c->contents(id)), scan.lines) << "the scan's lines are the contents";
    EXPECT_FALSE(c->scan_of(id_of(*c, 3))) << "a record that was not scanned keeps nothing";
    const auto got = c->scan_of(id);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->medium, scan.medium);
    EXPECT_FALSE(got->edited);
    ASSERT_EQ(got->entries.size(), scan.entries.size());
    for (std::size_t i = 0; i < scan.entries.size(); ++i) {
        const std::string where = "entry " + std::to_string(i);
        EXPECT_EQ(got->line[i], static_cast<std::int64_t>(i)) << where;
        expect_same_entry(got->entries[i], scan.entries[i], where);
        EXPECT_EQ(entry_path(got->entries, i), entry_path(scan.entries, i)) << where;
    }
    EXPECT_EQ(view_rows(path, 12), rows_of(scan.entries, got->line));
}

// The entries are kept by folder, then line: read back, they are put in line order again, each folder named
// by its index, whether the lines lie close together or, in a list another program wrote, far apart.
TEST(Scans, EntriesKeptByFolderAreReadBackInLineOrder) {
    // Depth first: the entries of a folder come between those of the root.
    const ScannedMedium scan = scan_of_files(
        {{"A/x.txt", 5, 'x'}, {"A/B/y.txt", 6, 'y'}, {"b.txt", 7, 'b'}, {"C/z.txt", 8, 'z'}}, true);
    // Each line moved to line * factor + offset, as another program might leave them.
    struct Case {
        const char* lines;
        int factor, offset;
    };
    for (const Case& k :
         {Case{"close together", 1, 0}, Case{"with gaps", 2, 1}, Case{"far apart", 1000, 7}}) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("disks.db"));
        make_catalogue(path, {rec(1, "Disk")});
        store_scan(path, 1, scan);
        const std::string moved = "UPDATE entry SET pos = pos * " + std::to_string(k.factor) + " + " +
                                  std::to_string(k.offset) +
                                  ", parent = CASE parent WHEN -1 THEN -1 ELSE parent * " +
                                  std::to_string(k.factor) + " + " + std::to_string(k.offset) + " END";
        sql::Database(path.toStdString(), sql::Database::Mode::ReadWrite).exec(moved.c_str());
        const auto c = Catalogue::open(path, Catalogue::Access::ReadOnly);
        const auto got = c->scan_of(id_of(*c, 1));
        ASSERT_TRUE(got) << k.lines;
        ASSERT_EQ(got->entries.size(), scan.entries.size()) << k.lines;
        const auto lines = static_cast<std::int64_t>(scan.entries.size());
        for (std::size_t i = 0; i < scan.entries.size(); ++i) {
            const std::string where = std::string(k.lines) + ", entry " + std::to_string(i);
            EXPECT_EQ(entry_path(got->entries, i), entry_path(scan.entries, i)) << where;
            expect_same_entry(got->entries[i], scan.entries[i], where);
            const std::int64_t line = static_cast<std::int64_t>(i) * k.factor + k.offset;
            EXPECT_EQ(got->line[i], line < lines ? line : -1) << where;
        }
    }
}

TEST(Scans, ASecondScanReplacesTheEntriesAndDeleteRemovesThemWithTheRecord) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, {rec(3, "Work"), rec(12, "Holidays")});
    const auto c = Catalogue::open(path);
    const std::int64_t work = id_of(*c, 3), holidays = id_of(*c, 12);
    const ScannedMedium first = scan_of_tree(kTree), second = scan_of_tree({"OTHER.TXT"});
    c->update(work, *c->stored(work), FieldChanges{}, &first);
    c->update(holidays, *c->stored(holidays), FieldChanges{}, &first);
    c->update(holidays, *c->stored(holidays), FieldChanges{}, &second);
    const auto replaced = c->scan_of(holidays);
    ASSERT_TRUE(replaced);
    ASSERT_EQ(replaced->entries.size(), 1u);
    EXPECT_EQ(replaced->entries[0].name, "OTHER.TXT");

    c->remove(holidays);
    EXPECT_FALSE(c->scan_of(holidays));
    ASSERT_TRUE(c->scan_of(work)) << "another record keeps its own";
    EXPECT_EQ(c->scan_of(work)->entries.size(), kTree.size());
    EXPECT_EQ(count_rows(path, "entry"), static_cast<std::int64_t>(kTree.size()));
    EXPECT_EQ(count_rows(path, "medium"), 1);
    // Another program deleting a record deletes what its scan saw: a record added in its place inherits none.
    exec_sql(path, "DELETE FROM record WHERE NUM = 3");
    EXPECT_EQ(count_rows(path, "entry"), 0);
    EXPECT_EQ(count_rows(path, "medium"), 0);
    const std::int64_t added = c->insert(FieldChanges{});
    EXPECT_FALSE(c->scan_of(added));
}

// The contents of kTree's scan after an edit, and the entries the edit lets go of.
struct Edit {
    const char* what;
    std::function<std::vector<std::string>(std::vector<std::string>)> lines;
    std::set<std::string> let_go; // by their paths
    const char* line_end = "\r\n";
};

const Edit kEdits[] = {
    {"nothing but the line ends", [](auto l) { return l; }, {}, "\n"},
    {"a line changed",
     [](auto l) {
         l[1] = "readme.md";
         return l;
     },
     {"README.TXT"}},
    {"a line deleted",
     [](auto l) {
         l.erase(l.begin() + 2);
         return l;
     },
     {"SETUP.EXE"}},
    {"a line added at the top",
     [](auto l) {
         l.insert(l.begin(), "notes.txt");
         return l;
     },
     {}},
    {"two lines swapped",
     [](auto l) {
         std::swap(l[1], l[2]);
         return l;
     },
     {}},
    {"a line doubled",
     [](auto l) {
         l.insert(l.begin() + 2, l[1]);
         return l;
     },
     {}},
    // The entries in it keep their lines, and their paths need its name.
    {"a folder's line changed",
     [](auto l) {
         l[0] = "[donnees]";
         return l;
     },
     {"DATA"}},
    {"every line gone",
     [](auto) { return std::vector<std::string>(); },
     {"DATA", "README.TXT", "SETUP.EXE", "DATA/OLD", "DATA/X.DAT", "DATA/OLD/Y.DAT"}},
};

std::vector<std::string> lines_of(const std::string& contents) {
    std::vector<std::string> out;
    for (const std::string_view l : contents_lines_of(contents))
        out.emplace_back(l);
    return out;
}

std::string joined(const std::vector<std::string>& lines, const char* end) {
    std::string out;
    for (const std::string& l : lines)
        out += l + end;
    return out;
}

// The entries of `got` keep exactly the lines of `scan` that the edit left, each on a line of `contents`
// that is the very line the scan made for it, with its path.
void expect_laid(const StoredScan& got, const ScannedMedium& scan, const std::string& contents,
                 const std::set<std::string>& let_go, const std::string& where) {
    std::map<std::string, std::string> line_of; // the scan's line of each path
    const auto scan_lines = contents_lines_of(scan.lines);
    for (std::size_t i = 0; i < scan.entries.size(); ++i)
        line_of[entry_path(scan.entries, i)] = std::string(scan_lines[i]);
    const auto now = contents_lines_of(contents);
    std::set<std::string> kept;
    std::set<std::int64_t> lines_taken;
    for (std::size_t i = 0; i < got.entries.size(); ++i) {
        const std::string path = entry_path(got.entries, i);
        if (got.line[i] < 0) continue;
        kept.insert(path);
        EXPECT_TRUE(lines_taken.insert(got.line[i]).second) << where << ": two entries on one line";
        ASSERT_LT(got.line[i], static_cast<std::int64_t>(now.size())) << where;
        EXPECT_EQ(now[static_cast<std::size_t>(got.line[i])], line_of[path]) << where << ": " << path;
    }
    std::set<std::string> want;
    for (const auto& [path, line] : line_of)
        if (!let_go.contains(path)) want.insert(path);
    EXPECT_EQ(kept, want) << where;
}

TEST(Scans, AHandEditLetsGoOfExactlyTheEntriesWhoseLinesChanged) {
    // Edited in the memo after the scan was stored, or before Post, the scan still waiting: the same.
    for (const bool pending : {false, true}) {
        for (const Edit& edit : kEdits) {
            const std::string where = std::string(edit.what) + (pending ? ", before Post" : ", after");
            TempDir dir;
            const QString path = dir.file(QStringLiteral("disks.db"));
            make_catalogue(path, {rec(12, "Holidays")});
            const ScannedMedium scan = scan_of_tree(kTree);
            const std::string contents = joined(edit.lines(lines_of(scan.lines)), edit.line_end);
            const auto c = Catalogue::open(path);
            const std::int64_t id = id_of(*c, 12);
            FieldChanges changes;
            changes[DSC] = text(contents);
            if (pending) {
                c->update(id, *c->stored(id), changes, &scan);
            } else {
                c->update(id, *c->stored(id), FieldChanges{}, &scan);
                c->update(id, *c->stored(id), changes);
            }
            const auto got = c->scan_of(id);
            ASSERT_TRUE(got) << where;
            expect_laid(*got, scan, contents, edit.let_go, where);
            const bool same_lines = contents_lines_of(contents) == contents_lines_of(scan.lines);
            EXPECT_EQ(got->edited, !same_lines) << where;
            EXPECT_EQ(view_rows(path, 12), rows_of(got->entries, got->line)) << where;
        }
    }
}

// A change by another program, as sqlite3 makes it, and the entries it lets go of.
struct OtherChange {
    const char* what;
    const char* sql;
    std::set<std::string> let_go;
};

const OtherChange kOtherChanges[] = {
    {"a line replaced", "UPDATE contents SET DSC = replace(DSC, 'readme.txt', 'readme.md')", {"README.TXT"}},
    {"a line added", "UPDATE contents SET DSC = 'new.txt' || char(13, 10) || DSC", {}},
    {"changed twice",
     "UPDATE contents SET DSC = replace(DSC, 'setup.exe', 'a'); UPDATE contents SET DSC = "
     "replace(DSC, 'data\\x.dat', 'b')",
     {"SETUP.EXE", "DATA/X.DAT"}},
    {"deleted, then stored again",
     "CREATE TEMP TABLE keep AS SELECT * FROM contents; DELETE FROM contents;"
     " INSERT INTO contents SELECT id, replace(DSC, '[data]', '[d]') FROM keep",
     {"DATA"}},
    {"replaced whole",
     "INSERT OR REPLACE INTO contents SELECT id, replace(DSC, 'y.dat', 'z.dat') FROM contents",
     {"DATA/OLD/Y.DAT"}},
    {"emptied",
     "DELETE FROM contents",
     {"DATA", "README.TXT", "SETUP.EXE", "DATA/OLD", "DATA/X.DAT", "DATA/OLD/Y.DAT"}},
    // With the triggers gone, nothing tells which lines changed: every entry goes.
    {"changed behind the triggers' back",
     "DROP TRIGGER contents_scan_updated; UPDATE contents SET DSC = replace(DSC, 'readme.txt', 'readme.md')",
     {"DATA", "README.TXT", "SETUP.EXE", "DATA/OLD", "DATA/X.DAT", "DATA/OLD/Y.DAT"}},
};

TEST(Scans, AnotherProgramsChangeToTheContentsIsNoticedAndSettledByTheNextPost) {
    for (const OtherChange& change : kOtherChanges) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("disks.db"));
        make_catalogue(path, {rec(12, "Holidays")});
        const ScannedMedium scan = scan_of_tree(kTree);
        auto c = Catalogue::open(path);
        const std::int64_t id = id_of(*c, 12);
        c->update(id, *c->stored(id), FieldChanges{}, &scan);
        exec_sql(path, change.sql);
        const std::string contents = utf8(c->contents(id));
        const auto got = c->scan_of(id);
        ASSERT_TRUE(got) << change.what;
        EXPECT_TRUE(got->edited) << change.what;
        expect_laid(*got, scan, contents, change.let_go, change.what);
        // The view cannot lay them again: it shows none until Kartabel has, unless the triggers that tell
        // it were dropped too.
        if (std::string_view(change.sql).find("DROP TRIGGER") == std::string_view::npos) {
            EXPECT_TRUE(view_rows(path, 12).empty()) << change.what;
        }

        // A Post of another field leaves them as they are; one of the contents lays them for good.
        FieldChanges bas;
        bas[BAS] = QStringLiteral("Holidays 2024");
        c->update(id, *c->stored(id), bas);
        FieldChanges dsc;
        dsc[DSC] = text(contents + "added.txt\r\n");
        c->update(id, *c->stored(id), dsc);
        EXPECT_EQ(stored_bytes(path, "SELECT count(*) FROM medium WHERE prior_dsc IS NOT NULL"), "0");
        const auto settled = c->scan_of(id);
        ASSERT_TRUE(settled) << change.what;
        EXPECT_TRUE(settled->edited) << change.what;
        expect_laid(*settled, scan, contents + "added.txt\r\n", change.let_go, change.what);
        EXPECT_EQ(view_rows(path, 12), rows_of(settled->entries, settled->line)) << change.what;
    }
}

} // namespace
} // namespace ktb::test

#include "core/base/folded_search.h"
#include "core/catalogue/goto_number.h"
#include "core/catalogue/query.h"
#include "core/records/navigation.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace ktb {
namespace {

using test::rec;
using test::RecordSpec;
using test::TempDir;

// --- Byte search -------------------------------------------------------------------------------------------

// A plain, obviously right oracle: fold both sides of every window and compare; the first place that
// matches, npos when none does.
std::size_t naive_folded(std::string_view needle, std::string_view hay) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (needle.empty() || needle.size() > hay.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && up(hay[i + k]) == up(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// In UTF-8 é ends in byte A9 and É in byte 89, which differ by bit 0x20 just as a and A do. A
// search that clears that bit without asking whether the byte is a letter would take them for
// equal, and [ for { as well.
TEST(AsciiFoldedSearch, FoldsAsciiLettersOnly) {
    struct Case {
        const char* needle;
        const char* hay;
        bool found;
    };
    const Case cases[] = {
        {"disk", "Old Disks", true},
        {"DISK", "old disks", true},
        {"dIsK", "OLD DISKS", true},
        {"img_0412.JPG", "photos\\2019\\img_0412.jpg", true},
        {"été", "été\\plage.jpg", true},
        {"été", "ÉTÉ\\PLAGE.JPG", false},
        {"ÉTÉ", "été", false},
        {"ÉTÉ", "ÉTÉ", true},
        {"plage", "ÉTÉ\\PLAGE.JPG", true},
        // Bytes equal to a letter once bit 0x20 is set, but not letters: '@' and '`', '[' and '{'.
        {"`a", "@A", false},
        {"@a", "`A", false},
        {"[2019]", "{2019}", false},
        {"{2019}", "[2019]", false},
        {"[2019]", "photos\\[2019]", true},
        {"a", "b", false},
        {"a", "A", true},
        {"abc", "ab", false},
        {"", "anything", false},
        {"", "", false},
        {"x", "", false},
        {"readme.txt\r", "readme.txt\r\n", true},
    };
    for (const Case& c : cases) {
        const AsciiFoldedSearch s(c.needle);
        EXPECT_EQ(s.in(c.hay), c.found) << '"' << c.needle << "\" in \"" << c.hay << '"';
    }
}

TEST(AsciiFoldedSearch, FindsTheNeedleAtEveryOffsetAndLengthOfTheHay) {
    // Needles shorter and longer than one block of the wide scan, placed at each offset of hays of many
    // lengths, so that block edges, the tail and the very end are all crossed.
    for (const std::string needle : {"q", "Zx", "main_window.cpp", "photos\\2019\\img_0412.jpg_long_name"}) {
        const AsciiFoldedSearch s(needle);
        std::string lower = needle;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        for (std::size_t len = needle.size(); len < needle.size() + 70; ++len) {
            for (std::size_t at = 0; at + needle.size() <= len; ++at) {
                std::string hay(len, '.');
                hay.replace(at, needle.size(), lower);
                ASSERT_EQ(s.find(hay), at) << needle << " at " << at << " of " << len;
                // A second one after it: the first is the place found.
                if (len >= at + 2 * needle.size()) {
                    std::string twice = hay;
                    twice.replace(len - needle.size(), needle.size(), needle);
                    ASSERT_EQ(s.find(twice), at) << needle << " at " << at << " and at the end of " << len;
                }
                // One byte changed: last, then first.
                hay[at + needle.size() - 1] = '#';
                ASSERT_FALSE(s.in(hay)) << needle << " cut at " << at << " of " << len;
                hay[at + needle.size() - 1] = lower.back();
                hay[at] = '#';
                ASSERT_FALSE(s.in(hay)) << needle << " cut at " << at << " of " << len;
            }
        }
    }
}

TEST(AsciiFoldedSearch, AgreesWithAPlainScanOnRandomText) {
    // A small alphabet with both cases, look-alike punctuation and UTF-8 bytes makes near misses common.
    const std::string alphabet = "abAB@`[{\xc3\xa9\xc3\x89\\.";
    std::mt19937 rng(7);
    auto pick = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s.push_back(alphabet[rng() % alphabet.size()]);
        return s;
    };
    int hits = 0, misses = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string needle = pick(1 + rng() % 4);
        const std::string hay = pick(rng() % 80);
        const std::size_t expected = naive_folded(needle, hay);
        ASSERT_EQ(AsciiFoldedSearch(needle).find(hay), expected) << '"' << needle << "\" in \"" << hay << '"';
        (expected != std::string_view::npos ? hits : misses)++;
    }
    // Both outcomes were exercised.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

// --- Go to a number ----------------------------------------------------------------------------------------

TEST(GotoNumber, StopsOnTheFirstNumberAtLeastTheOneAsked) {
    // Locals are destroyed in reverse order: the query goes first, then the catalogue, and the
    // folder that holds its file last.
    TempDir dir;
    // Stored out of order: the walk follows the view's order by number.
    test::make_catalogue(dir.file("cat.db"), test::numbered({7, 2, 4, 1}));
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::FullOrdered);
    struct Case {
        std::int64_t asked;
        std::int64_t current;
        bool eof;
    };
    // The view runs 1, 2, 4, 7. Asked for 3, the walk passes 1 and 2 and stops on 4. Asked for 9,
    // it runs off the end and rests on 7, the same record as when 7 is asked for, so only eof
    // tells the two apart.
    const Case cases[] = {{3, 4, false}, {7, 7, false},  {9, 7, true},  {1, 1, false},
                          {0, 1, false}, {-5, 1, false}, {2, 2, false}, {5, 7, false}};
    for (const Case& c : cases) {
        q.last(); // start elsewhere than where the walk begins
        goto_number(q, c.asked);
        EXPECT_EQ(q.integer(NUM), c.current) << "go to " << c.asked;
        EXPECT_EQ(q.eof(), c.eof) << "go to " << c.asked;
    }
}

TEST(GotoNumber, WalksOnlyTheRecordsOfTheSelection) {
    TempDir dir;
    std::vector<RecordSpec> records = test::numbered({5, 6}, 0);
    for (const RecordSpec& r : test::numbered({9, 2}, 1))
        records.push_back(r);
    test::make_catalogue(dir.file("cat.db"), records);
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::Selection);
    // Number 5 is in the catalogue but not in the selection, whose order is 2, 9, so the walk
    // stops on 9.
    goto_number(q, 5);
    EXPECT_EQ(q.integer(NUM), 9);
    EXPECT_FALSE(q.eof());
    // The target lies before the current record, which shows that the walk begins at the first
    // record and not where the view stands.
    goto_number(q, 1);
    EXPECT_EQ(q.integer(NUM), 2);
}

TEST(GotoNumber, EmptyNumbersReadAsZero) {
    TempDir dir;
    RecordSpec blank; // no number at all
    blank.bas = QStringLiteral("Blank");
    std::vector<RecordSpec> records = test::numbered({3});
    records.push_back(blank);
    test::make_catalogue(dir.file("cat.db"), records);
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::FullOrdered);
    // Moves away from the blank record, which comes first in the order, so that going to 0 has to
    // move the view back.
    q.last();
    goto_number(q, 0);
    EXPECT_EQ(q.text(BAS), QStringLiteral("Blank"));
    // The blank record reads as 0, which is less than 1, so the walk passes it.
    goto_number(q, 1);
    EXPECT_EQ(q.integer(NUM), 3);
}

TEST(GotoNumber, LeavesAnEmptyViewAlone) {
    TempDir dir;
    test::make_catalogue(dir.file("cat.db"), {});
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::FullOrdered);
    goto_number(q, 3);
    EXPECT_TRUE(q.eof());
    // An empty view has no current record, and its position is -1.
    EXPECT_EQ(q.recNo(), -1);
}

// --- Find
// ----------------------------------------------------------------------------------------------------

class Find : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored out of number order; the view and so the search go 1, 2, 3, 4, 5.
        test::make_catalogue(
            dir_.file("cat.db"),
            {
                rec(3, "Holidays", "IMAGES", "[été]\r\nété\\plage_01.jpg\r\nété\\plage_02.jpg"),
                rec(1, "Old Disks", "misc", "readme.txt\r\nsetup.exe"),
                rec(5, "Backup", "misc", "[backup]\r\nbackup\\readme.txt"),
                rec(2, "Sources", "dev",
                    "[src]\r\nsrc\\[app]\r\nSRC\\APP\\MAIN_WINDOW.CPP\r\nsrc\\app\\readme.txt"),
                rec(4, "Summer", "misc", "ÉTÉ\\PLAGE_03.JPG\nmixed\rline\r\nends"),
            });
        cat_ = Catalogue::open(dir_.file("cat.db"));
        q_.open(*cat_, ViewKind::FullOrdered);
    }

    // The order matters at the end: members are destroyed from the last to the first, so q_ goes
    // before the catalogue it reads and the catalogue before its folder.
    TempDir dir_;
    std::unique_ptr<Catalogue> cat_;
    Query q_;
};

TEST_F(Find, MatchesNameCategoryAndAnyLineOfTheContents) {
    struct Case {
        const char* text;
        std::int64_t found; // number of the record found from the first; 0: none
    };
    const Case cases[] = {
        {"disk", 1},            // in the name, other case
        {"main_window.cpp", 2}, // third line of the contents, written in capitals
        {"Images", 3},          // in the category only
        {"DEV", 2},             // category
        {"été", 3},             // accented letters as they are
        {"ÉTÉ", 4},             // its capitals are another text
        {"plage_03", 4},        // after a line ending in LF alone
        {"line", 4},            // between a CR and a CR LF
        {"summer", 4},
        {"setup.exe", 1},
        {"backup\\readme", 5},
        {"nowhere", 0},
    };
    for (const Case& c : cases) {
        // Each case starts afresh, because a search begins at the current record and a failed one
        // leaves eof set.
        q_.first();
        const bool found = find_from_current(q_, QString::fromUtf8(c.text)).has_value();
        EXPECT_EQ(found, c.found != 0) << c.text;
        EXPECT_EQ(q_.eof(), c.found == 0) << c.text;
        // When nothing matches, the view is left on its last record, number 5.
        EXPECT_EQ(q_.integer(NUM), c.found != 0 ? c.found : 5) << c.text;
    }
}

TEST_F(Find, StartsAtTheCurrentRecord) {
    // Positions count from 0. The current record is part of the search, so a match there does not
    // move the view.
    q_.moveTo(1); // record 2 holds readme.txt itself
    EXPECT_TRUE(find_from_current(q_, QStringLiteral("readme")));
    EXPECT_EQ(q_.integer(NUM), 2);
    q_.moveTo(2); // record 3 does not
    // Neither record 3 nor record 4 holds the text, so the search goes on to record 5.
    EXPECT_TRUE(find_from_current(q_, QStringLiteral("readme")));
    EXPECT_EQ(q_.integer(NUM), 5);
}

TEST_F(Find, FindNextVisitsEachMatchThenStopsAtTheEnd) {
    const QString text = QStringLiteral("README");
    std::vector<std::int64_t> found;
    q_.first();
    bool hit = find_from_current(q_, text).has_value();
    while (hit) {
        found.push_back(q_.integer(NUM));
        // The step is needed because the search includes the current record; without it the same
        // match would be found for ever. After the match in record 5 it sets eof, and the next
        // search then returns nothing.
        if (!q_.eof()) q_.next();
        hit = find_from_current(q_, text).has_value();
    }
    EXPECT_EQ(found, (std::vector<std::int64_t>{1, 2, 5}));
    EXPECT_TRUE(q_.eof());
    EXPECT_EQ(q_.integer(NUM), 5);

    // Once more at the end: no search, no move, although the last record holds the text.
    EXPECT_FALSE(find_from_current(q_, text));
    EXPECT_TRUE(q_.eof());
    // The last of five records, counted from 0.
    EXPECT_EQ(q_.recNo(), 4);
}

TEST_F(Find, AfterLastReportsAtOnce) {
    q_.last(); // record 5 holds the text, but Last leaves the view at its end
    // It is eof that stops the search, not the position: record 5 is current and does contain
    // "backup".
    EXPECT_FALSE(find_from_current(q_, QStringLiteral("backup")));
    EXPECT_TRUE(q_.eof());
    EXPECT_EQ(q_.recNo(), 4);
}

TEST_F(Find, EmptyTextMatchesNothing) {
    q_.first();
    EXPECT_FALSE(find_from_current(q_, QString()));
    // Empty text ends like any other failed search, at the end of the view, and not where the
    // search began.
    EXPECT_TRUE(q_.eof());
    EXPECT_EQ(q_.recNo(), 4);
}

TEST(FindHit, TellsTheFieldAndTheLineAndColumnAsTheMemoShowsThem) {
    struct Case {
        const char* name;
        RecordSpec record;
        const char* text;
        int field;
        std::int64_t line;
        qsizetype column;
    };
    const Case cases[] = {
        {"in the name first", rec(1, "Readme disk", "readme", "readme.txt"), "README", BAS, 0, 0},
        {"in the category", rec(1, "Disk", "Readme", "readme.txt"), "readme", CAT, 0, 0},
        {"CR LF lines", rec(1, "", "", "a.txt\r\nb.txt\r\ndocs\\README.TXT"), "readme", DSC, 2, 5},
        {"LF lines", rec(1, "", "", "a\nb\nc readme"), "ReadMe", DSC, 2, 2},
        {"CR lines", rec(1, "", "", "a\rb\rreadme"), "readme", DSC, 2, 0},
        {"an empty line counts", rec(1, "", "", "a\r\n\r\nx\rreadme"), "readme", DSC, 3, 0},
        {"the first line that holds it", rec(1, "", "", "x\r\nreadme readme\r\nreadme"), "readme", DSC, 1, 0},
        {"the first place in its line", rec(1, "", "", "a\r\nb readme readme"), "readme", DSC, 1, 2},
        {"columns count characters", rec(1, "", "", "été\\readme"), "readme", DSC, 0, 4},
        {"a character beyond 16 bits counts twice", rec(1, "", "", "\U0001F600\\readme"), "readme", DSC, 0,
         3},
        {"accented letters match themselves", rec(1, "", "", "a\r\nÉTÉ\\x"), "ÉTÉ\\X", DSC, 1, 0},
    };
    // Each case has a catalogue of one record, so a hit can only come from the field and line
    // under test.
    for (const Case& c : cases) {
        TempDir dir;
        test::make_catalogue(dir.file("cat.db"), {c.record});
        auto cat = Catalogue::open(dir.file("cat.db"));
        Query q;
        q.open(*cat, ViewKind::FullOrdered);
        const auto hit = find_from_current(q, QString::fromUtf8(c.text));
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->field, c.field) << c.name;
        // Line and column are compared for matches in the contents; the zeros of the two cases
        // before those are not checked.
        if (c.field != DSC) continue;
        EXPECT_EQ(hit->line, c.line) << c.name;
        EXPECT_EQ(hit->column, c.column) << c.name;
    }
}

TEST(FindFolding, OnlyAsciiLettersFoldInEveryField) {
    TempDir dir;
    // é and É differ by the same bit as a and A, in their code points and in their last UTF-8 byte; so do
    // [ and {, which are no letters.
    test::make_catalogue(dir.file("cat.db"), {
                                                 rec(1, "ÉTÉ 2019", "", "a.txt"),
                                                 rec(2, "Photos", "ÉTÉ", "b.txt"),
                                                 rec(3, "Misc", "", "c\\ÉTÉ\\plage.jpg"),
                                                 rec(4, "Scans {2019}", "{x}", "d\\{2019}\\scan.jpg"),
                                             });
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::FullOrdered);
    // The starting position picks the field that is tested: ÉTÉ is in the name of the first
    // record, the category of the second and the contents of the third. From position 3 it is in
    // none.
    struct Case {
        const char* text;
        int from;  // position the search starts at
        int found; // position of the record found; -1: none
    };
    // In "ÉtÉ" the small t still folds while the accented letters have to match exactly, so it is
    // found; "étÉ" is not.
    const Case cases[] = {
        {"été", 0, -1},    {"ÉTÉ", 0, 0},     {"ÉtÉ", 1, 1},     {"étÉ", 0, -1},      {"ÉTÉ", 2, 2},
        {"ÉTÉ", 3, -1},    {"[2019]", 0, -1}, {"[X]", 0, -1},    {"{2019}", 0, 3},    {"{X}", 0, 3},
        {"c\\été", 0, -1}, {"C\\ÉTÉ", 0, 2},  {"scans {", 0, 3}, {"d\\[2019", 0, -1},
    };
    for (const Case& c : cases) {
        q.moveTo(c.from);
        const bool found = find_from_current(q, QString::fromUtf8(c.text)).has_value();
        EXPECT_EQ(found, c.found >= 0) << c.text << " from " << c.from;
        // A failed search ends on the last of the four records, position 3.
        EXPECT_EQ(q.recNo(), c.found >= 0 ? c.found : 3) << c.text << " from " << c.from;
    }
}

TEST(FindEditing, SearchesThePostedEditAndLeavesTheCatalogueWritable) {
    TempDir dir;
    test::make_catalogue(dir.file("cat.db"), {
                                                 rec(1, "First", "", "a\\one.txt"),
                                                 rec(2, "Second", "", "b\\two.txt"),
                                             });
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::FullUnordered);
    // The new name is still an open edit when the search is called. find_from_current has to post
    // it first, or it would look through the old name.
    q.edit();
    q.setText(BAS, QStringLiteral("Zebra"));
    // The change is stored before the search, and the search sees it.
    EXPECT_TRUE(find_from_current(q, QStringLiteral("ZEBRA")));
    EXPECT_EQ(q.integer(NUM), 1);
    EXPECT_FALSE(q.editing());

    // The search holds nothing open that would stop the next change.
    q.next();
    q.edit();
    q.setText(DSC, QStringLiteral("b\\three.txt"));
    EXPECT_NO_THROW(q.post());
    // The query stands on record 2 after the post. Starting again from the first record makes the
    // search pass record 1 before it meets the new contents.
    q.first();
    EXPECT_TRUE(find_from_current(q, QStringLiteral("three")));
    EXPECT_EQ(q.integer(NUM), 2);
    // Reads the numbers from the file itself: the two edits changed records in place and neither
    // added nor lost one.
    EXPECT_EQ(test::stored_numbers(dir.file("cat.db")), (std::vector<std::int64_t>{1, 2}));
}

TEST(FindEmpty, AnEmptyViewReportsFalse) {
    TempDir dir;
    test::make_catalogue(dir.file("cat.db"), {});
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::FullOrdered);
    // With no record to look at, the search must return without reading a field.
    EXPECT_FALSE(find_from_current(q, QStringLiteral("x")));
    EXPECT_TRUE(q.eof());
}

TEST(FindSelection, SearchesOnlyTheSelectedRecords) {
    TempDir dir;
    test::make_catalogue(dir.file("cat.db"), {
                                                 rec(1, "Disk one", "", "a\\photo.jpg", 0),
                                                 rec(2, "Disk two", "", "b\\notes.txt", 1),
                                                 rec(3, "Disk three", "", "c\\photo.jpg", 1),
                                             });
    auto cat = Catalogue::open(dir.file("cat.db"));
    Query q;
    q.open(*cat, ViewKind::Selection);
    // Record 1 holds the text too but is not selected. The view runs 2, 3, and record 2 has no
    // match, so 3 is the first hit.
    EXPECT_TRUE(find_from_current(q, QStringLiteral("PHOTO")));
    EXPECT_EQ(q.integer(NUM), 3);
}

} // namespace
} // namespace ktb

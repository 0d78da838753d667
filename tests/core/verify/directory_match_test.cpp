#include "core/base/text_fold.h"
#include "core/base/text_lines.h"
#include "core/verify/directory_match.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace ktb {

void PrintTo(const VerifyLists& lists, std::ostream* os) {
    auto list = [&](const std::vector<std::string>& texts) {
        *os << '{';
        for (const std::string& t : texts)
            *os << " \"" << t << '"';
        *os << " }";
    };
    *os << "match ";
    list(lists.match);
    *os << ", fail ";
    list(lists.fail);
}

namespace {

using Texts = std::vector<std::string>;

struct Disk {
    std::string num;
    std::string contents;
};

// Matches the records given in view order, adding them in `storage` order (places into `view`); `sorted`
// takes the lists with the found lines in text order.
VerifyLists matched(const Texts& files, const std::vector<Disk>& view, std::vector<std::size_t> storage = {},
                    bool sorted = false) {
    if (storage.empty())
        for (std::size_t i = 0; i < view.size(); ++i)
            storage.push_back(i);
    DirectoryMatch m(files);
    for (const std::size_t place : storage)
        m.add_record(place, view[place].contents);
    const auto number = [&](std::size_t place) { return view[place].num; };
    return sorted ? m.sorted_lists(number) : m.lists(number);
}

// The comparison written the plain way: every line of every record against every file, in order, and for each
// match the first equal entry taken off the files not found.
VerifyLists nested(const Texts& files, const std::vector<Disk>& view) {
    VerifyLists out;
    for (const std::string& f : files)
        out.fail.push_back(fold_lower_ascii(f));
    for (const Disk& d : view) {
        for_each_line(d.contents, [&](std::string_view line) {
            std::string result = fold_lower_ascii(line);
            if (const auto cut = result.rfind('\\'); cut != std::string::npos) result.erase(0, cut + 1);
            for (const std::string& f : files) {
                if (result != fold_lower_ascii(f)) continue;
                out.match.push_back(result + " - " + d.num);
                if (const auto it = std::find(out.fail.begin(), out.fail.end(), result); it != out.fail.end())
                    out.fail.erase(it);
            }
        });
    }
    return out;
}

TEST(DirectoryMatch, MatchesTheLastNameOfALineWithTheAsciiLettersFolded) {
    struct Case {
        const char* name;
        Texts files;
        std::vector<Disk> view;
        VerifyLists expected;
    };
    const Case cases[] = {
        {"a line in a folder and one in the root, in two records",
         {"README.TXT", "DATA.BIN"},
         {{"3", "sub\\data.bin\r\nother.txt\r\n"}, {"5", "data.bin\r\n"}},
         {{"data.bin - 3", "data.bin - 5"}, {"readme.txt"}}},
        {"a line ending in a backslash names nothing",
         {"docs", "x"},
         {{"1", "docs\\\r\n\\\r\nx\\docs\\\r\n"}},
         {{}, {"docs", "x"}}},
        {"a folder's line names no file",
         {"data.bin"},
         {{"1", "[data.bin]\r\nold\\[data.bin]\r\n"}},
         {{}, {"data.bin"}}},
        {"an accented capital is no small letter; the ASCII letters around it fold",
         {"\xc3\x89T\xc3\x89.DOC", "caf\xc3\xa9.txt"},
         {{"2", "\xc3\xa9t\xc3\xa9.doc\r\nCAF\xc3\xa9.TXT\r\n"}, {"4", "\xc3\x89t\xc3\x89.doc\r\n"}},
         {{"caf\xc3\xa9.txt - 2", "\xc3\x89t\xc3\x89.doc - 4"}, {}}},
        {"an empty view finds nothing", {"A.TXT", "b.txt"}, {}, {{}, {"a.txt", "b.txt"}}},
        {"an empty folder gives two empty lists", {}, {{"1", "a.txt\r\n"}}, {{}, {}}},
        {"names equal but for case are both listed and both matched, by each line",
         {"Notes.txt", "x.txt", "NOTES.TXT"},
         {{"7", "a\\notes.txt\r\nb\\NOTES.txt\r\n"}},
         {{"notes.txt - 7", "notes.txt - 7", "notes.txt - 7", "notes.txt - 7"}, {"x.txt"}}},
        {"every line ending counts, and a last line without one",
         {"a", "b", "c"},
         {{"", "a\rb\nc"}},
         {{"a - ", "b - ", "c - "}, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matched(c.files, c.view), c.expected) << c.name;
        EXPECT_EQ(nested(c.files, c.view), c.expected) << c.name << " (the plain comparison)";
    }
}

// A line is first tested by its last sixteen bytes: names and last names shorter than them, as long and
// longer, a stop (backslash or line end) at each edge of them, lines shorter than the name or than sixteen
// bytes at the start of the contents, and bytes that differ from a letter's only by its case bit.
TEST(DirectoryMatch, FindsWhatThePlainComparisonFindsAtTheEdgesOfALinesLastBytes) {
    const std::string n15 = "abcdefghijk.txt", n16 = "abcdefghijkl.txt", n17 = "abcdefghijklm.txt";
    struct Case {
        const char* name;
        Texts files;
        std::string contents;
        std::size_t matches; // lines found, as counted by hand
    };
    const Case cases[] = {
        {"a name shorter than eight bytes, whole line first and last, and under a folder",
         {"a.txt"},
         "a.txt\r\nx\\a.txt\r\nxa.txt\r\nx\\A.TXT\r\na.txt",
         4},
        {"names of eight bytes and of one",
         {"abcd.txt", "q"},
         "abcd.txt\r\nx\\abcd.txt\r\nxabcd.txt\r\nq\r\nx\\q\r\nqq\r\n",
         4},
        {"names of fifteen, sixteen and seventeen bytes, a backslash just before them",
         {n15, n16, n17},
         "d\\" + n15 + "\r\nd\\" + n16 + "\r\nd\\" + n17 + "\r\n" + n15 + "\r\n" + n16 + "\r\n" + n17 +
             "\r\n",
         6},
        {"last names that end as a name does but begin before it",
         {n15, n16, n17, "b.txt"},
         "dx" + n15 + "\r\nd\\x" + n16 + "\r\nxx" + n17 + "\r\nab.txt\r\nx\\bb.txt\r\n",
         0},
        {"names longer than the line, and the line a name's end",
         {"long_" + n17, "xa.txt"},
         n17 + "\r\na.txt\r\n",
         0},
        {"every line end, a last line without one, empty lines and lines ending in a backslash",
         {"a.txt", "b.txt", "c.txt", "d.txt"},
         "a.txt\rb.txt\nc.txt\r\n\r\n\n\\\r\nd\\\r\nd.txt",
         4},
        {"a folder's line names no file",
         {"abc.txt", n17},
         "[abc.txt]\r\nsub\\[abc.txt]\r\n[" + n17 + "]\r\n",
         0},
        {"bytes that are a letter's but for the case bit are not letters",
         {"a@b.txt", "a[b.txt", "a|b.txt"},
         "a`b.txt\r\na{b.txt\r\nx\\a|b.txt\r\na\\b.txt\r\nA@B.TXT\r\n",
         2},
        {"names alike in their last sixteen bytes are told apart",
         {"1_" + n16, "2_" + n16, n16},
         "x\\1_" + n16 + "\r\n2_" + n16 + "\r\n3_" + n16 + "\r\n",
         2},
        {"a name holding a backslash names no line", {"a\\b.txt", "b.txt"}, "a\\b.txt\r\n", 1},
        {"a long line over the edge of a block of the search",
         {n17},
         std::string(60, 'x') + "\\" + n17 + "\r\n" + std::string(70, 'y') + "\\" + n17,
         2},
    };
    for (const Case& c : cases) {
        const std::vector<Disk> view = {{"1", c.contents}, {"2", "\r\n" + c.contents}};
        const VerifyLists expected = nested(c.files, view);
        EXPECT_EQ(expected.match.size(), 2 * c.matches) << c.name << " (the plain comparison)";
        EXPECT_EQ(matched(c.files, view), expected) << c.name;
    }
}

TEST(DirectoryMatch, RecordsReadInStorageOrderAreReportedInTheViewsOrder) {
    const std::vector<Disk> view = {{"1", "x\\a.txt\r\nb.txt\r\n"}, {"2", "b.txt\r\n"}, {"3", "a.txt\r\n"}};
    const VerifyLists lists = matched({"b.txt", "a.txt"}, view, {2, 0, 1});
    EXPECT_EQ(lists.match, (Texts{"a.txt - 1", "b.txt - 1", "b.txt - 2", "a.txt - 3"}));
    EXPECT_TRUE(lists.fail.empty());
}

// Names from a small alphabet with capitals and an accented letter, so that many lines match, some only but
// for case, and some files share a name but for case; lines below folders of every depth, so that lines run
// over many blocks of bytes; every kind of line end. In the odd rounds a name may hold " - ", so that one
// name and its number can begin another name's entry.
TEST(DirectoryMatch, GivesWhatThePlainComparisonGivesOnRandomData) {
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string letters[] = {"a", "B", "c", "D", "\xc3\xa9", "\xc3\x89", ".", " - "};
    int kinds = 7;
    auto name = [&] {
        std::string s;
        for (int i = 1 + pick(3); i > 0; --i)
            s += letters[pick(kinds)];
        return s;
    };
    auto folders = [&] {
        std::string s;
        for (int depth = pick(4); depth > 0; --depth)
            s += std::string(static_cast<std::size_t>(1 + pick(40)), 'F') + "\\";
        return s;
    };
    const std::string ends[] = {"\r\n", "\r\n", "\n", "\r"};
    for (int round = 0; round < 6; ++round) {
        kinds = round % 2 == 0 ? 7 : 8;
        Texts files;
        for (int i = 0; i < 300; ++i)
            files.push_back(name());
        std::vector<Disk> view;
        for (int r = 0; r < 300; ++r) {
            Disk d{std::to_string(pick(50)), {}};
            for (int l = pick(12); l > 0; --l) {
                const int form = pick(5);
                const std::string n = name();
                d.contents += form == 0   ? n
                              : form == 1 ? folders() + name() + "\\" + n
                              : form == 2 ? folders() + "[" + n + "]"
                              : form == 3 ? n + "\\"
                                          : folders() + fold_lower_ascii(n);
                d.contents += ends[pick(4)];
            }
            view.push_back(std::move(d));
        }
        std::vector<std::size_t> storage(view.size());
        for (std::size_t i = 0; i < storage.size(); ++i)
            storage[i] = i;
        std::shuffle(storage.begin(), storage.end(), rng);

        const VerifyLists expected = nested(files, view);
        ASSERT_GT(expected.match.size(), 100u) << "the data should match often";
        ASSERT_FALSE(expected.fail.empty());
        EXPECT_EQ(matched(files, view, storage), expected) << "round " << round;
        // Sorted by name and number, the found lines come out as a sort of the whole texts puts them.
        VerifyLists sorted = expected;
        sort_as_text(sorted.match);
        EXPECT_EQ(matched(files, view, storage, true), sorted) << "round " << round;
    }
}

// The found lines of a name are sorted by the record's number as text, also where the numbers agree in their
// first eight bytes or are no numbers at all.
TEST(DirectoryMatch, SortsTheLinesOfANameByTheNumbersText) {
    const Texts numbers = {"123456789", "12345678", "1234567810", "12345679", "9",  "10",
                           "",          "x",        "123456789",  "1234567",  "-1", "12345678\xc3\xa9"};
    std::vector<Disk> view;
    for (const std::string& n : numbers)
        view.push_back({n, "a.txt\r\nb\\a.txt\r\nc.txt\r\n"});
    view.push_back({"5", "c.txt\r\n"});
    const VerifyLists sorted = matched({"A.TXT", "c.txt", "a.txt"}, view, {}, true);
    VerifyLists want = matched({"A.TXT", "c.txt", "a.txt"}, view);
    sort_as_text(want.match);
    EXPECT_EQ(sorted, want);
    EXPECT_EQ(sorted.match.size(), 4 * numbers.size() + numbers.size() + 1);
}

TEST(SortAsText, OrdersByCharacterCodes) {
    Texts texts = {"x - 9", "x - 10", "b - 1", "a.txt - 2", "\xc3\xa9t\xc3\xa9 - 1", "a - 1", "x - 100"};
    sort_as_text(texts);
    EXPECT_EQ(texts,
              (Texts{"a - 1", "a.txt - 2", "b - 1", "x - 10", "x - 100", "x - 9", "\xc3\xa9t\xc3\xa9 - 1"}));
}

} // namespace
} // namespace ktb

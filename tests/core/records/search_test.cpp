// The search over a whole view: every record Find stops on, with the fields and contents lines that hold
// the text, in the view's order.
#include "core/catalogue/query.h"
#include "core/records/navigation.h"
#include "core/records/search.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <random>
#include <tuple>

namespace ktb::test {
namespace {

struct Hit {
    std::int64_t num;
    int field;
    std::string text;
    bool operator==(const Hit&) const = default;
};

void PrintTo(const Hit& h, std::ostream* os) {
    *os << h.num << '/' << kFieldNames[static_cast<std::size_t>(h.field)] << '/' << h.text;
}

std::vector<Hit> hits(Catalogue& catalogue, ViewKind view, const QString& text) {
    std::vector<Hit> out;
    const bool whole = search_view(catalogue, view, text, [&](const FoundRecord& r) {
        for (const FoundText& t : r.texts)
            out.push_back({*r.row.num, t.field, std::string(t.text)});
        return true;
    });
    EXPECT_TRUE(whole);
    return out;
}

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored out of number order; records 4 and 9 selected.
        make_catalogue(path,
                       {
                           rec(9, "Old Disks", "img", "photos\\DISK.jpg\r\nnotes.txt\r\nDISKETTE\r\n", 1),
                           rec(2, "Letters", "disk"),
                           rec(4, QString::fromUtf8("ÉTÉ"), "doc", "readme.txt\nsummer\rdisk\r\n", 1),
                           rec(7, "Music", "mp3", QString::fromUtf8("été\\plage.mp3\r\n")),
                       });
        catalogue = Catalogue::open(path);
    }
    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    std::unique_ptr<Catalogue> catalogue;
};

TEST_F(Search, EachFieldAndLineThatHoldsTheTextInTheViewsOrder) {
    struct Case {
        const char* text;
        ViewKind view;
        std::vector<Hit> want;
    };
    const Case cases[] = {
        {"disk",
         ViewKind::FullOrdered,
         {{2, CAT, "disk"},
          {4, DSC, "disk"},
          {9, BAS, "Old Disks"},
          {9, DSC, "photos\\DISK.jpg"},
          {9, DSC, "DISKETTE"}}},
        {"disk",
         ViewKind::Selection,
         {{4, DSC, "disk"}, {9, BAS, "Old Disks"}, {9, DSC, "photos\\DISK.jpg"}, {9, DSC, "DISKETTE"}}},
        // A CR or a LF alone ends a line as CR LF does.
        {"SUMMER", ViewKind::FullOrdered, {{4, DSC, "summer"}}},
        // Accented letters are compared as they are.
        {"été", ViewKind::FullOrdered, {{7, DSC, "été\\plage.mp3"}}},
        {"ÉTÉ", ViewKind::FullOrdered, {{4, BAS, "ÉTÉ"}}},
        // Nothing, an empty text, and a text no single line holds.
        {"zq", ViewKind::FullOrdered, {}},
        {"", ViewKind::FullOrdered, {}},
        {"txt\r\nsummer", ViewKind::FullOrdered, {}},
        {"notes.txt\r\nDISKETTE", ViewKind::FullOrdered, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hits(*catalogue, c.view, QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST_F(Search, TheVisitOrTheStopFlagEndsTheSearch) {
    int told = 0;
    EXPECT_FALSE(
        search_view(*catalogue, ViewKind::FullOrdered, QStringLiteral("disk"), [&](const FoundRecord&) {
            ++told;
            return false;
        }));
    EXPECT_EQ(told, 1);
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(search_view(
        *catalogue, ViewKind::FullOrdered, QStringLiteral("disk"),
        [&](const FoundRecord&) {
            ADD_FAILURE() << "told of a record after the stop";
            return true;
        },
        &stop));
}

// The lines a plain reader finds: the contents cut at each CR LF, CR or LF (a final line end adds no empty
// line), then each line searched with both sides folded, and the first place in it taken.
std::vector<std::tuple<std::int64_t, std::string, std::size_t>> plain_found_lines(std::string_view contents,
                                                                                  std::string_view needle) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (contents[i] != '\r' && contents[i] != '\n') {
            line += contents[i];
            continue;
        }
        if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') ++i;
        lines.push_back(std::exchange(line, {}));
    }
    if (!line.empty()) lines.push_back(line);
    std::vector<std::tuple<std::int64_t, std::string, std::size_t>> out;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& l = lines[n];
        for (std::size_t at = 0; !needle.empty() && at + needle.size() <= l.size(); ++at) {
            std::size_t k = 0;
            while (k < needle.size() && up(l[at + k]) == up(needle[k]))
                ++k;
            if (k == needle.size()) {
                out.emplace_back(static_cast<std::int64_t>(n), l, at);
                break;
            }
        }
    }
    return out;
}

TEST(FoundLines, AreThoseAPlainSplitOfTheContentsFinds) {
    std::vector<std::string> contents = {
        "disk",
        "a\r\nb\r\ndisk",                              // CR LF, the last line without an end
        "a\nDISK\n",                                   // LF alone, a final line end
        "disk\rb\rc\r",                                // CR alone
        "a\r\n\r\n\n\r\rdisk\r\n\r\n",                 // empty lines of every kind before and after
        "x disk y DISK z\r\ndisk",                     // twice in a line: that line once
        "dis\r\nk\r\ndi\nsk",                          // across line ends: nowhere
        "\xc3\x89T\xc3\x89\r\n\xc3\xa9t\xc3\xa9 disk", // ASCII letters alone are folded
        std::string(70, '.') + "disk" + std::string(30, '.') + "\r\n" + std::string(15, 'd') + "disk",
    };
    // Random contents whose lines and line ends of every kind cross the blocks of the byte search.
    std::mt19937 rng(5);
    const std::string alphabet = "dDiskK.\r\n\xc3\xa9";
    for (int i = 0; i < 400; ++i) {
        std::string c;
        for (std::size_t n = rng() % 120; n > 0; --n)
            c += alphabet[rng() % alphabet.size()];
        contents.push_back(c);
    }
    std::size_t found = 0;
    for (const std::string needle : {"disk", "DISK", "d", "Kd", "\xc3\xa9", "s.", "..d"}) {
        const RecordSearch search(QString::fromUtf8(needle.data(), static_cast<qsizetype>(needle.size())));
        for (const std::string& c : contents) {
            std::vector<std::tuple<std::int64_t, std::string, std::size_t>> got;
            search.found_lines(c, [&](const FoundLine& l) {
                got.emplace_back(l.line, std::string(l.text), l.at);
                return true;
            });
            EXPECT_EQ(got, plain_found_lines(c, needle)) << '"' << needle << "\" in \"" << c << '"';
            found += got.size();
        }
    }
    EXPECT_GT(found, 500u);
}

// Whatever the catalogue holds, the search stops on the records that Find and Find next stop on, one after
// the other, and on no other.
TEST(SearchAgainstFind, FindsTheRecordsFindStopsOn) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("random.db"));
    std::mt19937 rng(11);
    const QString words[] = {"Ab", "ab", "b", "ba", "[x]", QString::fromUtf8("é"), QString::fromUtf8("É"),
                             "z"};
    auto text = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += words[rng() % std::size(words)];
        return s;
    };
    std::vector<RecordSpec> records;
    for (int i = 0; i < 300; ++i) {
        QString dsc;
        for (int l = static_cast<int>(rng() % 4); l > 0; --l)
            dsc += text(1 + static_cast<int>(rng() % 3)) + (rng() % 2 ? "\r\n" : "\n");
        records.push_back(rec(static_cast<std::int64_t>(rng() % 100), text(static_cast<int>(rng() % 3)),
                              text(static_cast<int>(rng() % 2)), dsc, static_cast<std::int64_t>(rng() % 2)));
    }
    make_catalogue(path, records);
    auto catalogue = Catalogue::open(path);
    std::size_t stops = 0;
    for (const ViewKind view : {ViewKind::FullOrdered, ViewKind::Selection}) {
        for (const QString needle : {"ab", "AB", "b", "x]", "éz", "Éa", "zz", "bab"}) {
            Query q;
            q.open(*catalogue, view);
            std::vector<std::int64_t> by_find;
            q.first();
            for (bool found = find_from_current(q, needle).has_value(); found;
                 found = find_from_current(q, needle).has_value()) {
                by_find.push_back(q.rowId());
                q.next();
            }
            std::vector<std::int64_t> by_search;
            search_view(*catalogue, view, needle, [&](const FoundRecord& r) {
                by_search.push_back(r.row.id);
                EXPECT_FALSE(r.texts.empty());
                return true;
            });
            EXPECT_EQ(by_search, by_find) << needle.toStdString() << " in view " << static_cast<int>(view);
            stops += by_find.size();
        }
    }
    EXPECT_GT(stops, 300u); // the texts were found often, and missed often
}

} // namespace
} // namespace ktb::test

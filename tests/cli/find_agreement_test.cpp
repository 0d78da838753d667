// Find, Find all and ktb find give one answer: on catalogues with awkward data, the records Find and Find
// next stop on one after the other are the records Find all lists, in the same order, each with the field
// or the line Find shows first, and ktb find prints Find all's rows. The search index changes none of it:
// without it, each search gives exactly what it gives with it.
#include "core/catalogue/query.h"
#include "core/records/find_all.h"
#include "core/records/navigation.h"
#include "support/cli_run.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

struct Awkward {
    const char* name;
    std::vector<RecordSpec> records;
};

RecordSpec no_number(const QString& bas, const QString& dsc) {
    RecordSpec r = rec(0, bas, {}, dsc, 1);
    r.num.reset();
    return r;
}

// What Find stops on, record after record, as Find and then Find next until "Not found".
struct Stop {
    std::int64_t id;
    FindHit hit;
};

std::vector<Stop> find_stops(Catalogue& catalogue, ViewKind view, const QString& text) {
    Query q;
    q.open(catalogue, view);
    std::vector<Stop> out;
    q.first();
    for (auto hit = find_from_current(q, text); hit; hit = find_from_current(q, text)) {
        out.push_back({q.rowId(), *hit});
        if (out.size() > 1000) break; // a search that never ends fails below rather than hang
        q.next();
    }
    return out;
}

// Everything the three searches answer for one text in one view.
struct Answers {
    std::vector<Stop> by_find;
    std::vector<FoundRow> rows;
    FindAllEnd end = FindAllEnd::Stopped;
    CliRun run;
};

Answers answers(const QString& path, ViewKind view, const QString& text) {
    Answers a;
    const std::atomic<bool> stop{false};
    a.end = find_all(
        {{path, view}}, text,
        [&](FoundBatch&& b) {
            EXPECT_TRUE(b.skipped.empty());
            a.rows.insert(a.rows.end(), b.rows.begin(), b.rows.end());
        },
        stop);
    const auto catalogue = Catalogue::open(path, Catalogue::Access::ReadOnly);
    a.by_find = find_stops(*catalogue, view, text);
    QStringList args{QStringLiteral("find"), path, text};
    if (view == ViewKind::Selection) args << QStringLiteral("--selection");
    a.run = run_ktb(args);
    return a;
}

void expect_same(const Answers& a, const Answers& b, const std::string& where) {
    ASSERT_EQ(a.by_find.size(), b.by_find.size()) << where;
    for (std::size_t i = 0; i < a.by_find.size(); ++i) {
        EXPECT_EQ(a.by_find[i].id, b.by_find[i].id) << where << ", stop " << i;
        EXPECT_EQ(a.by_find[i].hit.field, b.by_find[i].hit.field) << where << ", stop " << i;
        EXPECT_EQ(a.by_find[i].hit.line, b.by_find[i].hit.line) << where << ", stop " << i;
        EXPECT_EQ(a.by_find[i].hit.column, b.by_find[i].hit.column) << where << ", stop " << i;
    }
    ASSERT_EQ(a.rows.size(), b.rows.size()) << where;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        EXPECT_EQ(a.rows[i].id, b.rows[i].id) << where << ", row " << i;
        EXPECT_EQ(a.rows[i].field, b.rows[i].field) << where << ", row " << i;
        EXPECT_EQ(a.rows[i].line, b.rows[i].line) << where << ", row " << i;
        EXPECT_EQ(a.rows[i].text, b.rows[i].text) << where << ", row " << i;
    }
    EXPECT_EQ(a.end, b.end) << where;
    EXPECT_EQ(a.run.out, b.run.out) << where;
    EXPECT_EQ(a.run.status, b.run.status) << where;
}

TEST(FindAgreement, FindAllListsTheRecordsFindStopsOnAndKtbPrintsItsRows) {
    const Awkward catalogues[] = {
        {"fields and lines",
         {rec(5, "Disk of photos", "img", "first\\DISK.jpg\r\nmiddle.txt\r\nlast\\disk.png", 1),
          rec(3, "Letters", "diskette", "letters\\disk1.doc\r\nletters\\other.doc\r\nletters\\disk2.doc\r\n"),
          rec(3, "Twin number", {}, "disk\r\n", 1), rec(8, {}, {}, {}, 1),
          rec(1, "Nothing here", "misc", "a.txt\r\nb.txt\r\n")}},
        {"line ends",
         {rec(2, "CR alone", {}, "one\rDisk two\rthree", 1), rec(4, "LF alone", {}, "x\ny\ndisk z\n"),
          rec(6, "mixed", {}, "a\r\n\r\nb\r\rdisk\n\r\n", 1),
          rec(7, "empty lines", {}, "\r\n\r\n\r\ndisk", 1),
          rec(9, "across", {}, "photos\\abc\r\ndef.jpg\nabc\ndef\r\n", 1)}},
        {"accents",
         {rec(10, QString::fromUtf8("ÉTÉ 1998"), QString::fromUtf8("été"),
              QString::fromUtf8("Été\\plage.jpg\r\n")),
          rec(11, QString::fromUtf8("été"), {}, QString::fromUtf8("photos\\ÉTÉ\\x.jpg\r\nDISK\r\n"), 1),
          rec(12, "plain", {}, QString::fromUtf8("photos\\été\\y.jpg\r\nphotos\\ete\\z.jpg\r\n"), 1)}},
        {"case",
         {rec(20, "upper", {}, "PHOTOS\\DISK\\BEACH.JPG\r\n", 1),
          rec(21, "lower", {}, "photos\\disk\\beach.jpg\r\n"),
          rec(22, "mixed", {}, "Photos\\Disk\\Beach.Jpg\r\nphotos\\DiSk\r\n", 1)}},
        {"numbers repeated",
         {rec(30, "1111", {}, "1111\\111.txt\r\n2020\\2020_11_11\\1.jpg\r\n11\r\n", 1),
          rec(31, "111", {}, "2020_1\r\n1\r\n111111\r\n"), rec(32, "none", {}, "22\\222.txt\r\n", 1)}},
        {"odd numbers",
         {no_number("no number disk", "disk\r\n"), rec(-4, "negative", {}, "disk\r\n", 1),
          rec(2147483647, "highest", "disk", {}, 1), rec(0, "zero disk")}},
    };
    const char* const texts[] = {"disk", "DISK", "DiSk\\be", "été", "ÉTÉ",    "Été",      "\\été\\",
                                 "ete",  "é",    "\\",       "d",   "zq",     "jpg",      "abc\r\ndef",
                                 "c\nd", "111",  "1111",     "11",  "2020_1", "photos\\", ""};
    TempDir dir;
    std::size_t stops = 0;
    for (const Awkward& c : catalogues) {
        const QString path = dir.file(QString::fromLatin1(c.name).replace(u' ', u'_') + ".db");
        make_catalogue(path, c.records);
        std::vector<Answers> with_index;
        for (const ViewKind view : {ViewKind::FullOrdered, ViewKind::Selection}) {
            for (const char* t : texts) {
                const QString text = QString::fromUtf8(t);
                const std::string where =
                    std::string(c.name) + ", " + t + (view == ViewKind::Selection ? ", selection" : ", all");
                const Answers& a = with_index.emplace_back(answers(path, view, text));
                EXPECT_EQ(a.end, FindAllEnd::Whole) << where;

                // Each record's first row is where Find stopped in it.
                std::vector<Stop> by_find_all;
                for (std::size_t i = 0; i < a.rows.size(); ++i)
                    if (i == 0 || a.rows[i].id != a.rows[i - 1].id)
                        by_find_all.push_back({a.rows[i].id, FindHit{a.rows[i].field, a.rows[i].line}});
                ASSERT_EQ(by_find_all.size(), a.by_find.size()) << where;
                for (std::size_t i = 0; i < a.by_find.size(); ++i) {
                    EXPECT_EQ(by_find_all[i].id, a.by_find[i].id) << where << ", stop " << i;
                    EXPECT_EQ(by_find_all[i].hit.field, a.by_find[i].hit.field) << where << ", stop " << i;
                    EXPECT_EQ(by_find_all[i].hit.line, a.by_find[i].hit.line) << where << ", stop " << i;
                }
                stops += a.by_find.size();

                QByteArray printed;
                for (const FoundRow& r : a.rows)
                    printed += (r.number + u'\t' + r.text + u'\n').toUtf8();
                EXPECT_EQ(a.run.out, printed) << where;
                // An empty text is found nowhere, and to ktb it is a command line that cannot be run.
                EXPECT_EQ(a.run.status, text.isEmpty() ? 2 : a.rows.empty() ? 1 : 0) << where;
            }
        }
        // The same file without its index, searched record by record: the same answers, in the same order.
        exec_sql(path, "DROP TRIGGER contents_index_deleted");
        std::size_t i = 0;
        for (const ViewKind view : {ViewKind::FullOrdered, ViewKind::Selection})
            for (const char* t : texts)
                expect_same(with_index[i++], answers(path, view, QString::fromUtf8(t)),
                            std::string(c.name) + ", " + t + ", without the index");
    }
    EXPECT_GT(stops, 80u); // the texts were found often, and missed too
}

} // namespace
} // namespace ktb::test

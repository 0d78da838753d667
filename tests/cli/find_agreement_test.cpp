// Find, Find all and ktb find give one answer: on catalogues with awkward data, the records Find and Find
// next stop on one after the other are the records Find all lists, in the same order, each with the field
// or the line Find shows first, and ktb find prints Find all's rows.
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
          rec(7, "empty lines", {}, "\r\n\r\n\r\ndisk", 1)}},
        {"accents",
         {rec(10, QString::fromUtf8("ÉTÉ 1998"), QString::fromUtf8("été"),
              QString::fromUtf8("Été\\plage.jpg\r\n")),
          rec(11, QString::fromUtf8("été"), {}, QString::fromUtf8("photos\\ÉTÉ\\x.jpg\r\nDISK\r\n"), 1)}},
        {"odd numbers",
         {no_number("no number disk", "disk\r\n"), rec(-4, "negative", {}, "disk\r\n", 1),
          rec(2147483647, "highest", "disk", {}, 1), rec(0, "zero disk")}},
    };
    const char* const texts[] = {"disk", "DISK", "été", "ÉTÉ", "Été", "é", "\\", "d", "zq", ""};
    TempDir dir;
    std::size_t stops = 0;
    for (const Awkward& c : catalogues) {
        const QString path = dir.file(QString::fromLatin1(c.name).replace(u' ', u'_') + ".db");
        make_catalogue(path, c.records);
        const auto catalogue = Catalogue::open(path);
        for (const ViewKind view : {ViewKind::FullOrdered, ViewKind::Selection}) {
            for (const char* t : texts) {
                const QString text = QString::fromUtf8(t);
                const std::string where =
                    std::string(c.name) + ", " + t + (view == ViewKind::Selection ? ", selection" : ", all");
                std::vector<FoundRow> rows;
                const std::atomic<bool> stop{false};
                const FindAllEnd end = find_all(
                    {{path, view}}, text,
                    [&](FoundBatch&& b) {
                        EXPECT_TRUE(b.skipped.empty()) << where;
                        rows.insert(rows.end(), b.rows.begin(), b.rows.end());
                    },
                    stop);
                EXPECT_EQ(end, FindAllEnd::Whole) << where;

                // Each record's first row is where Find stopped in it.
                const std::vector<Stop> by_find = find_stops(*catalogue, view, text);
                std::vector<Stop> by_find_all;
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (i == 0 || rows[i].id != rows[i - 1].id)
                        by_find_all.push_back({rows[i].id, FindHit{rows[i].field, rows[i].line}});
                ASSERT_EQ(by_find_all.size(), by_find.size()) << where;
                for (std::size_t i = 0; i < by_find.size(); ++i) {
                    EXPECT_EQ(by_find_all[i].id, by_find[i].id) << where << ", stop " << i;
                    EXPECT_EQ(by_find_all[i].hit.field, by_find[i].hit.field) << where << ", stop " << i;
                    EXPECT_EQ(by_find_all[i].hit.line, by_find[i].hit.line) << where << ", stop " << i;
                }
                stops += by_find.size();

                QStringList args{QStringLiteral("find"), path, text};
                if (view == ViewKind::Selection) args << QStringLiteral("--selection");
                const CliRun run = run_ktb(args);
                QByteArray printed;
                for (const FoundRow& r : rows)
                    printed += (r.number + u'\t' + r.text + u'\n').toUtf8();
                EXPECT_EQ(run.out, printed) << where;
                // An empty text is found nowhere, and to ktb it is a command line that cannot be run.
                EXPECT_EQ(run.status, text.isEmpty() ? 2 : rows.empty() ? 1 : 0) << where;
            }
        }
    }
    EXPECT_GT(stops, 40u); // the texts were found often, and missed too
}

} // namespace
} // namespace ktb::test

// Every record for other programs: the CSV quoting, and the CSV and JSON texts of a small catalogue.
#include "core/base/csv.h"
#include "core/listings/export.h"
#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace ktb::test {
namespace {

TEST(Csv, AFieldIsQuotedOnlyWhenItMustBe) {
    // Each pair is a field and its expected text. A comma, a quote, a line feed or a lone carriage
    // return forces quotes, and a quote inside is doubled, so a field of one quote becomes four.
    // Semicolons, tabs and non-ASCII letters force nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"été;tab\there", "été;tab\there"},
    };
    for (const auto& [field, want] : cases) {
        // Starting from "x," shows that the field is appended and what already stands in the
        // string is kept.
        std::string out = "x,";
        append_csv_field(out, field);
        EXPECT_EQ(out, "x," + want) << field;
    }
}

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        // The quotes and comma in the name and the line ends and backslash in the contents each
        // need care in CSV or JSON, so this one record tries the escaping of both.
        RecordSpec big = rec(12, "Photos, \"best\"", "jpg", "a.jpg\r\nsub\\b.jpg\r\n", 1);
        big.cap = 9007199254740993; // beyond what a double holds exactly
        big.dsp = -5;
        // Stored before record 3; an empty record; a number another tool wrote as text.
        make_catalogue(path, {big, rec(3, QString::fromUtf8("Été"), {}, "only\rone\n")});
        exec_sql(path, "INSERT INTO record (NUM, CAP) VALUES (NULL, 'many')");
        catalogue = Catalogue::open(path);
    }
    std::string exported(ExportFormat format) {
        std::string out;
        // The export hands its text over in pieces. Joining them keeps the tests independent of
        // where one piece ends and the next begins.
        write_export(format, *catalogue, ViewKind::FullOrdered,
                     [&](std::string_view piece) { out += piece; });
        return out;
    }
    TempDir dir;
    // Initialized from dir, so dir has to stay declared above it.
    QString path = dir.file(QStringLiteral("disks.db"));
    std::unique_ptr<Catalogue> catalogue;
};

// The record without a number sorts before 3 and 12, and its missing values become empty fields,
// while record 3's stored SEL of 0 is written as 0. Inside the contents, CRLF and a lone CR both
// become LF and the final line end is dropped: "only\rone\n" comes out as "only\none", quoted for
// the LF. Rows themselves end in CRLF.
TEST_F(Export, CsvHasAHeaderAndOneRowARecordInNumberOrder) {
    EXPECT_EQ(exported(ExportFormat::Csv),
              "NUM,BAS,CAT,CAP,DSP,DSC,SEL\r\n"
              ",,,many,,,\r\n"
              "3,Été,,,,\"only\none\",0\r\n"
              "12,\"Photos, \"\"best\"\"\",jpg,9007199254740993,-5,\"a.jpg\nsub\\b.jpg\",1\r\n");
}

// Contents become an array of lines, so no line break of theirs can split a record's object over
// several lines, and the text can be cut at each LF and parsed piece by piece.
TEST_F(Export, JsonHasOneObjectALineWithTheContentsAsLines) {
    const std::string text = exported(ExportFormat::Json);
    const QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
    ASSERT_EQ(lines.size(), 4); // three objects and what follows the last line end
    EXPECT_TRUE(lines.back().isEmpty());
    std::vector<QJsonObject> objects;
    for (int i = 0; i < 3; ++i) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
        objects.push_back(doc.object());
    }
    EXPECT_TRUE(objects[0]["NUM"].isNull());
    EXPECT_EQ(objects[0]["CAP"].toString(), QStringLiteral("many"));
    // Missing contents are an empty array, where a missing number is null.
    EXPECT_EQ(objects[0]["DSC"].toArray(), QJsonArray());
    EXPECT_EQ(objects[1]["BAS"].toString(), QString::fromUtf8("Été"));
    // The stored text is "only\rone\n": a lone CR parts two lines, and the closing LF adds no
    // empty third one.
    EXPECT_EQ(objects[1]["DSC"].toArray(), QJsonArray({"only", "one"}));
    EXPECT_EQ(objects[1]["SEL"].toInteger(), 0);
    EXPECT_EQ(objects[2]["NUM"].toInteger(), 12);
    EXPECT_EQ(objects[2]["BAS"].toString(), QStringLiteral("Photos, \"best\""));
    EXPECT_EQ(objects[2]["DSP"].toInteger(), -5);
    EXPECT_EQ(objects[2]["DSC"].toArray(), QJsonArray({"a.jpg", "sub\\b.jpg"}));
    // A 64-bit capacity is written to the digit.
    EXPECT_NE(lines[2].indexOf("\"CAP\":9007199254740993"), -1) << lines[2].toStdString();
}

// A catalogue whose records 12 and 5 keep what their scans saw, 5's contents edited after its scan, and
// whose record 3 keeps nothing.
class ExportEntries : public ::testing::Test {
protected:
    // The order matters: both scans are stored first, then the contents of record 5 are edited, so
    // that its scan counts as edited and one of its entries is let go. Record 3 is never given a
    // scan.
    void SetUp() override {
        make_catalogue(path, {rec(12, "Holidays"), rec(3, "Work", {}, "work.txt\r\n"), rec(5, "Both")});
        catalogue = Catalogue::open(path);
        // Updates go by row id while the tests speak of record numbers, so this maps one to the
        // other. Dereferencing num relies on every record here having a number.
        for (const auto& r : catalogue->rows(ViewKind::FullOrdered))
            ids[*r.num] = r.id;
        // With no field changes, this update brings nothing but the scan to be kept.
        catalogue->update(ids[12], *catalogue->stored(ids[12]), FieldChanges{}, &awkward);
        catalogue->update(ids[5], *catalogue->stored(ids[5]), FieldChanges{}, &tree);
        FieldChanges edit;
        // Renaming the line b.txt to c.txt leaves the entry A/B.TXT without its line, so that
        // entry goes. The new line c.txt gets no entry, since no scan saw such a file.
        edit[DSC] =
            QString::fromStdString(tree.lines).replace(QStringLiteral("b.txt"), QStringLiteral("c.txt"));
        catalogue->update(ids[5], *catalogue->stored(ids[5]), edit);
    }
    std::string exported(ExportFormat format) {
        std::string out;
        // The last callback is told of records that keep no scan, and their numbers gather in
        // `without`. The list is not cleared here, so a second export in the same test would add
        // to it.
        write_export(
            format, *catalogue, ViewKind::FullOrdered, [&](std::string_view piece) { out += piece; },
            [&](const Row& r) { without.push_back(*r.num); });
        return out;
    }
    // What the export must hold of each record's scan, from the scans the test stored: the paths of the
    // entries kept, each with its entry.
    std::vector<std::pair<std::string, Entry>> kept(const ScannedMedium& scan,
                                                    const std::string& let_go = {}) {
        // Entries stay in scan order, because the tests compare them with the export position by
        // position.
        std::vector<std::pair<std::string, Entry>> out;
        for (std::size_t i = 0; i < scan.entries.size(); ++i)
            if (const std::string p = entry_path(scan.entries, i); p != let_go)
                out.emplace_back(p, scan.entries[i]);
        return out;
    }
    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    std::unique_ptr<Catalogue> catalogue;
    std::map<std::int64_t, std::int64_t> ids;
    // The tests compare the export with these same objects that SetUp stored, so they must not be
    // changed after that.
    ScannedMedium awkward = awkward_scan(), tree = scan_of_tree({"A/", "A/B.TXT", "C.DOC"});
    std::vector<std::int64_t> without;
};

// Text as the export writes it, and the bytes it stands for: whole in `*_bytes` when it had to lose some.
std::string bytes_of(const QJsonObject& o, const QString& key) {
    // The base64 member wins when present, since the plain one beside it has then lost bytes. When
    // neither is there the result is an empty string, which is how an entry without a target
    // compares equal to its empty target.
    if (o.contains(key + QStringLiteral("_bytes")))
        return QByteArray::fromBase64(o[key + QStringLiteral("_bytes")].toString().toLatin1()).toStdString();
    return o[key].toString().toStdString();
}

// A member as it stands, or nothing when the object leaves it out.
std::optional<std::string> text_at(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // Left out and null are told apart: a null member would come back as an empty string, not as
    // nothing.
    if (v.isUndefined()) return std::nullopt;
    // Numbers go through a 64-bit integer to decimal digits, so a size can be compared as text
    // like the other members.
    return v.isDouble() ? std::to_string(v.toInteger()) : v.toString().toStdString();
}

void expect_entry(const QJsonObject& o, const std::string& path, const Entry& e, const std::string& where) {
    EXPECT_EQ(bytes_of(o, QStringLiteral("path")), path) << where;
    EXPECT_EQ(text_at(o, "kind"), kind_name(e.kind)) << where;
    using Text = std::optional<std::string>;
    // An entry without a size, date or hash must leave the member out altogether; null or an empty
    // string would fail here.
    EXPECT_EQ(text_at(o, "size"), e.size ? Text(std::to_string(*e.size)) : std::nullopt) << where;
    EXPECT_EQ(text_at(o, "modified"), e.modified ? Text(iso_8601(*e.modified)) : std::nullopt) << where;
    EXPECT_EQ(text_at(o, "hash"), e.hash ? Text(hash_hex(*e.hash)) : std::nullopt) << where;
    EXPECT_EQ(bytes_of(o, QStringLiteral("target")), e.target) << where;
}

TEST_F(ExportEntries, JsonHoldsEachRecordsMediumAndEntriesFieldByField) {
    const QList<QByteArray> lines = QByteArray::fromStdString(exported(ExportFormat::Json)).split('\n');
    ASSERT_EQ(lines.size(), 4);
    std::map<std::int64_t, QJsonObject> records;
    for (int i = 0; i < 3; ++i) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(lines[i], &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
        // Keyed by number, so the checks below do not depend on the order of the lines.
        records[o[QStringLiteral("NUM")].toInteger()] = o;
    }
    EXPECT_TRUE(records[3][QStringLiteral("medium")].isNull());
    // Asked with contains, because [] on a QJsonObject that is not const would insert the missing
    // key.
    EXPECT_FALSE(records[3].contains(QStringLiteral("entries")));
    EXPECT_EQ(without, std::vector<std::int64_t>{3});

    const QJsonObject medium = records[12][QStringLiteral("medium")].toObject();
    EXPECT_EQ(bytes_of(medium, QStringLiteral("source")), awkward.medium.source);
    EXPECT_EQ(medium[QStringLiteral("kind")].toString(), QStringLiteral("image"));
    EXPECT_EQ(medium[QStringLiteral("filesystem")].toString().toStdString(), awkward.medium.filesystem);
    EXPECT_EQ(bytes_of(medium, QStringLiteral("label")), awkward.medium.label);
    EXPECT_EQ(medium[QStringLiteral("uuid")].toString().toStdString(), awkward.medium.uuid);
    EXPECT_EQ(medium[QStringLiteral("scanned")].toString().toStdString(), iso_8601(*awkward.medium.scanned));
    // Both records had their scan stored in the same way; only record 5 had its contents changed
    // afterwards.
    EXPECT_FALSE(medium[QStringLiteral("edited")].toBool());
    EXPECT_TRUE(records[5][QStringLiteral("medium")].toObject()[QStringLiteral("edited")].toBool());

    for (const auto& [num, scan, let_go] : {std::tuple(12, &awkward, ""), std::tuple(5, &tree, "A/B.TXT")}) {
        const QJsonArray entries = records[num][QStringLiteral("entries")].toArray();
        const auto want = kept(*scan, let_go);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(entries.size(), static_cast<qsizetype>(want.size())) << num;
        for (std::size_t i = 0; i < want.size(); ++i)
            expect_entry(entries[static_cast<qsizetype>(i)].toObject(), want[i].first, want[i].second,
                         std::to_string(num) + " " + want[i].first);
    }
}

// The rows of a CSV text, each a list of fields, as RFC 4180 reads them.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    // Reading starts inside a first, empty field of a first row; characters are then added to
    // whatever field is last.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the second is skipped: "a""b"
            // reads as a"b. A single quote closes the quoted part, and commas and line breaks
            // before it are plain text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                rows.back().back() += text[++i];
            else if (c == '"')
                quoted = false;
            else
                rows.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // A row ends at CRLF outside quotes and nowhere else. The next row opens at once with
            // one empty field.
            ++i;
            rows.emplace_back(1);
        } else {
            rows.back().back() += c;
        }
    }
    // The text has to end in CRLF, or this would drop a real row. An empty text yields no rows at
    // all.
    rows.pop_back(); // after the last row's end
    return rows;
}

TEST_F(ExportEntries, CsvHasOneRowAnEntryInNumberOrder) {
    const auto rows = csv_rows(exported(ExportFormat::CsvEntries));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"NUM", "path", "kind", "size", "modified", "hash", "path_bytes"}));
    // Record 5 is expected before 12 although its scan was stored later; sorting the numbers as
    // text would also put 12 first.
    std::vector<std::pair<std::string, std::pair<std::string, Entry>>> want;
    for (const auto& k : kept(tree, "A/B.TXT"))
        want.emplace_back("5", k);
    for (const auto& k : kept(awkward))
        want.emplace_back("12", k);
    // One more for the header. Record 3 has no row of its own and shows up in `without` instead.
    ASSERT_EQ(rows.size(), want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& row = rows[i + 1];
        const auto& [num, entry] = want[i];
        const auto& [p, e] = entry;
        ASSERT_EQ(row.size(), 7u) << p;
        EXPECT_EQ(row[0], num);
        // A path that is not valid UTF-8 does not survive the way through QString, where bad bytes
        // are replaced. Such a path is checked by its base64 in the last column, the others by the
        // path column itself.
        const bool plain = QString::fromStdString(p).toStdString() == p;
        EXPECT_EQ(plain ? row[1] : QByteArray::fromBase64(QByteArray::fromStdString(row[6])).toStdString(),
                  p);
        EXPECT_EQ(row[2], kind_name(e.kind)) << p;
        // CSV cannot leave a member out as the JSON does, so a missing size, date or hash is an
        // empty field.
        EXPECT_EQ(row[3], e.size ? std::to_string(*e.size) : "") << p;
        EXPECT_EQ(row[4], e.modified ? iso_8601(*e.modified) : "") << p;
        EXPECT_EQ(row[5], e.hash ? hash_hex(*e.hash) : "") << p;
        EXPECT_TRUE(QString::fromStdString(row[1]).toStdString() == row[1]) << "the file stays UTF-8";
    }
    EXPECT_EQ(without, std::vector<std::int64_t>{3});
}

} // namespace
} // namespace ktb::test

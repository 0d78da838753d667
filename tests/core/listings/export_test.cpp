// Every record for other programs: the CSV quoting, and the CSV and JSON texts of a small catalogue.
#include "core/base/csv.h"
#include "core/listings/export.h"
#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

TEST(Csv, AFieldIsQuotedOnlyWhenItMustBe) {
    // A comma, a quote, a line feed or a carriage return calls for quotes, and inner quotes are
    // doubled, so a lone quote becomes four. Semicolons, tabs and accented letters do not.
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
        // Starting from a filled string shows that the field is appended and what was there is
        // kept.
        std::string out = "x,";
        append_csv_field(out, field);
        EXPECT_EQ(out, "x," + want) << field;
    }
}

// Holds three records stored out of number order, among them one with no number and text in CAP.
class Export : public ::testing::Test {
protected:
    void SetUp() override {
        RecordSpec big = rec(12, "Photos, \"best\"", "jpg", "a.jpg\r\nsub\\b.jpg\r\n", 1);
        // This is 2^53 + 1; a pass through a double would turn the final 3 into a 2.
        big.cap = 9007199254740993; // beyond what a double holds exactly
        big.dsp = -5;
        // Stored before record 3; an empty record; a number another tool wrote as text.
        make_catalogue(path, {big, rec(3, QString::fromUtf8("Été"), {}, "only\rone\n")});
        exec_sql(path, "INSERT INTO record (NUM, CAP) VALUES (NULL, 'many')");
        catalogue = Catalogue::open(path);
    }
    std::string exported(ExportFormat format) {
        std::string out;
        // The export arrives in pieces, which are joined here before any check.
        write_export(format, *catalogue, ViewKind::FullOrdered,
                     [&](std::string_view piece) { out += piece; });
        return out;
    }
    // path is built from dir and the catalogue opened on path, so the members must keep this
    // order.
    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    std::unique_ptr<Catalogue> catalogue;
};

TEST_F(Export, CsvHasAHeaderAndOneRowARecordInNumberOrder) {
    // The record without a number sorts first. Missing values become empty fields, while a stored
    // 0 is written. Rows end in CRLF, but line ends inside contents become a single LF and the
    // last one is dropped: "only\rone\n" comes out as "only\none", quoted for its line feed.
    EXPECT_EQ(exported(ExportFormat::Csv),
              "NUM,BAS,CAT,CAP,DSP,DSC,SEL\r\n"
              ",,,many,,,\r\n"
              "3,Été,,,,\"only\none\",0\r\n"
              "12,\"Photos, \"\"best\"\"\",jpg,9007199254740993,-5,\"a.jpg\nsub\\b.jpg\",1\r\n");
}

TEST_F(Export, JsonHasOneObjectALineWithTheContentsAsLines) {
    const std::string text = exported(ExportFormat::Json);
    const QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
    // Line ends inside contents must not appear raw in the output, or the split would give more
    // pieces. The assertion also guards the indexing below.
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
    // Missing contents give an empty array, whereas a missing number gives null.
    EXPECT_EQ(objects[0]["DSC"].toArray(), QJsonArray());
    EXPECT_EQ(objects[1]["BAS"].toString(), QString::fromUtf8("Été"));
    // The line end after "one" closes that line and adds no empty element.
    EXPECT_EQ(objects[1]["DSC"].toArray(), QJsonArray({"only", "one"}));
    EXPECT_EQ(objects[1]["SEL"].toInteger(), 0);
    EXPECT_EQ(objects[2]["NUM"].toInteger(), 12);
    EXPECT_EQ(objects[2]["BAS"].toString(), QStringLiteral("Photos, \"best\""));
    EXPECT_EQ(objects[2]["DSP"].toInteger(), -5);
    EXPECT_EQ(objects[2]["DSC"].toArray(), QJsonArray({"a.jpg", "sub\\b.jpg"}));
    // A 64-bit capacity is written to the digit.
    EXPECT_NE(lines[2].indexOf("\"CAP\":9007199254740993"), -1) << lines[2].toStdString();
}

} // namespace
} // namespace ktb::test

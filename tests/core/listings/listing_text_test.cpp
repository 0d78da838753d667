// The listing's text, line by line, as the text file holds it.
#include "core/base/text_file_device.h"
#include "core/listings/listing_text.h"
#include "core/texts/messages.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Passed to write_listing as the title and expected back unchanged as the first line of the file.
const std::string kTitle = "/media/disks/mine";
// The rows expected below keep one layout: the number right-aligned in 5 places and a blank, 31
// places for the name, 11 for the type, 12 for the capacity, a tab, then 12 for the last figure. A
// number too wide for its field is written whole and pushes the rest along.
const std::string kHeader = "  Nb  Files                          Types          Capacity       Available";

// Each line followed by CR LF, as the file must hold it.
std::string file_of(const std::vector<std::string>& lines) {
    // The last line gets its CR LF as well, so a listing that ends without one does not compare
    // equal. The lines "a" and "" give a, CR LF, CR LF.
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// Opened without the Text flag, so Qt translates no line ends and the CR bytes reach the
// comparison. A file that cannot be opened gives a marker that differs from the expected listings,
// so the test fails with a readable value.
std::string file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll().toStdString();
}

// Takes a test from records to bytes in one call: listing() stores the records, opens the
// catalogue, writes the listing to a file and reads that file back.
class ListingText : public ::testing::Test {
protected:
    // The listing of `records` (stored in this order) through a text file.
    std::string listing(const std::vector<RecordSpec>& records, ListingKind kind, ViewKind view) {
        const QString db = dir.file(QStringLiteral("mine.db"));
        // A test may call listing() twice, as the one for the empty view does, so the catalogue of
        // the call before is removed and each call starts from its own records.
        QFile::remove(db);
        make_catalogue(db, records);
        auto catalogue = Catalogue::open(db);
        const QString out = dir.file(QStringLiteral("list.txt"));
        TextFileDevice file(out);
        write_listing(file, kind, QString::fromStdString(kTitle),
                      message(Msg::list_header, Language::English), *catalogue, view);
        // Closed before it is read back, so that file_bytes sees everything written and nothing
        // still waits in a buffer.
        file.close();
        return file_bytes(out);
    }
    // Holds both mine.db and list.txt. gtest builds a new fixture for each test, so each has a
    // TempDir of its own.
    TempDir dir;
};

// Stored out of number order; the selection marks 1 and 3.
const std::vector<RecordSpec> kMixed = {
    full(3, "Letters 1998", "doc", 1424, 356, {}, 1),
    full(123456, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "0123456789", 3'000'000'000, -5, {}, 0),
    full(1, QString::fromUtf8("Photos été à Noël"), "jpg", std::nullopt, std::nullopt, {}, 1),
};

// The rows come out as 1, 3, 123456 although they were stored as 3, 123456, 1. Empty figures print
// as 0 and add 0: the capacities give 0 + 1424 + 3000000000 = 3000001424, the other column 0 + 356
// - 5 = 351.
TEST_F(ListingText, GeneralListingOfTheFullView) {
    EXPECT_EQ(listing(kMixed, ListingKind::General, ViewKind::FullOrdered),
              file_of({
                  kTitle,
                  "",
                  "",
                  kHeader,
                  "",
                  // Accented letters count as one character each: the columns still line up.
                  "    1 Photos été à Noël              jpg                   0\t           0",
                  "    3 Letters 1998                   doc                1424\t         356",
                  // Six digits push the line one character to the right; a 30-character BAS keeps its blank.
                  "123456 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 0123456789   3000000000\t          -5",
                  "",
                  // A total beyond 2^31.
                  "    3 ****************************** **********   3000001424\t         351",
              }));
}

// Record 123456 is stored with selection 0 and drops out. The closing line follows the view and
// not the catalogue: 2 records, with the totals of the two rows shown.
TEST_F(ListingText, GeneralListingOfTheSelectionView) {
    EXPECT_EQ(listing(kMixed, ListingKind::General, ViewKind::Selection),
              file_of({
                  kTitle,
                  "",
                  "",
                  kHeader,
                  "",
                  "    1 Photos été à Noël              jpg                   0\t           0",
                  "    3 Letters 1998                   doc                1424\t         356",
                  "",
                  "    2 ****************************** **********         1424\t         356",
              }));
}

// Three contents lines, then a record without contents, then a last record with contents.
const std::vector<RecordSpec> kContents = {
    full(1, "Work", {}, 700, -20, "a\\b.txt\r\n[docs]\r\ndocs\\c.txt\r\n", 1),
    full(2, "Empty", {}, std::nullopt, 0, {}, 0),
    full(3, "Last", "bin", 5, 5, "x.txt", 1),
};

// Each line of the contents is written behind a tab, and an empty line closes the block. Record 2
// has no contents and gets neither. The CR LF that ends the contents of record 1 adds no further
// line, so they close just as the unterminated "x.txt" does. After the last block a second empty
// line precedes the totals, 700 + 0 + 5 = 705 and -20 + 0 + 5 = -15.
TEST_F(ListingText, DetailedListingOfTheFullView) {
    EXPECT_EQ(listing(kContents, ListingKind::Detailed, ViewKind::FullOrdered),
              file_of({
                  kTitle,
                  "",
                  "",
                  kHeader,
                  "",
                  "    1 Work                                               700\t         -20",
                  "\ta\\b.txt",
                  "\t[docs]",
                  "\tdocs\\c.txt",
                  "",
                  "    2 Empty                                                0\t           0",
                  "    3 Last                           bin                   5\t           5",
                  "\tx.txt",
                  "",
                  "",
                  "    3 ****************************** **********          705\t         -15",
              }));
}

// Record 2 is not selected. Its figures count as zero, so leaving it out changes the count from 3
// to 2 but not the totals.
TEST_F(ListingText, DetailedListingOfTheSelectionView) {
    EXPECT_EQ(listing(kContents, ListingKind::Detailed, ViewKind::Selection),
              file_of({
                  kTitle,
                  "",
                  "",
                  kHeader,
                  "",
                  "    1 Work                                               700\t         -20",
                  "\ta\\b.txt",
                  "\t[docs]",
                  "\tdocs\\c.txt",
                  "",
                  "    3 Last                           bin                   5\t           5",
                  "\tx.txt",
                  "",
                  "",
                  "    2 ****************************** **********          705\t         -15",
              }));
}

TEST_F(ListingText, GeneralListingLeavesTheContentsOut) {
    const std::string text = listing(kContents, ListingKind::General, ViewKind::FullOrdered);
    EXPECT_EQ(text.find("x.txt"), std::string::npos);
    // The row of the record must still be there; without this check an empty text would pass as
    // one without contents.
    EXPECT_NE(text.find("    3 Last "), std::string::npos);
}

// The empty line before the totals stays even when no row precedes it. With no records there is
// nothing to detail, so both kinds must give the same bytes.
TEST_F(ListingText, AnEmptyViewGivesTheOpeningLinesAndZeroTotals) {
    const std::string want = file_of({
        kTitle,
        "",
        "",
        kHeader,
        "",
        "",
        "    0 ****************************** **********            0\t           0",
    });
    EXPECT_EQ(listing({}, ListingKind::General, ViewKind::FullOrdered), want);
    EXPECT_EQ(listing({}, ListingKind::Detailed, ViewKind::FullOrdered), want);
}

TEST_F(ListingText, NumbersAtTheEndsOfTheirRange) {
    // Totals that no 64-bit sum could hold still come out whole.
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // Twice the largest value is 18446744073709551614 and twice the smallest is
    // -18446744073709551616; both lie outside the 64-bit signed range, so the sums need a wider
    // type or another way of adding.
    constexpr std::int64_t low = std::numeric_limits<std::int64_t>::min();
    const std::string text =
        listing({full(-2147483648, {}, {}, big, low, {}, 0), full(7, {}, {}, big, low, {}, 0)},
                ListingKind::General, ViewKind::FullOrdered);
    // The number has 11 characters in a field of 5 and the capacity 19 in a field of 12; neither
    // may be cut.
    EXPECT_NE(text.find("-2147483648                                           9223372036854775807\t"
                        "-9223372036854775808\r\n"),
              std::string::npos)
        << text;
    // The blank before the capacity total and the tab after it survive figures wider than their
    // fields, so the columns can still be told apart.
    EXPECT_NE(text.find("    2 ****************************** ********** 18446744073709551614\t"
                        "-18446744073709551616\r\n"),
              std::string::npos)
        << text;
}

TEST_F(ListingText, ALetterBeyondSixteenBitsCountsAsOneCharacter) {
    // 29 letters, a face written with two UTF-16 units, and two more: the column keeps 31 characters.
    const QString bas = QString(29, u'x') + QString::fromUtf8("\xf0\x9f\x98\x80") + QStringLiteral("yz");
    const std::string text = listing({full(4, bas, QStringLiteral("img"), 10, 2, {}, 0)},
                                     ListingKind::General, ViewKind::FullOrdered);
    // Only y of the last two letters fits: 29 + 1 + 1 = 31 characters. Counted in UTF-16 units the
    // face would take two places and the column would end before y. The type follows at once,
    // padded to 11 places.
    const std::string want = "    4 " + std::string(29, 'x') + "\xf0\x9f\x98\x80y" + "img        " +
                             "          10\t           2\r\n";
    EXPECT_NE(text.find(want), std::string::npos) << text;
}

} // namespace
} // namespace ktb::test

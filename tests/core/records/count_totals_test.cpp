/*
 * Checks the sums over a list of records and the three-line text that shows them. Rows are added
 * one by one into a Totals, which holds the number of records, the capacity and the available
 * space. The text sets the totals of a view beside those of the whole catalogue, under words
 * passed in by the caller. The expected strings fix the layout to the character, blanks and line
 * breaks included.
 */
#include "core/records/count_totals.h"

#include "core/texts/messages.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace ktb {
namespace {

Row sized(std::optional<std::int64_t> cap, std::optional<std::int64_t> dsp) {
    Row r;
    r.cap = cap;
    r.dsp = dsp;
    return r;
}

// An overflow thrown by add passes straight through, which the error test relies on.
Totals total_of(std::initializer_list<Row> rows) {
    Totals t;
    for (const Row& r : rows)
        t.add(r);
    return t;
}

const CountWords kEnglish{QStringLiteral("Items"), QStringLiteral("Capacity"), QStringLiteral("Available")};

TEST(CountTotals, AddsUpWithEmptyFieldsAsZeroIn64Bits) {
    EXPECT_EQ(total_of({}), (Totals{0, 0, 0}));
    // An empty field counts as zero but its record still counts: 100 + 0 + 3 is 103, 5 + 7 + 0 is
    // 12, over 3 records.
    EXPECT_EQ(total_of({sized(100, 5), sized({}, 7), sized(3, {})}), (Totals{3, 103, 12}));
    // 4,000,000,000 would not fit a signed 32-bit sum.
    EXPECT_EQ(total_of({sized(2'000'000'000, -4), sized(2'000'000'000, 1)}), (Totals{2, 4'000'000'000, -3}));
}

TEST(CountTotals, ATotalBeyond64BitsIsAnError) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    EXPECT_THROW(total_of({sized(big, 0), sized(1, 0)}), std::overflow_error);
    // -big is one above the lowest 64-bit value, so adding -1 would still fit and -2 is the first
    // to fail.
    EXPECT_THROW(total_of({sized(0, -big), sized(0, -2)}), std::overflow_error);
    EXPECT_NO_THROW(total_of({sized(big, 0), sized(0, 0)}));
}

TEST(CountText, PadsEachFigureOnTheLeftAndNeverCutsIt) {
    // LF comes before CR here, and it stands between the lines, not after the last.
    const QString lb = QStringLiteral("\n\r");
    struct Case {
        const char* name;
        CountWords words;
        Totals view, all;
        QString expected;
    };
    // The figure after the word is padded to 6 characters for items and 12 for the rest; the one
    // after the slash gets a blank and then the same width. So 3 follows five blanks, while 123456
    // fills its field and still gets one blank before it. A minus sign takes up width too.
    const Case cases[] = {
        {"3 of 10 with capacity 100 each",
         kEnglish,
         {3, 300, 30},
         {10, 1000, 100},
         "Items     3 /     10" + lb + "Capacity         300 /         1000" + lb +
             "Available          30 /          100"},
        {"an empty view of an empty catalogue",
         kEnglish,
         {},
         {},
         "Items     0 /      0" + lb + "Capacity           0 /            0" + lb +
             "Available           0 /            0"},
        {"totals over 2^31 and figures wider than their fields keep a blank before them",
         kEnglish,
         {1234567, 6'222'731'390'975, -5},
         {1234567, 123'456'789'012'345, 2'147'483'648},
         "Items 1234567 / 1234567" + lb + "Capacity 6222731390975 / 123456789012345" + lb +
             "Available          -5 /   2147483648"},
        {"figures exactly as wide as their fields",
         kEnglish,
         {123456, 999'999'999'999, -99'999'999'999},
         {123456, 999'999'999'999, -99'999'999'999},
         "Items 123456 / 123456" + lb + "Capacity 999999999999 / 999999999999" + lb +
             "Available -99999999999 / -99999999999"},
        {"French words",
         {message(Msg::items, Language::French), message(Msg::capacity, Language::French),
          message(Msg::available, Language::French)},
         {1, 2, 3},
         {4, 5, 6},
         QStringLiteral("Nombre     1 /      4") + lb +
             QStringLiteral("Capacité           2 /            5") + lb +
             QStringLiteral("Disponible           3 /            6")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count_text(c.words, c.view, c.all).toStdString(), c.expected.toStdString()) << c.name;
}

} // namespace
} // namespace ktb

/*
 * Checks which records a selection filter takes, by ranges of number, capacity and available and
 * by texts sought in three fields. Small builders make records and criteria, each criteria builder
 * setting one group of fields and leaving the others at their defaults, and a table pairs them
 * with the expected answer. The contents travel apart from the row, as the second argument of
 * selects. Two further tests cover when the contents are needed and how a number field holding
 * text is read.
 */
#include "core/records/selection_filter.h"

#include <gtest/gtest.h>
#include <limits>

namespace ktb {
namespace {

// Holds dsc beside the row's values so that one table line describes a whole record; row_of leaves
// dsc out.
struct Stored {
    std::optional<std::int64_t> num, cap, dsp;
    QString bas, cat;
    std::string dsc;
};
using N = std::optional<std::int64_t>;
// Sizes not given stay empty rather than 0, so sized(1) also shows that empty ones pass the
// default ranges.
Stored sized(N num, N cap = {}, N dsp = {}) {
    return Stored{num, cap, dsp, {}, {}, {}};
}
// bas and cat are decoded into QString while dsc keeps its UTF-8 bytes, so the accented cases run
// against both forms.
Stored texted(N num, const char* bas, const char* cat = "", std::string dsc = {}) {
    return Stored{num, {}, {}, QString::fromUtf8(bas), QString::fromUtf8(cat), std::move(dsc)};
}

Row row_of(const Stored& s) {
    Row r;
    r.num = s.num;
    r.cap = s.cap;
    r.dsp = s.dsp;
    r.bas = s.bas;
    r.cat = s.cat;
    return r;
}

// Nothing puts the bounds in order: numbers(9, 2) reaches the filter as it is, and 5 fails both
// ends.
FilterCriteria numbers(std::int64_t lo, std::int64_t hi) {
    FilterCriteria c;
    c.num_lo = lo;
    c.num_hi = hi;
    return c;
}
// The number range keeps its default, so a record needs a number from 1 to 999999 before its texts
// can decide; hence the 1 in these cases.
FilterCriteria texts(const QString& bas, const QString& cat, const QString& dsc) {
    FilterCriteria c;
    c.bas = bas;
    c.cat = cat;
    c.dsc = dsc;
    return c;
}
FilterCriteria sizes(std::int64_t cap_lo, std::int64_t cap_hi, std::int64_t dsp_lo, std::int64_t dsp_hi) {
    FilterCriteria c;
    c.cap_lo = cap_lo;
    c.cap_hi = cap_hi;
    c.dsp_lo = dsp_lo;
    c.dsp_hi = dsp_hi;
    return c;
}

TEST(SelectionFilter, TestsEveryCriterionWithBothEndsOfEachRange) {
    const FilterCriteria start; // the texts the dialog starts with
    // Three lines parted by CR LF. "txt\r\nsetup" does occur in these bytes, yet must not match
    // because it spans two lines; "txtsetup" would match only if the line ends were dropped.
    const std::string dsc = "[docs]\r\ndocs\\readme.txt\r\nsetup.exe";
    struct Case {
        const char* name;
        FilterCriteria criteria;
        Stored record;
        bool selected;
    };
    const Case cases[] = {
        {"start: empty capacity and available read 0", start, sized(1), true},
        {"start: highest number, a disk of today", start, sized(999999, 270'000'000'000, 98'000'000'000),
         true},
        {"start: the highest capacity and available a field holds", start,
         sized(1, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()), true},
        {"start: number 0", start, sized(0, 10, 10), false},
        {"start: empty number reads 0", start, sized({}, 10, 10), false},
        {"start: number above the highest", start, sized(1000000, 10, 10), false},
        {"start: negative available", start, sized(7, 10, -1), false},
        {"5..5 takes 5", numbers(5, 5), sized(5), true},
        {"5..5 leaves 4", numbers(5, 5), sized(4), false},
        {"5..5 leaves 6", numbers(5, 5), sized(6), false},
        {"lowest above highest selects nothing", numbers(9, 2), sized(5), false},
        {"capacity ends included", sizes(100, 200, 0, 0), sized(1, 200, 0), true},
        {"capacity past 32 bits", sizes(5'000'000'000, 6'000'000'000, 0, 10), sized(1, 5'500'000'000, 3),
         true},
        {"available below its lowest", sizes(0, 999, 50, 60), sized(1, 10, 49), false},
        {"abc in xABCy", texts("abc", "", ""), texted(1, "xABCy"), true},
        {"files text missing", texts("abd", "", ""), texted(1, "xABCy"), false},
        {"files text in an empty field", texts("a", "", ""), sized(1), false},
        {"types text found", texts("", "Mp3", ""), texted(1, "", "audio MP3"), true},
        {"types text missing", texts("", "wav", ""), texted(1, "", "audio MP3"), false},
        {"readme against README.TXT on any line", texts("", "", "readme"), texted(1, "", "", dsc), true},
        {"text on the first line", texts("", "", "[DOCS]"), texted(1, "", "", dsc), true},
        {"text on no line", texts("", "", "install"), texted(1, "", "", dsc), false},
        {"text across two lines is on no line", texts("", "", "txt\r\nsetup"), texted(1, "", "", dsc), false},
        {"text running past a line end", texts("", "", "txtsetup"), texted(1, "", "", dsc), false},
        {"contents text in empty contents", texts("", "", "a"), sized(1), false},
        {"É does not find é in the contents", texts("", "", "É"), texted(1, "", "", "café.txt"), false},
        {"é finds é in the contents", texts("", "", "é"), texted(1, "", "", "CAFé.TXT"), true},
        {"é does not find É in the files field", texts("é", "", ""), texted(1, "CAFÉ"), false},
        {"all texts must match", texts("abc", "x", "readme"), texted(1, "abc", "y", dsc), false},
        {"a text test does not pass a number out of range", texts("abc", "", ""), texted(0, "abc"), false},
    };
    for (const Case& c : cases) {
        const SelectionFilter f(c.criteria);
        // The row and the contents come from the same record. A mismatch is reported by case name
        // and the loop goes on, so one run shows all failing cases.
        EXPECT_EQ(f.selects(row_of(c.record), c.record.dsc), c.selected) << c.name;
    }
}

TEST(SelectionFilter, ReadsTheContentsOnlyForAContentsText) {
    EXPECT_FALSE(SelectionFilter(texts("abc", "def", "")).needs_contents());
    EXPECT_TRUE(SelectionFilter(texts("", "", "x")).needs_contents());
}

// With num empty and "twelve" kept in other, the number counts as 0: below the default lowest of
// 1, but inside 0..0.
TEST(SelectionFilter, ANumberFieldHoldingTextReadsZero) {
    Row r;
    r.num = std::nullopt;
    auto other = std::make_shared<std::array<QString, kFieldCount>>();
    (*other)[NUM] = QStringLiteral("twelve");
    r.other = other;
    EXPECT_FALSE(SelectionFilter(FilterCriteria{}).selects(r, {}));
    EXPECT_TRUE(SelectionFilter(numbers(0, 0)).selects(r, {}));
}

} // namespace
} // namespace ktb

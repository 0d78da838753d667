// The shorter texts told to the search index in place of a record's contents: they must name the same
// trigrams, in the same count, or the index would go out of step with the contents.
#include "core/catalogue/index_cover.h"

#include <QString>
#include <gtest/gtest.h>
#include <set>

namespace ktb::test {
namespace {

// The trigrams of a UTF-8 text, three characters each, as the index's tokenizer reads them.
std::set<std::u32string> trigrams_of(std::string_view utf8) {
    // Decoded into code points first, because an accented letter takes two bytes in UTF-8 and
    // still has to count as one character of a trigram.
    const std::u32string s =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU32String();
    std::set<std::u32string> out;
    // Written as i + 3 <= size so that a text of fewer than three characters gives an empty set;
    // size - 3 would wrap round, the type being unsigned.
    for (std::size_t i = 0; i + 3 <= s.size(); ++i)
        out.insert(s.substr(i, 3));
    return out;
}

// Counts repeats, unlike the set above: a text of n characters has n - 2 trigrams, so "abcd" has
// 2. Texts of 0 to 2 characters give 0 instead of a wrapped number.
std::size_t count_of(std::string_view utf8) {
    const auto chars =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU32String().size();
    return chars > 2 ? chars - 2 : 0;
}

// The names repeat every 21 lines (i % 7 with i / 7 % 3), so 400 lines hold only 21 different ones
// and leave much for a cover to drop.
std::string lines(const char* stem, int from, int to) {
    std::string out;
    for (int i = from; i < to; ++i)
        out += std::string(stem) + "\\holidays by the sea\\img_" + std::to_string(i % 7) + "_" +
               std::to_string(i / 7 % 3) + ".jpg\r\n";
    return out;
}

TEST(IndexCover, TheShorterTextsNameTheSameTrigramsInTheSameCount) {
    struct Case {
        const char* what;
        std::string before, after;
        bool shorter; // whether shorter texts are told at all
    };
    const Case cases[] = {
        {"a medium replaced", lines("photos", 0, 400), lines("music", 0, 400), true},
        {"accents and case", lines("Été\\PHOTOS", 0, 300) + lines("été\\photos", 0, 300),
         lines("ÉTÉ\\Photos", 50, 400) + "last line without an end", true},
        {"contents much shorter", lines("photos", 0, 600), "one\\line.txt\r\n", false},
        {"contents much longer", "one\\line.txt\r\n", lines("photos", 0, 600), false},
        {"one long line", std::string(3000, 'a') + "bcd", std::string(2000, 'b') + "cde", false},
        {"no line end but LF", "a\\b.txt\nc\\d.txt\n", "e\\f.txt\ng\\h.txt\n", false},
        {"a stray byte", lines("photos", 0, 50) + "\x80", lines("photos", 0, 60), false},
        {"a NUL", lines("photos", 0, 50), lines("photos", 0, 60) + std::string(1, '\0') + "x", false},
        {"too short", "ab", lines("photos", 0, 60), false},
    };
    for (const Case& k : cases) {
        const auto texts = index_replacement_texts(k.before, k.after);
        ASSERT_EQ(texts.has_value(), k.shorter) << k.what;
        if (!texts) continue;
        EXPECT_LT(texts->learn.size() + texts->forget.size(), k.before.size() + k.after.size()) << k.what;
        EXPECT_EQ(trigrams_of(texts->learn), trigrams_of(k.after)) << k.what;
        // What is forgotten need only include the old trigrams, whereas what is learnt must match
        // the new ones exactly.
        const auto forgotten = trigrams_of(texts->forget);
        for (const std::u32string& t : trigrams_of(k.before))
            EXPECT_TRUE(forgotten.count(t)) << k.what;
        // The subtraction is unsigned and may go below zero, as when "music" replaces the longer
        // "photos". Both sides then wrap alike, so equal differences still compare equal.
        EXPECT_EQ(count_of(texts->learn) - count_of(texts->forget), count_of(k.after) - count_of(k.before))
            << k.what;
    }
}

TEST(IndexCover, ACoverKeepsTheLinesThatBringATrigramAndStartsWithTheFirst) {
    // The second and third "b" lines bring no trigram that the first did not, so they are dropped,
    // while the last line is kept without gaining a line end.
    const std::string contents = "a\\x.jpg\r\nb\\x.jpg\r\nb\\x.jpg\r\nb\\x.jpg\r\nc\\y.png";
    const auto cover = trigram_cover(contents);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->text, "a\\x.jpg\r\nb\\x.jpg\r\nc\\y.png");
    // The text is all ASCII, so characters and bytes are the same number here.
    EXPECT_EQ(cover->chars, cover->text.size());
    // C3 opens a two-byte character, but 28 cannot continue one.
    EXPECT_FALSE(trigram_cover("bad \xC3\x28 byte"));
    // E0 80 AF spells a slash in three bytes where one is enough, which UTF-8 forbids.
    EXPECT_FALSE(trigram_cover("over\xE0\x80\xAFlong"));
    // E2 82 is a three-byte character cut off by the end of the text.
    EXPECT_FALSE(trigram_cover("half\xE2\x82"));
}

} // namespace
} // namespace ktb::test

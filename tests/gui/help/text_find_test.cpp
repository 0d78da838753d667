/*
 * Runs find_folded over a fixed document of three short paragraphs and compares the place found,
 * and whether the search went on from the top, with a table of cases. Places count through the
 * whole document, not within a paragraph. A single loop serves the table, and a document with no
 * paragraphs has a test of its own.
 */
#include "gui/help/text_find.h"

#include <gtest/gtest.h>
#include <vector>

namespace ktb::test {
namespace {

// Three paragraphs as a document holds them: each starts one place after the end of the one before.
const std::vector<TextBlock> kPage = {
    {0, QStringLiteral("Scan contents of a DISK")},     // 0..22
    {24, QStringLiteral("Été comme hiver: disk, été")}, // 24..49
    {51, QStringLiteral("ab")},
};

TEST(FindFolded, FindsFromAPlaceWithTheAsciiLettersFolded) {
    struct Case {
        const char* what;
        QString needle;
        qsizetype from;
        std::optional<qsizetype> position;
        bool wrapped;
    };
    // A place in the second paragraph is written as its start, 24, plus the offset in it: hiver
    // stands 10 places in, so at 34.
    const Case cases[] = {
        {"a word at the top", QStringLiteral("scan"), 0, 0, false},
        {"capitals find small letters", QStringLiteral("CONTENTS"), 0, 5, false},
        {"small letters find capitals", QStringLiteral("disk"), 0, 19, false},
        {"the next one after a place found", QStringLiteral("disk"), 20, 24 + 17, false},
        {"a place in a later paragraph", QStringLiteral("hiver"), 3, 24 + 10, false},
        {"an accented capital finds itself", QStringLiteral("Été"), 0, 24, false},
        {"an accented small letter does not find its capital", QStringLiteral("été"), 0, 24 + 23, false},
        {"past the last one, on from the top", QStringLiteral("disk"), 24 + 18, 19, true},
        {"from the very end", QStringLiteral("scan"), 53, 0, true},
        {"the place found again when it is the only one", QStringLiteral("hiver"), 24 + 11, 24 + 10, true},
        {"nowhere", QStringLiteral("floppy"), 0, std::nullopt, false},
        {"never across two paragraphs", QStringLiteral("DISKÉté"), 0, std::nullopt, false},
        {"an empty text", QString(), 0, std::nullopt, false},
        {"longer than any paragraph", QStringLiteral("Scan contents of a DISK and more"), 0, std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        const std::optional<TextHit> hit = find_folded(kPage, c.needle, c.from);
        // The test stops here when one side has a place and the other has none; past the next line
        // both have one, so both can be read.
        ASSERT_EQ(hit.has_value(), c.position.has_value()) << c.what;
        if (!hit) continue;
        EXPECT_EQ(hit->position, *c.position) << c.what;
        EXPECT_EQ(hit->wrapped, c.wrapped) << c.what;
    }
}

TEST(FindFolded, AnEmptyDocumentHasNothing) {
    EXPECT_FALSE(find_folded({}, QStringLiteral("disk"), 0).has_value());
}

} // namespace
} // namespace ktb::test

// The lines of a text: whole, in pieces, in bytes and in 16-bit characters.
#include "core/base/text_lines.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <random>

namespace ktb::test {
namespace {

using Lines = std::vector<std::string>;

Lines lines_of(std::string_view text) {
    Lines out;
    for_each_line(text, [&](std::string_view l) { out.emplace_back(l); });
    return out;
}

// The lines read byte by byte, the plain way, to hold the splitter against.
Lines lines_byte_by_byte(std::string_view text) {
    Lines out;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        out.push_back(line);
        line.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

TEST(TextLines, SplitsAsTheContentsMemoShowsThem) {
    const std::pair<std::string_view, Lines> cases[] = {
        {"", Lines{}},
        {"a", Lines{"a"}},
        {"a\r\nb\r\n", Lines{"a", "b"}}, // a final line end adds no line
        {"a\r\nb", Lines{"a", "b"}},
        {"a\nb\rc", Lines{"a", "b", "c"}},
        {"a\r\n\r\nb", Lines{"a", "", "b"}},
        {"\r\n", Lines{""}},
        {"a\n\r", Lines{"a", ""}}, // LF then CR: two line ends
        {"\xc3\xa9t\xc3\xa9\r\nx", Lines{"\xc3\xa9t\xc3\xa9", "x"}},
        {"abcdefg\r\n\x0b\x0c\x0e\x09\xff\x8a\x8d", Lines{"abcdefg", "\x0b\x0c\x0e\x09\xff\x8a\x8d"}},
        // Line ends at the edges of the blocks the search reads: the CR of a CR LF last in a block.
        {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\r\nx\r",
         Lines{"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde", "x"}},
        {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n",
         Lines{"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(lines_of(text), want) << testing::PrintToString(std::string(text));
}

TEST(TextLines, SplitsAsAByteByByteReadingDoes) {
    for (const std::string& text : random_texts(3, 3000, 300))
        ASSERT_EQ(lines_of(text), lines_byte_by_byte(text)) << testing::PrintToString(text);
}

// A text read a piece at a time, cut anywhere, even between the CR and the LF of a line end, gives the lines
// of the whole text; only the last line may end without a line end.
TEST(TextLines, ATextInPiecesGivesTheLinesOfTheWhole) {
    std::mt19937 rng(11);
    for (const std::string& text : random_texts(7, 1000, 200)) {
        LineSplitter splitter;
        Lines got;
        std::string pending;
        bool open = false;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t size = std::min<std::size_t>(text.size() - at, rng() % 80);
            splitter.feed(std::string_view(text).substr(at, size), [&](std::string_view part, bool ended) {
                ASSERT_FALSE(open) << "a part not ended before the end of a piece";
                pending.append(part);
                open = !ended;
                if (ended) got.push_back(std::exchange(pending, std::string()));
            });
            open = false;
            at += size;
        }
        if (!pending.empty()) got.push_back(pending);
        ASSERT_EQ(got, lines_byte_by_byte(text)) << testing::PrintToString(text);
    }
}

// The memo's text, in 16-bit characters, is split by the same rule; the last line says whether it ended.
TEST(TextLines, SixteenBitTextsSplitAlike) {
    for (const std::string& bytes : random_texts(5, 500, 100)) {
        const std::u16string text(bytes.begin(), bytes.end());
        Lines got;
        bool last_ended = false;
        split_lines(std::u16string_view(text), [&](std::u16string_view line, bool ended) {
            got.emplace_back(line.begin(), line.end());
            last_ended = ended;
        });
        ASSERT_EQ(got, lines_byte_by_byte(bytes)) << testing::PrintToString(bytes);
        if (!got.empty()) {
            EXPECT_EQ(last_ended, bytes.back() == '\r' || bytes.back() == '\n');
        }
    }
}

// The lines that the ends of for_each_line_end() bound: each begins after the line end before it.
Lines lines_from_ends(std::string_view text) {
    Lines out;
    std::size_t begin = 0;
    for_each_line_end(text, [&](std::size_t end) {
        out.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
        if (end < text.size() && text[end] == '\r' && begin < text.size() && text[begin] == '\n') ++begin;
    });
    return out;
}

// The ends of the lines, found a block at a time, bound the lines that a byte by byte reading finds: CR LF
// split between two blocks, lines longer than a block, a last line with and without its end.
TEST(TextLines, EachLinesEndIsWhereAByteByByteReadingEndsIt) {
    std::vector<std::string> texts = {"",
                                      "\r",
                                      "\n",
                                      "\r\n",
                                      "a",
                                      "a\r\n\r\nb",
                                      "a\n\rb\r",
                                      std::string(63, 'x') + "\r\ny",
                                      std::string(64, 'x') + "\n" + std::string(200, 'y')};
    for (const std::string& text : random_texts(13, 3000, 300))
        texts.push_back(text);
    for (const std::string& text : texts) {
        ASSERT_EQ(lines_from_ends(text), lines_byte_by_byte(text)) << testing::PrintToString(text);
    }
}

// The sixteen-byte compare marks the same bytes as the plain search that stands in where there is none.
TEST(TextLines, TheQuickSearchMarksWhatThePlainOneMarks) {
    std::mt19937 rng(9);
    const char bytes[] = {'a', '\r', '\n', '\x8a', '\x8d', '\x0b', '\x0c', '\x0e', '\x09', '\xff', '\0'};
    char block[line_ends::kBlock];
    for (int t = 0; t < 20'000; ++t) {
        for (char& c : block)
            c = rng() % 4 ? 'x' : bytes[rng() % sizeof bytes];
        const line_ends::Ends plain = line_ends::ends_plain(block);
        ASSERT_TRUE(line_ends::ends(block) == plain)
            << testing::PrintToString(std::string(block, sizeof block));
    }
}

} // namespace
} // namespace ktb::test

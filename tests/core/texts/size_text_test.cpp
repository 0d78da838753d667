#include "core/texts/size_text.h"

#include <gtest/gtest.h>
#include <limits>

namespace ktb::test {
namespace {

TEST(SizeText, BytesThenTenthsOfTheLargestUnitUnderWhichItStays) {
    struct Case {
        std::int64_t bytes;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {0, "0 bytes", "0 octets"},
        {1023, "1023 bytes", "1023 octets"},
        {1024, "1.0 KB", "1,0 Ko"},
        {1536, "1.5 KB", "1,5 Ko"},
        {1075, "1.0 KB", "1,0 Ko"},          // 1.0498: down
        {1076, "1.1 KB", "1,1 Ko"},          // 1.0508: up
        {1048575, "1024.0 KB", "1024,0 Ko"}, // just under a megabyte, rounded up in its own unit
        {5368709121, "5.0 GB", "5,0 Go"},
        {std::numeric_limits<std::int64_t>::max(), "8.0 EB", "8,0 Eo"}, // no overflow on the way
    };
    for (const Case& c : cases) {
        EXPECT_EQ(size_text(c.bytes, Language::English), QString::fromUtf8(c.english)) << c.bytes;
        EXPECT_EQ(size_text(c.bytes, Language::French), QString::fromUtf8(c.french)) << c.bytes;
    }
}

} // namespace
} // namespace ktb::test

#include "core/base/native_path.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ktb {
namespace {

TEST(NativePath, EveryNameGoesBackToItsBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain", "/media/disks/mine.db", true},
        {"accents and a sign past 16 bits",
         "/m\xc3\xa9"
         "dia/\xf0\x9f\x92\xbe.db",
         true},
        {"a replacement character written as such",
         "a\xef\xbf\xbd"
         "b",
         true},
        {"Latin-1", "/media/\xe9t\xe9.db", false},
        {"a character cut short", "ab\xe2\x82", false},
        {"an overlong slash",
         "a\xc0\xaf"
         "b",
         false},
        {"a surrogate written in UTF-8", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"bytes never in UTF-8", "\xff\xfe\x80", false},
        {"valid and not, side by side", "\xc3\xa9\xe9\xc3\xa9", false},
    };
    for (const Case& c : cases) {
        const QString path = path_from_native(c.bytes);
        EXPECT_EQ(native_path(path), c.bytes) << c.name;
        // A valid name reads as Qt reads it; a name that is not keeps something for every byte.
        EXPECT_EQ(path == QString::fromUtf8(c.bytes), c.utf8) << c.name;
        EXPECT_FALSE(path.contains(QChar::ReplacementCharacter) && !c.bytes.contains("\xef\xbf\xbd"))
            << c.name;
    }
    EXPECT_EQ(path_from_native("\xe9"), QString(QChar(0xDCE9)));
    // A lone surrogate that no name gives is no byte.
    EXPECT_EQ(native_path(QString(QChar(0xD800))), QByteArray("\xef\xbf\xbd"));
    EXPECT_EQ(native_path(QString(QChar(0xDC41))), QByteArray("\xef\xbf\xbd"));
}

} // namespace
} // namespace ktb

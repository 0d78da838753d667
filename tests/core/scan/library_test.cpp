// The libraries that read disk images and archives are loaded when the first one is read. One that cannot be
// loaded, or that lacks a function, fails the reading with an error that names it and gives the loader's
// reason, as a damaged image does.
#include "core/scan/archive_library.h"
#include "core/scan/tree_source.h"
#include "core/scan/tsk_library.h"

#include <functional>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

constexpr const char* kAbsent = "libkartabel-absent.so.0";

TEST(Libraries, ALibraryThatCannotBeLoadedOrLacksAFunctionIsNamedWithTheLoadersReason) {
    struct Case {
        const char* what;
        std::function<void()> load;
        std::vector<std::string> named; // in the error's text
    };
    const Case cases[] = {
        {"a library that is not installed", [] { const TskLibrary tsk(kAbsent); }, {kAbsent}},
        {"libarchive's table on another library",
         [] { const ArchiveLibrary a("libc.so.6"); },
         {"libc.so.6", "archive_read_new"}},
        {"the Sleuth Kit's table on another library",
         [] { const TskLibrary tsk("libc.so.6"); },
         {"libc.so.6", "tsk_error_get"}},
    };
    for (const Case& c : cases) {
        try {
            c.load();
            ADD_FAILURE() << c.what << " was loaded";
        } catch (const LibraryError& e) {
            const std::string text = e.what();
            for (const std::string& name : c.named)
                EXPECT_NE(text.find(name), std::string::npos) << c.what << ": " << text;
            // The loader's own reason follows the name, in whatever words the system's language gives it.
            EXPECT_GT(text.size(), c.named.front().size() + 2) << c.what << ": " << text;
        }
    }
    // A library that is there gives its functions, of their declared types.
    const SharedLibrary libc("libc.so.6");
    EXPECT_EQ(libc.function<std::size_t (*)(const char*)>("strlen")("four"), 4u);
}

TEST(Libraries, ReadingWithALibraryThatCannotBeLoadedFailsWithTheTranslatedError) {
    const auto absent = []() -> const TskLibrary& {
        static const TskLibrary tsk(kAbsent);
        return tsk;
    };
    const std::string file = "/media/disk.img";
    try {
        library_for(file, absent);
        ADD_FAILURE() << "an absent library was loaded";
    } catch (const SourceError& e) {
        EXPECT_EQ(e.failure().path, file);
        try {
            throw_walk_failure(e.failure());
        } catch (const LocalizedError& l) {
            const QString us = l.text(Language::English), fr = l.text(Language::French);
            EXPECT_TRUE(us.startsWith(
                QStringLiteral(
                    "/media/disk.img: the library that reads disk images or archives cannot be loaded (%1")
                    .arg(QLatin1String(kAbsent))))
                << us.toStdString();
            EXPECT_TRUE(
                fr.startsWith(QStringLiteral("/media/disk.img: chargement de la bibliothèque qui lit les "
                                             "images disque et archives impossible (%1")
                                  .arg(QLatin1String(kAbsent))))
                << fr.toStdString();
        }
    }
}

} // namespace
} // namespace ktb::test

/*
 * Checks how a folder is read and ordered for a listing, and what is raised when it cannot be
 * opened. Paths and names are handled as raw bytes, since a file name on disk need not be valid
 * UTF-8; a separate display text carries the brackets and replacement characters. The tests build
 * real files and symbolic links in temporary folders, partly through system calls where Qt's
 * strings cannot hold the name.
 */
#include "core/base/directory.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ktb::test {
namespace {

std::string disk(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

TEST(Directory, ListOrderFoldsAsciiLettersAndBreaksTiesByBytes) {
    struct Case {
        const char* a;
        const char* b;
    };
    // a comes before b
    const Case cases[] = {
        {"[data]", "readme.txt"},
        {"ABC", "abd"},
        {"A", "a"},
        {"[y]", "_x"},
        {"a", "ab"},
        {"[z]", "Z"},
        {".hidden", "[a]"},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"file", "\xC3\xA9"},
        {"[a b]", "[a]"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(list_less(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(list_less(c.b, c.a)) << c.b << " < " << c.a;
    }
    // A sort needs a strict order, in which no name comes before itself.
    EXPECT_FALSE(list_less("same", "same"));
}

TEST(Directory, ReadsEveryEntryWithFoldersInBracketsAndLinksAsTheirOwnNames) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("Sub")));
    for (const char* name : {".hidden", "plain.txt"}) {
        QFile f(dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The target is a folder, yet the link is expected without brackets and not marked as a
    // directory.
    ASSERT_EQ(::symlink("Sub", disk(dir.file("link")).c_str()), 0);
    // The byte 0xFF never occurs in UTF-8, so the path is built as bytes and opened directly.
    const std::string bad = disk(dir.path()) + "bad\xFFname";
    const int fd = ::open(bad.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    std::vector<std::pair<std::string, bool>> got;
    std::vector<std::string> names;
    for (const DirEntry& e : read_directory(disk(dir.path()))) {
        got.emplace_back(e.text, e.directory);
        names.push_back(e.name);
    }
    // The order matters as well: '.' is 0x2E and '[' 0x5B, both below the small letters.
    const std::vector<std::pair<std::string, bool>> expected{{".hidden", false},
                                                             {"[Sub]", true},
                                                             {"bad\xEF\xBF\xBDname", false},
                                                             {"link", false},
                                                             {"plain.txt", false}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(names[2], "bad\xFFname"); // the name to open it by stays as stored
    // Qt's removal of the folder passes over a name that is not UTF-8.
    ::unlink(bad.c_str());
}

TEST(Directory, AFolderThatCannotBeOpenedRaisesItsPathAndReason) {
    TempDir dir;
    QFile f(dir.file("file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The link points to its own folder, so it opens when followed and gives ENOTDIR when not.
    ASSERT_EQ(::symlink(".", disk(dir.file("link")).c_str()), 0);
    struct Case {
        QString path;
        bool follow;
        int error;
    };
    const Case cases[] = {{dir.file("missing"), true, ENOENT},
                          {dir.file("file"), true, ENOTDIR},
                          {dir.file("link"), false, ENOTDIR}};
    for (const Case& c : cases) {
        try {
            Directory d(disk(c.path), c.follow);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const DirectoryError& e) {
            EXPECT_EQ(e.path(), disk(c.path));
            EXPECT_EQ(e.error(), c.error) << c.path.toStdString();
            EXPECT_TRUE(
                e.text(Language::French).startsWith(c.path + QStringLiteral(": lecture de ce dossier")));
        }
    }
    // The same link opens once following is allowed, so the refusal above came from the flag and
    // not from the target.
    EXPECT_NO_THROW(Directory(disk(dir.file("link")), true));
}

} // namespace
} // namespace ktb::test

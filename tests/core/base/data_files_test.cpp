/*
 * Checks where a data file is looked up: first beside the program, then in an installed folder,
 * which by default is derived from the program's own folder. Real files and folders are laid out
 * in temporary directories, and the returned path is compared with the one expected, an empty
 * string meaning not found. One test changes the working directory of the whole process and puts
 * it back.
 */
#include "core/base/data_files.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Creates an empty file, closed when f goes out of scope. The parent folder must already exist.
bool touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

TEST(FindDataFile, BesideTheProgramThenInTheInstalledFolder) {
    enum class Found { Beside, Installed, Nowhere };
    struct Case {
        const char* what;
        bool beside, installed, besideIsFolder;
        Found found;
    };
    const Case cases[] = {
        {"in both", true, true, false, Found::Beside},
        {"installed only", false, true, false, Found::Installed},
        {"a folder of that name beside", false, true, true, Found::Installed},
        {"in neither", false, false, false, Found::Nowhere},
    };
    const QString name = QStringLiteral("guide.html");
    for (const Case& c : cases) {
        TempDir exe, installed;
        // Each line reads as "if the case asks for it, create it": the right side runs only when
        // the flag is set, and its failure stops the test.
        ASSERT_TRUE(!c.beside || touch(exe.file(name)));
        // A folder bearing the file's name exists but is no match, so the lookup must go on to the
        // installed folder.
        ASSERT_TRUE(!c.besideIsFolder || QDir().mkpath(exe.file(name)));
        ASSERT_TRUE(!c.installed || touch(installed.file(name)));
        const QString expected = c.found == Found::Beside      ? exe.file(name)
                                 : c.found == Found::Installed ? installed.file(name)
                                                               : QString();
        EXPECT_EQ(find_data_file(exe.path(), name, installed.path()), expected) << c.what;
    }
}

// Joining an empty folder to the name could give the relative path guide.html, which would be
// found in the working directory.
TEST(FindDataFile, AnEmptyFolderIsNotTheCurrentOne) {
    TempDir cwd;
    const QString name = QStringLiteral("guide.html");
    ASSERT_TRUE(touch(cwd.file(name)));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    const QString found = find_data_file(QString(), name, QString());
    // Restored before cwd is destroyed, so that later tests do not run in a removed folder.
    QDir::setCurrent(before);
    EXPECT_EQ(found, QString());
}

TEST(FindDataFile, AnInstalledProgramFindsThemInTheSharedFolderOfItsPrefix) {
    TempDir prefix;
    const QString bin = prefix.file(QStringLiteral("bin/")), name = QStringLiteral("guide.html");
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(installed_data_dir(bin), prefix.file(QStringLiteral("share/kartabel")));
    EXPECT_FALSE(is_installed(bin)) << "a program with no shared folder runs from its build";
    // With no third argument the lookup falls back on the prefix's shared folder, which does not
    // exist until the next line.
    EXPECT_EQ(find_data_file(bin, name), QString());
    ASSERT_TRUE(QDir().mkpath(prefix.file(QStringLiteral("share/kartabel"))));
    ASSERT_TRUE(touch(prefix.file(QStringLiteral("share/kartabel/")) + name));
    EXPECT_TRUE(is_installed(bin));
    EXPECT_EQ(find_data_file(bin, name), prefix.file(QStringLiteral("share/kartabel/")) + name);
    EXPECT_FALSE(is_installed(QString())) << "no folder is no prefix";
}

} // namespace
} // namespace ktb::test

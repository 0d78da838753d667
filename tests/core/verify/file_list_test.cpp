/*
 * Fills a temporary folder with files, links, a subfolder and a pipe, then checks which names
 * list_files returns and in what order, and that a missing folder throws.
 */
#include "core/verify/file_list.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb::test {
namespace {

std::string disk(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

TEST(FileList, ShowsTheOrdinaryFilesSortedByNameAndLinksThatLeadToOne) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("Folder")));
    for (const char* name : {"b.txt", "A.txt", ".hidden", "Folder/inside.txt"}) {
        QFile f(dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const std::string root = disk(dir.path());
    // A relative target is resolved from the link's own folder, and symlink succeeds even when the
    // target does not exist, as with gone.txt.
    ASSERT_EQ(::symlink("b.txt", (root + "to_file").c_str()), 0);
    ASSERT_EQ(::symlink("Folder", (root + "to_folder").c_str()), 0);
    ASSERT_EQ(::symlink("gone.txt", (root + "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("b.txt", (root + ".hidden_link").c_str()), 0);
    ASSERT_EQ(::mkfifo((root + "pipe").c_str(), 0600), 0);

    std::vector<std::string> shown;
    for (const DirEntry& e : list_files(root))
        shown.push_back(e.text);
    // b.txt was created before A.txt, so creation order would fail here; the folder, the pipe, the
    // hidden names and the links to_folder and dangling must be absent.
    EXPECT_EQ(shown, (std::vector<std::string>{"A.txt", "b.txt", "to_file"}));
    EXPECT_TRUE(list_files(disk(dir.file("Folder/"))).size() == 1);
    EXPECT_THROW(list_files(root + "missing"), DirectoryError);
}

} // namespace
} // namespace ktb::test

// The copies of a folder's files among the records: by hash where the record's file has one (the folder's
// file is read then), else by name and size, the basis said; the files held by the fewest records first; the
// folder's own files or its whole tree; the parts that cannot be read named.
#include "core/base/directory.h"
#include "core/copies/folder_copies.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file as a test reads it: "path copies basis numbers".
std::vector<std::string> shown(const FolderCopies& c) {
    std::vector<std::string> out;
    for (const FolderFile& f : c.files) {
        std::string line = f.path + " " + std::to_string(f.records.size()) + " " + basis_name(f.basis);
        for (const std::uint32_t r : f.records)
            line += " " + std::to_string(c.records.at(r).place) + ":" + c.records.at(r).number.toStdString();
        out.push_back(line);
    }
    return out;
}

class FolderCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
                 {"work/a.txt", "alpha"},
                 {"work/b.TXT", "bravo!"},
                 {"work/c.txt", "charlie"},
                 {"work/d.txt", "delta"},
                 {"work/sub/e.txt", "echo"},
                 {"medium1/docs/renamed.txt", "alpha"},
                 {"medium1/c.txt", "CHARLIE"}, // the same name and size, another content
                 {"medium1/sub/e.txt", "echo"},
                 {"medium2/b.txt", "BRAVO?"}, // no hash: its name and size are the same
                 {"medium2/c.txt", "charlie"}})
            write(dir.file(name), bytes);
        catalogue = dir.file(QStringLiteral("disks.db"));
        make_catalogue(catalogue, {rec(1, QStringLiteral("One")), rec(2, QStringLiteral("Two")),
                                   rec(3, QStringLiteral("Never scanned"), {}, QStringLiteral("a.txt\r\n"))});
        store_scan(catalogue, 1, scan_of_folder(medium("medium1"), true));
        store_scan(catalogue, 2, scan_of_folder(medium("medium2"), false));
    }
    std::string medium(const char* name) { return dir.file(QString::fromLatin1(name)).toStdString(); }
    FolderCopies copies(bool recursive, const FolderProgress& progress = {}) {
        const std::atomic<bool> stop{false};
        return folder_copies({catalogue}, medium("work"), FolderCopiesOptions{recursive, 2000}, stop,
                             progress);
    }
    TempDir dir;
    QString catalogue;
};

TEST_F(FolderCopiesTest, EachFileWithTheRecordsThatHoldItHeldNowhereFirst) {
    const FolderCopies c = copies(false);
    EXPECT_EQ(shown(c), (std::vector<std::string>{
                            // c.txt of 1 has another content; that of 2 has no hash, but its name and size.
                            "d.txt 0 name+size",
                            "a.txt 1 hash 0:1",
                            "b.TXT 1 name+size 0:2",
                            "c.txt 1 name+size 0:2",
                        }));
    EXPECT_TRUE(c.skipped.empty());
    EXPECT_TRUE(c.unread.empty());
    ASSERT_EQ(c.unentered.size(), 1U);
    EXPECT_EQ(c.unentered[0].numbers, std::vector<QString>{QStringLiteral("3")});

    // With the folders of the folder; held nowhere is said by hash when every medium has hashes.
    EXPECT_EQ(shown(copies(true)).back(), "sub/e.txt 1 hash 0:1");
    exec_sql(catalogue, "DELETE FROM record WHERE NUM = 2");
    EXPECT_EQ(shown(copies(false)).front(), "b.TXT 0 hash");
}

TEST_F(FolderCopiesTest, AFileThatCannotBeReadIsNamedAndComparedByNameAndSize) {
    // The file goes once it is listed, before it is read.
    const QString gone = dir.file(QStringLiteral("work/c.txt"));
    const FolderCopies c =
        copies(false, [&](CopiesStep, std::int64_t, std::int64_t) { QFile::remove(gone); });
    ASSERT_EQ(c.unread.size(), 1U);
    EXPECT_EQ(c.unread[0].path, gone.toStdString());
    EXPECT_EQ(c.unread[0].error, ENOENT);
    // c.txt of 1 has its name and size: it counts now, by name and size.
    EXPECT_EQ(shown(c).back(), "c.txt 2 name+size 0:1 0:2");
}

TEST_F(FolderCopiesTest, AFolderThatCannotBeReadThrowsAndCataloguesThatCannotAreNamed) {
    const std::atomic<bool> stop{false};
    EXPECT_THROW(folder_copies({catalogue}, medium("nowhere"), {}, stop), DirectoryError);
    const FolderCopies c =
        folder_copies({dir.file(QStringLiteral("missing.db")), catalogue}, medium("work"), {}, stop);
    ASSERT_EQ(c.skipped.size(), 1U);
    EXPECT_EQ(c.skipped[0].place, 0);
    EXPECT_EQ(shown(c)[1], "a.txt 1 hash 1:1");
}

TEST_F(FolderCopiesTest, AStopEndsWithNothingFound) {
    const std::atomic<bool> stop{true};
    const FolderCopies c = folder_copies({catalogue}, medium("work"), {}, stop);
    EXPECT_TRUE(c.stopped);
    EXPECT_TRUE(c.files.empty());
}

} // namespace
} // namespace ktb::test

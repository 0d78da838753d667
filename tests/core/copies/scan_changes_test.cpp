// What changed on a medium since its record's last scan, against a tree changed in known ways: files added,
// removed, renamed, resized, touched, and one rewritten with its size and date kept, which its hash alone
// tells and which is marked as possibly damaged.
#include "core/catalogue/catalogue.h"
#include "core/copies/scan_changes.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ktb::test {
namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

void set_mtime(const QString& path, std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toStdString().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A change as a test reads it: its sign, what changed, its path.
std::vector<std::string> shown(const ScanChanges& c) {
    std::vector<std::string> out;
    for (const EntryChange& e : c.changes) {
        std::string line = e.kind == ChangeKind::Added ? "+" : e.kind == ChangeKind::Removed ? "-" : "~";
        for (const auto& [set, word] : {std::pair{e.kind_changed, "kind"},
                                        {e.size, "size"},
                                        {e.modified, "date"},
                                        {e.hash, "hash"},
                                        {e.damaged, "damaged"}})
            if (set) line += std::string(" ") + word;
        out.push_back(line + " " + e.path);
    }
    return out;
}

class ScanChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"keep.txt", "gone.txt", "old-name.txt", "grow.txt", "touch.txt", "rot.bin",
                                 "Photos/a.jpg", "Photos/b.jpg"}) {
            write(file(name), QByteArray("content of ") + name);
            set_mtime(file(name), 1700000000);
        }
        catalogue = dir.file(QStringLiteral("disks.db"));
        make_catalogue(catalogue, {rec(4, QStringLiteral("Medium"))});
    }
    QString file(const char* name) { return dir.file(QStringLiteral("medium/")) + QString::fromUtf8(name); }
    std::string root() { return dir.file(QStringLiteral("medium")).toStdString(); }
    StoredScan stored() {
        const auto c = Catalogue::open(catalogue);
        return *c->scan_of(c->rows(ViewKind::FullOrdered).front().id);
    }
    TempDir dir;
    QString catalogue;
};

TEST_F(ScanChangesTest, EachKnownChangeOnceByPathWithCounts) {
    store_scan(catalogue, 4, scan_of_folder(root(), true));
    write(file("new.txt"), "new");
    ASSERT_TRUE(QFile::remove(file("gone.txt")));
    ASSERT_TRUE(QFile::rename(file("old-name.txt"), file("new-name.txt")));
    write(file("grow.txt"), "content of grow.txt, and more");
    set_mtime(file("grow.txt"), 1700000000);
    set_mtime(file("touch.txt"), 1800000000);
    // The same number of bytes, the same date, other bytes: what a failing medium does.
    write(file("rot.bin"), "CONTENT OF ROT.BIN");
    set_mtime(file("rot.bin"), 1700000000);
    ASSERT_TRUE(QFile::remove(file("Photos/b.jpg")));
    write(file("Photos/c.jpg"), "c");

    const ScanChanges c = scan_changes(stored(), scan_of_folder(root(), true).entries);
    EXPECT_EQ(shown(c),
              (std::vector<std::string>{"- Photos/b.jpg", "+ Photos/c.jpg", "- gone.txt",
                                        "~ size hash grow.txt", "+ new-name.txt", "+ new.txt",
                                        "- old-name.txt", "~ hash damaged rot.bin", "~ date touch.txt"}));
    EXPECT_EQ(std::vector<std::int64_t>({c.added, c.removed, c.changed, c.damaged}),
              std::vector<std::int64_t>({3, 3, 3, 1}));

    // Without hashes, the rewritten file cannot be told.
    const ScanChanges bare = scan_changes(stored(), scan_of_folder(root(), false).entries);
    EXPECT_EQ(bare.changed, 2);
    EXPECT_EQ(bare.damaged, 0);
}

TEST_F(ScanChangesTest, AFileThatBecomesAFolderAndLinesLetGoByAHandEdit) {
    store_scan(catalogue, 4, scan_of_folder(root(), true));
    ASSERT_TRUE(QFile::remove(file("keep.txt")));
    ASSERT_TRUE(QDir().mkpath(file("keep.txt")));
    {
        // The contents edited: the line of gone.txt taken out, its entry let go with it.
        const auto c = Catalogue::open(catalogue);
        const Row r = c->rows(ViewKind::FullOrdered).front();
        QString dsc = c->contents(r.id);
        dsc.remove(QStringLiteral("gone.txt\r\n"));
        FieldChanges edit;
        edit[DSC] = dsc;
        c->update(r.id, *c->stored(r.id), edit);
    }
    // What the record no longer knows of comes back as added.
    EXPECT_EQ(shown(scan_changes(stored(), scan_of_folder(root(), true).entries)),
              (std::vector<std::string>{"+ gone.txt", "~ kind keep.txt"}));
}

} // namespace
} // namespace ktb::test

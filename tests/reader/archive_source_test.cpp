// Archives from strangers: one compressed in a way libarchive would hand to another program is not read and
// starts nothing; one nested very deep is walked in time and memory linear in its entries.
#include "core/scan/walk.h"
#include "reader/archive_source.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace ktb::test {
namespace {

// PATH with `dir` first, for the life of the object.
class PathFirst {
public:
    explicit PathFirst(const QString& dir) : before_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", (dir.toStdString() + ':' + before_).c_str(), 1);
    }
    ~PathFirst() { ::setenv("PATH", before_.c_str(), 1); }
    PathFirst(const PathFirst&) = delete;
    PathFirst& operator=(const PathFirst&) = delete;

private:
    std::string before_;
};

TEST(ArchiveSource, ACompressionLeftToAnotherProgramStartsNothing) {
    TempDir dir, tools;
    const QString mark = dir.file(QStringLiteral("ran"));
    // Each decompressor libarchive would look for on the PATH, leaving a mark if it is started.
    for (const char* tool : {"lrzip", "lzop", "grzip"}) {
        QFile f(tools.file(QString::fromLatin1(tool)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$0\" >> '%1'\ncat\n").arg(mark).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const PathFirst path(tools.path());
    struct Case {
        const char* what;
        QByteArray start; // the format's magic bytes
    };
    const Case cases[] = {
        {"lrzip", QByteArray("LRZI\x00\x06", 6)},
        {"lzop", QByteArray("\x89LZO\x00\r\n\x1a\n\x10\x30\x20\xa0\x09\x40", 16)},
        {"grzip", QByteArray("GRZipII\x00\x02\x04:)", 12)},
    };
    for (const Case& c : cases) {
        const QString file = dir.file(QString::fromLatin1(c.what) + QStringLiteral(".tar"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.start + QByteArray(4096, 'x'));
        f.close();
        try {
            EXPECT_EQ(ArchiveSource::open(file.toStdString()), nullptr) << c.what;
        } catch (const SourceError&) {
        }
        EXPECT_FALSE(ArchiveSource::probe(file.toStdString())) << c.what;
        EXPECT_FALSE(QFile::exists(mark)) << c.what << " started a program";
    }
}

// A tar of one file under `depth` nested folders.
void write_deep_tar(const QString& file, int depth) {
    std::string path;
    for (int i = 0; i < depth; ++i)
        path += "d/";
    path += "f.txt";
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    archive_write_set_format_pax_restricted(a.get());
    ASSERT_EQ(archive_write_open_filename(a.get(), file.toStdString().c_str()), ARCHIVE_OK);
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), path.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), 0);
    ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK);
    ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
}

// Each folder's path, shown while the walk goes, was built whole from the root: the work grew with the
// square of the depth (a tar of 200,000 nested folders took minutes). The work is counted here, not timed.
TEST(ArchiveSource, AnArchiveNestedDeepIsWalkedInWorkLinearInItsEntries) {
    constexpr int kDepth = 20000;
    TempDir dir;
    const QString file = dir.file(QStringLiteral("deep.tar"));
    ASSERT_NO_FATAL_FAILURE(write_deep_tar(file, kDepth));
    const std::unique_ptr<ArchiveSource> source = ArchiveSource::open(file.toStdString());
    ASSERT_TRUE(source);
    std::size_t folders = 0, shown = 0;
    const std::atomic<bool> stop{false};
    const WalkResult r = walk_tree(*source, stop, [&](std::size_t, std::string_view folder) {
        ++folders;
        shown += folder.size();
    });
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.lines, std::size_t{kDepth} + 1);
    EXPECT_EQ(folders, std::size_t{kDepth} + 1);
    // Every folder's shown path is bounded, whatever its depth: the end of it, after the file's name.
    const std::size_t bound = static_cast<std::size_t>(file.size()) + kShownPath + 64;
    EXPECT_LE(shown, folders * bound);
    // The deepest line is cut as every line is.
    EXPECT_EQ(contents_lines(r.contents).back().size(), kContentsLineLength);
}

} // namespace
} // namespace ktb::test

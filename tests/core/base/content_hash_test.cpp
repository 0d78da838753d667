// The content hash against xxh128sum over the same bytes, across the edges of the blocks it reads, and how a
// stop and a file that cannot be read end it.
#include "core/base/content_hash.h"
#include "core/catalogue/entries.h"
#include "support/fixtures.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace ktb::test {
namespace {

// What xxh128sum prints for the file: its 32 hexadecimal digits.
std::string xxh128sum(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("xxh128sum"), {file});
    // waitForFinished() is also false when the tool could not be started. ADD_FAILURE() is used
    // because a fatal assertion cannot return a value from this function.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "xxh128sum could not hash " << file.toStdString();
        return {};
    }
    // The digits come first on the line, before the file name: 128 bits at 4 bits a digit make 32.
    return p.readAllStandardOutput().left(32).toStdString();
}

// The descriptor is opened and closed here, around hash_descriptor(), which is handed it already
// open.
std::optional<Digest128> hash_file(const QString& file, const std::atomic<bool>& stop,
                                   const HashProgress& progress = {}) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const std::optional<Digest128> digest = hash_descriptor(fd, stop, progress);
    ::close(fd);
    return digest;
}

TEST(ContentHash, IsWhatXxh128sumPrintsAcrossTheEdgesOfTheBlocksRead) {
    TempDir dir;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::atomic<bool> go{false};
    // The larger sizes are 262144, one byte more, and 3 * 262144 + 12345 = 798777, which ends in a
    // partial block; zero covers the empty file.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{240}, std::size_t{1} << 18,
                                   (std::size_t{1} << 18) + 1, (std::size_t{3} << 18) + 12345}) {
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        const QString file = dir.file(QStringLiteral("f%1").arg(size));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes what QFile still buffers, so that both hashes read the whole file.
        f.close();
        std::uint64_t told = 0;
        // Progress is told in steps, not running totals, so the steps are added up and must come
        // to the file's size.
        const auto digest = hash_file(file, go, [&](std::uint64_t n) { told += n; });
        ASSERT_TRUE(digest) << size;
        EXPECT_EQ(hash_hex(*digest), xxh128sum(file)) << size;
        EXPECT_EQ(told, size);
    }
}

TEST(ContentHash, AStopOrAFileThatCannotBeReadGivesNoHash) {
    TempDir dir;
    // The stop is set before the hash begins and the file itself is readable, so only the stop can
    // account for the missing digest.
    const std::atomic<bool> stopped{true};
    const QString file = dir.file(QStringLiteral("some"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bytes");
    f.close();
    EXPECT_FALSE(hash_file(file, stopped));

    const std::atomic<bool> go{false};
    // A folder can be opened read-only, but reading it fails with EISDIR, which puts the error in
    // the read rather than in the open.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    int error = 0;
    EXPECT_FALSE(hash_descriptor(folder, go, {}, &error));
    EXPECT_EQ(error, EISDIR);
    ::close(folder);
}

} // namespace
} // namespace ktb::test

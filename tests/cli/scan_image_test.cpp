// ktb scan on disk images and archives: a box of them catalogued in one command, a record filled from an
// image, a file that cannot be read, a partition that cannot be, a reader stuck on a file that Ctrl+C ends,
// and a zip of a million names within the memory goal.
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/media.h"
#include "support/sanitizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace ktb::test {
namespace {

void make_files(const QString& root, const QStringList& files) {
    for (const QString& f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + f).path()));
        QFile file(root + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

const QString kLines = QStringLiteral("[data]\r\nreadme.txt\r\ndata\\x.dat\r\n");

class ScanImages : public ::testing::Test {
protected:
    void SetUp() override {
        make_files(tree.path(), {"README.TXT", "DATA/X.DAT"});
        make_catalogue(catalogue, {rec(12, "Holidays", "jpg", "old.jpg\r\n")});
    }
    TempDir dir, tree;
    QString catalogue = dir.file(QStringLiteral("disks.db"));
};

TEST_F(ScanImages, NewCataloguesABoxOfImagesAndArchivesOneRecordEachNamedByItsFile) {
    const QString floppy = dir.file(QStringLiteral("floppy.img")),
                  backup = dir.file(QStringLiteral("backup.zip")),
                  notes = dir.file(QStringLiteral("notes.txt")), disc = dir.file(QStringLiteral("disc.iso"));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Fat12, tree.path(), floppy));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Zip, tree.path(), backup));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Iso, tree.path(), disc));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text\n");
    text.close();

    const CliRun r = run_ktb({"scan", catalogue, "--new", floppy, notes, backup, disc, "--unit", "1"});
    EXPECT_EQ(r.status, 2); // one of them could not be scanned
    EXPECT_EQ(r.out, ("13\t" + floppy + "\n14\t" + backup + "\n15\t" + disc + "\n").toUtf8());
    EXPECT_EQ(r.err, ("ktb: " + notes + ": not a disk image or archive that Kartabel reads\n").toUtf8());
    RecordSpec image = rec(13, "floppy.img", {}, kLines), archive = rec(14, "backup.zip", {}, kLines),
               iso = rec(15, "disc.iso", {}, kLines);
    const VolumeSpace floppy_space = tool_space(MediumKind::Fat12, floppy);
    image.cap = floppy_space.total;
    image.dsp = floppy_space.free;
    archive.cap = -1; // an archive has neither capacity
    archive.dsp = 0;  // nor available space, which is below the threshold 0
    iso.cap = tool_space(MediumKind::Iso, disc).total;
    iso.dsp = 0;
    for (RecordSpec* s : {&image, &archive, &iso})
        s->sel = 1;
    EXPECT_EQ(stored_records(catalogue),
              (std::vector<RecordSpec>{rec(12, "Holidays", "jpg", "old.jpg\r\n"), image, archive, iso}));
}

TEST_F(ScanImages, AnImageFillsARecordAndADamagedOneLeavesItAsItWas) {
    const QString image = dir.file(QStringLiteral("stick.img"));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Ext4, tree.path(), image));
    CliRun r = run_ktb({"scan", catalogue, "12", image, "--unit", "1024"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const VolumeSpace space = tool_space(MediumKind::Ext4, image);
    // The folder that the mounted file system shows too.
    RecordSpec want =
        rec(12, "Holidays", "jpg", QStringLiteral("[data]\r\n[lost+found]\r\nreadme.txt\r\ndata\\x.dat\r\n"));
    want.cap = (space.total + 512) / 1024;
    want.dsp = (space.free + 512) / 1024;
    const std::vector<RecordSpec> after = stored_records(catalogue);
    EXPECT_EQ(after, std::vector<RecordSpec>{want});

    // The folder DATA now points past the end of its file system.
    run_tool(QStringLiteral("debugfs"), {"-w", "-R", "sif /DATA block[5] 99999999", image});
    r = run_ktb({"scan", catalogue, "12", image, "--unit", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(
        r.err.startsWith(("ktb: " + image + ": this disk image or archive cannot be read (DATA: ").toUtf8()))
        << r.err.toStdString();
    EXPECT_EQ(stored_records(catalogue), after);
}

// ktb never loads the libraries that read images and archives, as the system's loader tells: the reader
// program does, in a process of its own.
TEST_F(ScanImages, TheCommandLoadsNoImageOrArchiveLibrary) {
    const QString zip = dir.file(QStringLiteral("backup.zip"));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Zip, tree.path(), zip));
    const QProcessEnvironment env = cli_environment({{QStringLiteral("LD_DEBUG"), QStringLiteral("files")}});
    for (const QString& root : {tree.path(), zip}) {
        const CliRun r = run_ktb({"scan", catalogue, "--new", root}, env);
        EXPECT_EQ(r.status, 0) << root.toStdString();
        EXPECT_TRUE(r.err.contains("file=libQt6Core")) << "the loader's report was read";
        EXPECT_FALSE(r.err.contains("file=libtsk")) << root.toStdString();
        EXPECT_FALSE(r.err.contains("file=libarchive")) << root.toStdString();
    }
    EXPECT_EQ(stored_records(catalogue).back().dsc, kLines);
}

TEST_F(ScanImages, APartitionThatCannotBeReadIsNamedOnStandardErrorAndTheRestIsStored) {
    TempDir second;
    const QString disk = dir.file(QStringLiteral("disk.img"));
    ASSERT_NO_FATAL_FAILURE(
        make_two_partition_disk(tree.path(), second.path(), disk, SecondPartition::Blank));
    const CliRun r = run_ktb({"scan", catalogue, "--new", disk});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, ("13\t" + disk + "\n").toUtf8());
    EXPECT_EQ(r.err,
              ("ktb: " + disk +
               "/2: this partition of the disk image was never formatted (it holds only zeros), and was "
               "not read\n")
                  .toUtf8());
    EXPECT_EQ(stored_records(catalogue).back().dsc,
              QStringLiteral("[1]\r\n1\\[data]\r\n1\\readme.txt\r\n1\\data\\x.dat\r\n"));
}

// The reader of the process `parent`, once it runs; 0 when none came.
pid_t reader_of(pid_t parent) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = stat.readAll();
            const qsizetype end = line.lastIndexOf(')');
            const QList<QByteArray> fields = line.mid(end + 2).split(' ');
            if (line.contains("(ktb-read)") && fields.size() > 1 && fields[1].toInt() == parent)
                return entry.toInt();
        }
        QThread::msleep(10);
    }
    return 0;
}

// True while the process runs: a process ended but not yet reaped by whoever took it over runs no more.
bool runs(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// True when the process `pid` ended within `ms` milliseconds; its status in `status`.
bool ended_within(pid_t pid, int ms, int& status) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
        QThread::msleep(10);
    }
    return false;
}

// A named pipe that nobody writes holds the reader in its first call, as a crafted image holds the library.
// Ctrl+C ends the command, and the reader with it, at once; the command killed outright takes the reader
// with it too.
TEST_F(ScanImages, AReaderStuckOnAFileEndsWithTheCommand) {
    const QString stuck = dir.file(QStringLiteral("stuck.img"));
    ASSERT_EQ(::mkfifo(stuck.toLocal8Bit().constData(), 0600), 0);
    const std::vector<RecordSpec> before = stored_records(catalogue);
    for (const int sig : {SIGINT, SIGKILL}) {
        const std::string program = KTB_CLI, cat = catalogue.toStdString(), medium = stuck.toStdString();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("scan"),
                                const_cast<char*>(cat.c_str()),     const_cast<char*>("--new"),
                                const_cast<char*>(medium.c_str()),  nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        const pid_t reader = reader_of(pid);
        EXPECT_GT(reader, 0) << "no reader started";
        ASSERT_EQ(::kill(pid, sig), 0);
        // A command that does not end is killed, so that the test goes on to say so.
        int status = 0;
        if (!ended_within(pid, 30000, status)) {
            ::kill(pid, SIGKILL);
            ended_within(pid, 30000, status);
            ADD_FAILURE() << "signal " << sig << ": the command did not end";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        QElapsedTimer waited;
        waited.start();
        while (reader > 0 && runs(reader) && waited.elapsed() < 30000)
            QThread::msleep(10);
        EXPECT_FALSE(reader > 0 && runs(reader)) << "signal " << sig << ": the reader outlived the command";
    }
    EXPECT_EQ(stored_records(catalogue), before);
}

// A zip of `count` empty files, 100 to a folder, written field by field: it is stored, so every entry is a
// local header and a central directory entry, with the zip64 end records a million entries need.
void write_empty_zip(const QString& file, int count) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray local, central;
    auto u16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    };
    auto u64 = [&](QByteArray& b, quint64 v) {
        u32(b, quint32(v));
        u32(b, quint32(v >> 32));
    };
    quint64 offset = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray name =
            QStringLiteral("d%1/f%2").arg(i % 100, 2, 10, QChar(u'0')).arg(i, 7, 10, QChar(u'0')).toLatin1();
        QByteArray h;
        u32(h, 0x04034b50);
        for (quint32 v : {20u, 0u, 0u, 0u, 0x21u})
            u16(h, v);
        for (int k = 0; k < 3; ++k)
            u32(h, 0);
        u16(h, quint32(name.size()));
        u16(h, 0);
        h += name;
        QByteArray c;
        u32(c, 0x02014b50);
        for (quint32 v : {20u, 20u, 0u, 0u, 0u, 0x21u})
            u16(c, v);
        for (int k = 0; k < 3; ++k)
            u32(c, 0);
        for (quint32 v : {quint32(name.size()), 0u, 0u, 0u, 0u})
            u16(c, v);
        u32(c, 0);
        u32(c, quint32(offset));
        c += name;
        local += h;
        central += c;
        offset += quint64(h.size());
        if (local.size() > (1 << 20)) {
            ASSERT_EQ(f.write(local), local.size());
            local.clear();
        }
    }
    ASSERT_EQ(f.write(local), local.size());
    const quint64 directory = offset;
    QByteArray end;
    u32(end, 0x06064b50);
    u64(end, 44);
    u16(end, 45);
    u16(end, 45);
    u32(end, 0);
    u32(end, 0);
    u64(end, quint64(count));
    u64(end, quint64(count));
    u64(end, quint64(central.size()));
    u64(end, directory);
    u32(end, 0x07064b50);
    u32(end, 0);
    u64(end, directory + quint64(central.size()));
    u32(end, 1);
    u32(end, 0x06054b50);
    for (quint32 v : {0u, 0u, 0xFFFFu, 0xFFFFu})
        u16(end, v);
    u32(end, 0xFFFFFFFF);
    u32(end, 0xFFFFFFFF);
    u16(end, 0);
    ASSERT_EQ(f.write(central), central.size());
    ASSERT_EQ(f.write(end), end.size());
}

TEST_F(ScanImages, AZipOfAMillionEmptyEntriesCostsOnlyItsNames) {
    constexpr int kEntries = 1000000;
    const QString zip = dir.file(QStringLiteral("bomb.zip"));
    ASSERT_NO_FATAL_FAILURE(write_empty_zip(zip, kEntries));
    const CliRun r = run_ktb({"scan", catalogue, "--new", zip});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const std::vector<RecordSpec> after = stored_records(catalogue);
    ASSERT_EQ(after.size(), 2u);
    const QString dsc = after[1].dsc;
    EXPECT_EQ(dsc.count(QStringLiteral("\r\n")), kEntries + 100);
    EXPECT_TRUE(dsc.startsWith(QStringLiteral("[d00]\r\n[d01]\r\n"))) << dsc.left(40).toStdString();
    EXPECT_TRUE(dsc.endsWith(QStringLiteral("d99\\f0999999\r\n"))) << dsc.right(40).toStdString();
    // The largest of the programs this test ran, ktb among them: under the goal of 100 MB. A build under the
    // address sanitizer keeps freed memory aside on purpose, so its figure says nothing of the program's.
    if (kAddressSanitizer) GTEST_SKIP() << "memory is not measured under the address sanitizer";
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "kilobytes";
}

} // namespace
} // namespace ktb::test

// ktb scan on disk images and archives: a box of them catalogued in one command, a record filled from an
// image, a file that cannot be read, and a zip of a million names within the memory goal.
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/media.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
    RecordSpec want = rec(12, "Holidays", "jpg", kLines);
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

// The libraries that read images and archives are loaded by the first scan that reads one, as the system's
// loader tells: the scan of a folder runs without either.
TEST_F(ScanImages, OnlyAScanOfAnImageOrArchiveLoadsItsLibraries) {
    const QString zip = dir.file(QStringLiteral("backup.zip"));
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Zip, tree.path(), zip));
    const QProcessEnvironment env = cli_environment({{QStringLiteral("LD_DEBUG"), QStringLiteral("files")}});
    // A zip is offered to the image library first, which finds no file system in it.
    for (const auto& [root, loads] : {std::pair{tree.path(), false}, std::pair{zip, true}}) {
        const CliRun r = run_ktb({"scan", catalogue, "--new", root}, env);
        EXPECT_EQ(r.status, 0) << root.toStdString();
        EXPECT_TRUE(r.err.contains("file=libQt6Core")) << "the loader's report was read";
        EXPECT_EQ(r.err.contains("file=libtsk"), loads) << root.toStdString();
        EXPECT_EQ(r.err.contains("file=libarchive"), loads) << root.toStdString();
    }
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
#if defined(__SANITIZE_ADDRESS__) // gcc
    GTEST_SKIP() << "memory is not measured under the address sanitizer";
#elif defined(__has_feature) // clang
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "memory is not measured under the address sanitizer";
#endif
#endif
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "kilobytes";
}

} // namespace
} // namespace ktb::test

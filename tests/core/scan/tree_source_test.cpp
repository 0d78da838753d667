#include "core/base/native_path.h"
#include "core/scan/medium.h"
#include "core/scan/walk.h"
#include "support/fixtures.h"
#include "support/media.h"

#include <QDir>
#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <memory>

namespace ktb::test {
namespace {

using Lines = std::vector<std::string>;

std::string disk(const QString& path) {
    return native_path(path).toStdString();
}

WalkResult walk(const QString& root) {
    const std::atomic<bool> stop{false};
    return walk_medium(disk(root), stop);
}

QString failure_text(const WalkResult& r) {
    if (!r.failure) return {};
    try {
        throw_walk_failure(*r.failure);
    } catch (const LocalizedError& e) {
        return e.text(Language::English);
    }
}

// Long names, accents, mixed case, an empty folder, a hidden file, folders nested three deep.
void make_fixture_tree(const QString& root) {
    for (const char* folder : {"Données Été/Sub Folder/Third Level", "EmptyDir", "MixedCase"})
        ASSERT_TRUE(QDir().mkpath(root + QString::fromUtf8(folder)));
    for (const char* file :
         {"A very long file name that goes on and on past the old eight and three.txt", ".hidden",
          "Données Été/Résumé.TXT", "Données Été/Sub Folder/Third Level/deep file.md", "MixedCase/ReadMe.Md",
          "UPPER.TXT"}) {
        QFile f(root + QString::fromUtf8(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("some bytes\n");
    }
}

TEST(TreeSources, EveryImageAndArchiveGivesTheLinesOfTheFolderItWasMadeFrom) {
    TempDir tree, out;
    ASSERT_NO_FATAL_FAILURE(make_fixture_tree(tree.path()));
    const WalkResult folder = walk(tree.path());
    ASSERT_FALSE(folder.failure);
    const Lines expected = contents_lines(folder.contents);
    ASSERT_EQ(expected.size(), 11u);
    // Every format here holds these names whole: the FAT ones as long names, the disc as Rock Ridge names.
    for (const MediumKind kind : {MediumKind::Fat12, MediumKind::Fat32, MediumKind::Ext4, MediumKind::Iso,
                                  MediumKind::Zip, MediumKind::SevenZip, MediumKind::TarXz}) {
        // Named alike, so that only their contents tell them apart; 7-Zip's tool insists on its extension.
        const QString file = out.file(kind == MediumKind::SevenZip ? QStringLiteral("medium.7z")
                                                                   : QStringLiteral("medium.dat"));
        ASSERT_NO_FATAL_FAILURE(make_medium(kind, tree.path(), file)) << medium_name(kind);
        const WalkResult r = walk(file);
        EXPECT_FALSE(r.failure) << medium_name(kind) << ": " << failure_text(r).toStdString();
        EXPECT_EQ(contents_lines(r.contents), expected) << medium_name(kind);
        EXPECT_EQ(r.lines, expected.size()) << medium_name(kind);
        EXPECT_EQ(medium_space(file), tool_space(kind, file)) << medium_name(kind);
    }
}

TEST(TreeSources, AWholeDiskListsEachPartitionUnderItsNumber) {
    TempDir first, second, out;
    for (const auto& [root, file] :
         {std::pair{first.path(), "FAT/ONE.TXT"}, {second.path(), "Ext/two.txt"}}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + QString::fromLatin1(file)).path()));
        QFile f(root + QString::fromLatin1(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString disk_image = out.file(QStringLiteral("disk.img"));
    ASSERT_NO_FATAL_FAILURE(make_two_partition_disk(first.path(), second.path(), disk_image));
    const WalkResult r = walk(disk_image);
    EXPECT_FALSE(r.failure) << failure_text(r).toStdString();
    EXPECT_EQ(contents_lines(r.contents),
              (Lines{"[1]", "[2]", "1\\[fat]", "2\\[ext]", "1\\fat\\one.txt", "2\\ext\\two.txt"}));
    // The sums over both file systems.
    const QString fat = disk_image + QStringLiteral("@@%1").arg(kFirstPartition);
    const QString info = run_tool(QStringLiteral("minfo"), {"-i", fat, "::"});
    const qint64 fat_size = reported_number(info, QStringLiteral("small size:")) * 512;
    const VolumeSpace space = medium_space(disk_image);
    EXPECT_EQ(space.total, fat_size + kSecondSize);
    EXPECT_GT(space.free, 0);
    EXPECT_LT(space.free, space.total);
}

// Writes a tar (or, with `zip`, a zip) of empty files named `names` with libarchive.
void write_archive(const QString& file, const std::vector<std::string>& names, bool zip = false,
                   const char* passphrase = nullptr) {
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    if (zip) {
        archive_write_set_format_zip(a.get());
        if (passphrase) {
            archive_write_set_options(a.get(), "zip:encryption=zipcrypt");
            archive_write_set_passphrase(a.get(), passphrase);
        }
    } else {
        archive_write_set_format_pax_restricted(a.get());
    }
    ASSERT_EQ(archive_write_open_filename(a.get(), disk(file).c_str()), ARCHIVE_OK);
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
    for (const std::string& name : names) {
        archive_entry_clear(e.get());
        archive_entry_set_pathname(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), passphrase ? 5 : 0);
        ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK) << name;
        if (passphrase) archive_write_data(a.get(), "data\n", 5);
    }
    ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
}

TEST(TreeSources, NamesThatPointOutsideAreOnlyLines) {
    TempDir out;
    const QString file = out.file(QStringLiteral("hostile.tar"));
    ASSERT_NO_FATAL_FAILURE(
        write_archive(file, {"../../x", "/etc/passwd", "a\\b.txt", "two\nlines", "./plain.txt", "dup.txt",
                             "dup.txt", "only/prefix/file.txt"}));
    const WalkResult r = walk(file);
    EXPECT_FALSE(r.failure) << failure_text(r).toStdString();
    EXPECT_EQ(contents_lines(r.contents),
              (Lines{"[..]", "[etc]", "[only]", "a\\b.txt", "dup.txt", "plain.txt", "two?lines", "..\\[..]",
                     "etc\\passwd", "only\\[prefix]", "..\\..\\x", "only\\prefix\\file.txt"}));
}

TEST(TreeSources, AnEncryptedZipListsTheNamesItsHeadersShow) {
    TempDir out;
    const QString file = out.file(QStringLiteral("secret.zip"));
    ASSERT_NO_FATAL_FAILURE(write_archive(file, {"Private/Letter.TXT", "notes.txt"}, true, "secret"));
    const WalkResult r = walk(file);
    EXPECT_FALSE(r.failure) << failure_text(r).toStdString();
    EXPECT_EQ(contents_lines(r.contents), (Lines{"[private]", "notes.txt", "private\\letter.txt"}));
}

TEST(TreeSources, BadInputGivesAClearErrorAndNoLine) {
    TempDir tree, out;
    ASSERT_NO_FATAL_FAILURE(make_fixture_tree(tree.path()));
    auto medium = [&](MediumKind kind, const char* name) {
        const QString file = out.file(QString::fromLatin1(name));
        make_medium(kind, tree.path(), file);
        return file;
    };
    auto cut = [&](const QString& file, qint64 size) {
        QFile f(file);
        EXPECT_TRUE(f.resize(size));
        return file;
    };
    const QString text = out.file(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Not a medium at all.\n");
    }
    const QString damaged = medium(MediumKind::Ext4, "damaged.img");
    // The folder's first extent now points far past the end of the file system.
    run_tool(QStringLiteral("debugfs"), {"-w", "-R", "sif /MixedCase block[5] 99999999", damaged});
    const QString empty = out.file(QStringLiteral("empty"));
    QFile(empty).open(QIODevice::WriteOnly);

    struct Case {
        const char* what;
        QString file;
        QString error;
        bool lines_before = false; // the lines read before the fault stay
    };
    const Case cases[] = {
        {"a text file", text, text + QStringLiteral(": not a disk image or archive that Kartabel reads")},
        {"an empty file", empty, empty + QStringLiteral(": not a disk image or archive that Kartabel reads")},
        {"a cut-short image", cut(medium(MediumKind::Ext4, "cut.img"), 4 * 1024 * 1024),
         out.file(QStringLiteral("cut.img")) +
             QStringLiteral(": this disk image is cut short: the file ends before its file system does")},
        {"an image with a damaged directory", damaged,
         damaged + QStringLiteral(": this disk image or archive cannot be read (MixedCase: "), true},
        {"a truncated zip", cut(medium(MediumKind::Zip, "cut.zip"), 600),
         out.file(QStringLiteral("cut.zip")) +
             QStringLiteral(": this disk image or archive cannot be read (")},
        {"a truncated 7z", cut(medium(MediumKind::SevenZip, "cut.7z"), 200),
         out.file(QStringLiteral("cut.7z")) +
             QStringLiteral(": this disk image or archive cannot be read (")},
        {"a missing file", out.file(QStringLiteral("gone.img")),
         out.file(QStringLiteral("gone.img")) + QStringLiteral(": this folder cannot be read")},
    };
    for (const Case& c : cases) {
        const WalkResult r = walk(c.file);
        ASSERT_TRUE(r.failure) << c.what;
        EXPECT_TRUE(failure_text(r).startsWith(c.error)) << c.what << ": " << failure_text(r).toStdString();
        if (c.lines_before) {
            EXPECT_GT(r.lines, 0u) << c.what;
            continue;
        }
        EXPECT_EQ(r.lines, 0u) << c.what;
        EXPECT_EQ(medium_space(c.file), VolumeSpace{}) << c.what;
    }
    // Choosing such a file says the same at once.
    try {
        check_medium_file(text);
        ADD_FAILURE() << "a text file was taken";
    } catch (const LocalizedError& e) {
        EXPECT_EQ(e.text(Language::French),
                  text + QStringLiteral(": ni une image disque ni une archive que Kartabel lit"));
    }
}

TEST(TreeSources, StoppingWhileAnArchiveIsReadEndsTheWalkAsStopped) {
    TempDir out;
    const QString file = out.file(QStringLiteral("many.tar"));
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back("f" + std::to_string(i));
    ASSERT_NO_FATAL_FAILURE(write_archive(file, names));
    const std::atomic<bool> stop{true};
    const WalkResult r = walk_medium(disk(file), stop);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.lines, 0u);
}

} // namespace
} // namespace ktb::test

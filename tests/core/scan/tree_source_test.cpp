/*
 * Makes real file system images, archives and partitioned disks with the formats' own tools and
 * with libarchive, then checks what walking them gives. Expected lines come from walking the
 * source folder, from bsdtar's listing or from literals; expected capacity and free space come
 * from the tools' reports. The helpers build a tree, turn it into a medium, run walk_medium on it
 * and turn a failure into its English text. Each test works in temporary folders of its own, and
 * the trees stay apart from the media made from them. The cases run from whole media through
 * unreadable partitions, odd names and damaged files to a walk asked to stop.
 */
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
#include <set>

namespace ktb::test {
namespace {

using Lines = std::vector<std::string>;

std::string disk(const QString& path) {
    return native_path(path).toStdString();
}

// The flag is never set, so this walk runs to its end or to a failure; the test of stopping calls
// walk_medium itself with a flag of its own.
WalkResult walk(const QString& root) {
    const std::atomic<bool> stop{false};
    return walk_medium(disk(root), stop);
}

// The text exists only in the error that throw_walk_failure raises, so it is thrown and caught
// here. Without a failure the result is empty, which lets the checks stream it into their messages
// in either case.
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
    // mkpath makes the missing parents too, so these three paths give five folders. `root` must
    // end with a '/', as the names are appended to it directly.
    for (const char* folder : {"Données Été/Sub Folder/Third Level", "EmptyDir", "MixedCase"})
        ASSERT_TRUE(QDir().mkpath(root + QString::fromUtf8(folder)));
    for (const char* file :
         {"A very long file name that goes on and on past the old eight and three.txt", ".hidden",
          "Données Été/Résumé.TXT", "Données Été/Sub Folder/Third Level/deep file.md", "MixedCase/ReadMe.Md",
          "UPPER.TXT"}) {
        // Opening a file makes no folder, so the folders above have to exist first.
        QFile f(root + QString::fromUtf8(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("some bytes\n");
    }
}

// The lines of the folder `root`, walked as a folder.
Lines folder_lines(const QString& root) {
    // A failed walk is reported without ending the test, since a function that returns a value
    // cannot use ASSERT; the lines read so far are still returned.
    const WalkResult r = walk(root);
    EXPECT_FALSE(r.failure) << failure_text(r).toStdString();
    return contents_lines(r.contents);
}

// A copy of `from` (`size` bytes from `offset`), for the tools that read a file system from its first byte.
QString cut_out(const QString& from, qint64 offset, qint64 size, const QString& to) {
    // Both files close when the function returns, so the copy is written out whole before a tool
    // opens it under the returned path.
    QFile in(from), out(to);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    in.seek(offset);
    out.write(in.read(size));
    return to;
}

// Every medium gives the lines of the folder it would mount as, and the capacity and free space its own tools
// give; ext's lost+found is a folder of the mounted file system.
TEST(TreeSources, EveryImageAndArchiveGivesTheLinesOfTheFolderItWasMadeFrom) {
    // The media go into a folder of their own; written into the tree, they would become part of
    // what the next medium is made from.
    TempDir tree, out;
    ASSERT_NO_FATAL_FAILURE(make_fixture_tree(tree.path()));
    const Lines expected = folder_lines(tree.path());
    // Five folders and six files. A fixed count keeps the comparisons below from passing on a tree
    // that was walked as empty.
    ASSERT_EQ(expected.size(), 11u);
    // The folder exists just long enough to take the second list. It has to be gone before any
    // medium is made, or the other formats would carry it too and differ from `expected`.
    ASSERT_TRUE(QDir(tree.path()).mkdir(QStringLiteral("lost+found")));
    const Lines mounted_ext = folder_lines(tree.path());
    ASSERT_TRUE(QDir(tree.path()).rmdir(QStringLiteral("lost+found")));
    // Every format here holds these names whole: the FAT ones as long names, the disc as Rock Ridge names.
    for (const MediumKind kind : {MediumKind::Fat12, MediumKind::Fat32, MediumKind::Ext4, MediumKind::Iso,
                                  MediumKind::Zip, MediumKind::SevenZip, MediumKind::TarXz}) {
        // Named alike, so that only their contents tell them apart; 7-Zip's tool insists on its extension.
        const QString file = out.file(kind == MediumKind::SevenZip ? QStringLiteral("medium.7z")
                                                                   : QStringLiteral("medium.dat"));
        // All kinds but 7z are written to the same path in turn, so everything about one medium is
        // checked before the next one replaces it.
        ASSERT_NO_FATAL_FAILURE(make_medium(kind, tree.path(), file)) << medium_name(kind);
        const WalkResult r = walk(file);
        const Lines& want = kind == MediumKind::Ext4 ? mounted_ext : expected;
        EXPECT_FALSE(r.failure) << medium_name(kind) << ": " << failure_text(r).toStdString();
        EXPECT_EQ(contents_lines(r.contents), want) << medium_name(kind);
        // The count is kept beside the text of the lines, so it is compared on its own.
        EXPECT_EQ(r.lines, want.size()) << medium_name(kind);
        EXPECT_TRUE(r.notes.empty()) << medium_name(kind);
        EXPECT_EQ(medium_space(file), tool_space(kind, file)) << medium_name(kind);
    }
}

// The file systems' own files are no files of the person's: exFAT's bitmap and case table, NTFS's $MFT and
// the others, whatever the library lists of them.
TEST(TreeSources, TheFileSystemsOwnFilesAreNotListed) {
    TempDir out, tree;
    const QString exfat = out.file(QStringLiteral("exfat.img")), ntfs = out.file(QStringLiteral("ntfs.img"));
    // Each image starts as 16 MiB of zeros, because the tools below format a file at the size it
    // already has. Each file is closed at the end of its turn, before they run.
    for (const QString& f : {exfat, ntfs}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024));
    }
    run_tool(QStringLiteral("mkfs.exfat"), {"-L", "STICK", exfat});
    // The capital -F makes mkntfs accept a plain file instead of a block device; the small -f asks
    // for a quick format.
    run_tool(QStringLiteral("mkntfs"), {"-q", "-F", "-f", "-L", "DISK", ntfs});
    const QString note = tree.file(QStringLiteral("Notes.TXT"));
    // The temporary QFile creates an empty file and closes it at the end of the statement, before
    // ntfscp copies it.
    QFile(note).open(QIODevice::WriteOnly);
    run_tool(QStringLiteral("ntfscp"), {"-f", ntfs, note, "Notes.TXT"});
    // Nothing was copied into this image, so any line would be one of exFAT's own entries. Its
    // volume label, STICK, is also held in the root folder and must not show up.
    EXPECT_EQ(contents_lines(walk(exfat).contents), Lines{});
    EXPECT_EQ(contents_lines(walk(ntfs).contents), Lines{"notes.txt"});
    // exFAT's capacity is its clusters, as its own tool counts them.
    const QString dump = run_tool(QStringLiteral("dump.exfat"), {exfat});
    // The tool counts in clusters and medium_space in bytes, so both counts are multiplied by the
    // cluster size.
    const qint64 cluster = reported_number(dump, QStringLiteral("Cluster size:"));
    EXPECT_EQ(medium_space(exfat),
              (VolumeSpace{reported_number(dump, QStringLiteral("Total Clusters:")) * cluster,
                           reported_number(dump, QStringLiteral("Free Clusters:")) * cluster}));
}

// The two trees share no name, so a line tells which partition it came from. The ASSERTs only
// leave this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
void make_one_file_trees(const TempDir& first, const TempDir& second) {
    for (const auto& [root, file] :
         {std::pair{first.path(), "FAT/ONE.TXT"}, {second.path(), "Ext/two.txt"}}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + QString::fromLatin1(file)).path()));
        QFile f(root + QString::fromLatin1(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
}

TEST(TreeSources, AWholeDiskListsEachPartitionUnderItsNumber) {
    TempDir first, second, out;
    ASSERT_NO_FATAL_FAILURE(make_one_file_trees(first, second));
    const QString disk_image = out.file(QStringLiteral("disk.img"));
    ASSERT_NO_FATAL_FAILURE(make_two_partition_disk(first.path(), second.path(), disk_image));
    const WalkResult r = walk(disk_image);
    EXPECT_FALSE(r.failure) << failure_text(r).toStdString();
    // A partition's number stands as a top folder. Lines go level by level, not partition by
    // partition: FAT/ONE.TXT on the first gives [1], then 1\[fat] among the second level, then
    // 1\fat\one.txt among the third.
    EXPECT_EQ(contents_lines(r.contents), (Lines{"[1]", "[2]", "1\\[fat]", "2\\[ext]", "2\\[lost+found]",
                                                 "1\\fat\\one.txt", "2\\ext\\two.txt"}));
    EXPECT_TRUE(r.notes.empty());
    // The sums over both file systems.
    const VolumeSpace fat =
        fat_space(cut_out(disk_image, kFirstPartition, kFirstSize, out.file(QStringLiteral("1.img"))));
    const VolumeSpace ext = tool_space(MediumKind::Ext4, cut_out(disk_image, kSecondPartition, kSecondSize,
                                                                 out.file(QStringLiteral("2.img"))));
    EXPECT_EQ(medium_space(disk_image), (VolumeSpace{fat.total + ext.total, fat.free + ext.free}));
}

// A partition the library cannot read is named with why, and the others are read; a disk whose file system
// claims more than its partition is damaged, and nothing of it is read.
TEST(TreeSources, APartitionThatCannotBeReadIsNamedAndADiskThatOverflowsOneIsDamaged) {
    TempDir first, second, out;
    ASSERT_NO_FATAL_FAILURE(make_one_file_trees(first, second));
    const QString disk_image = out.file(QStringLiteral("disk.img"));
    // `second` chooses what fills the second partition, `key` is the message expected in the note,
    // and `english` is the note's text after the path of the disk image.
    struct Case {
        const char* what;
        SecondPartition second;
        Msg key;
        const char* english;
    };
    const Case cases[] = {
        {"a btrfs partition", SecondPartition::Btrfs, Msg::partition_unknown,
         "/2: this partition of the disk image holds no file system that Kartabel reads, and was not read "
         "(btrfs)"},
        {"a partition never formatted", SecondPartition::Blank, Msg::partition_blank,
         "/2: this partition of the disk image was never formatted (it holds only zeros), and was not read"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(make_two_partition_disk(first.path(), second.path(), disk_image, c.second));
        const WalkResult r = walk(disk_image);
        // An unreadable partition is a note and not a failure, so the walk still counts as done.
        EXPECT_FALSE(r.failure) << c.what << ": " << failure_text(r).toStdString();
        // The partition left out gets no line at all, not even its [2].
        EXPECT_EQ(contents_lines(r.contents), (Lines{"[1]", "1\\[fat]", "1\\fat\\one.txt"})) << c.what;
        ASSERT_EQ(r.notes.size(), 1u) << c.what;
        EXPECT_EQ(r.notes[0].key, c.key) << c.what;
        EXPECT_EQ(walk_failure_text(r.notes[0], Language::English), disk_image + QString::fromUtf8(c.english))
            << c.what;
        // Only the partition that was read counts towards the space, so the sum is that of the FAT
        // file system alone.
        EXPECT_EQ(medium_space(disk_image), fat_space(cut_out(disk_image, kFirstPartition, kFirstSize,
                                                              out.file(QStringLiteral("1.img")))))
            << c.what;
    }

    // The first file system claims twice the size of its partition. The second one is sound ext4,
    // yet the walk must fail as a whole and keep none of its lines either.
    ASSERT_NO_FATAL_FAILURE(make_two_partition_disk(first.path(), second.path(), disk_image,
                                                    SecondPartition::Ext4, 2 * kFirstSize));
    const WalkResult r = walk(disk_image);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(failure_text(r),
              disk_image + QStringLiteral("/1: this disk image is damaged: the file system of this "
                                          "partition claims more room than the partition has"));
    EXPECT_EQ(r.lines, 0u);
    EXPECT_EQ(medium_space(disk_image), VolumeSpace{});
}

// Writes a tar (or, with `zip`, a zip) of empty files named `names` with libarchive.
void write_archive(const QString& file, const std::vector<std::string>& names, bool zip = false,
                   const char* passphrase = nullptr) {
    // The deleter frees the writer on every way out, including the early return of a failed
    // ASSERT.
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    if (zip) {
        archive_write_set_format_zip(a.get());
        if (passphrase) {
            // libarchive takes options only once the format is set and before the archive is
            // opened, so these calls keep their place between the two.
            archive_write_set_options(a.get(), "zip:encryption=zipcrypt");
            archive_write_set_passphrase(a.get(), passphrase);
        }
    } else {
        archive_write_set_format_pax_restricted(a.get());
    }
    ASSERT_EQ(archive_write_open_filename(a.get(), disk(file).c_str()), ARCHIVE_OK);
    // One entry serves for all names; clearing it at each turn keeps the fields of the previous
    // name out of the next header.
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
    for (const std::string& name : names) {
        archive_entry_clear(e.get());
        archive_entry_set_pathname(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        // The header's size must match the data written after it: 5 is the length of "data\n", and
        // without a passphrase the files are empty.
        archive_entry_set_size(e.get(), passphrase ? 5 : 0);
        ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK) << name;
        if (passphrase) archive_write_data(a.get(), "data\n", 5);
    }
    // Closing writes the end of the archive and can fail. It is done here because the result of
    // the deleter's own call would be lost.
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
    // Eight names give twelve lines. "../../x" becomes plain folders: [..], then ..\[..], then
    // ..\..\x. The leading '/' of /etc/passwd and the "./" are dropped, the line break turns into
    // '?', and dup.txt is listed once. Folders that have no entry of their own, such as only and
    // prefix, still get a line. The backslash in a\b.txt belongs to the name, so it sorts with the
    // files of the root.
    EXPECT_EQ(contents_lines(r.contents),
              (Lines{"[..]", "[etc]", "[only]", "a\\b.txt", "dup.txt", "plain.txt", "two?lines", "..\\[..]",
                     "etc\\passwd", "only\\[prefix]", "..\\..\\x", "only\\prefix\\file.txt"}));
}

TEST(TreeSources, AnEncryptedZipListsTheNamesItsHeadersShow) {
    TempDir out;
    const QString file = out.file(QStringLiteral("secret.zip"));
    // The walk is given no passphrase. This encryption covers the data of the files and leaves
    // their names readable.
    ASSERT_NO_FATAL_FAILURE(write_archive(file, {"Private/Letter.TXT", "notes.txt"}, true, "secret"));
    const WalkResult r = walk(file);
    EXPECT_FALSE(r.failure) << failure_text(r).toStdString();
    EXPECT_EQ(contents_lines(r.contents), (Lines{"[private]", "notes.txt", "private\\letter.txt"}));
}

// The names bsdtar lists, as a set of paths in line form: a leading "./" and a folder's '/' taken off.
std::set<std::string> bsdtar_names(const QString& file) {
    // A set, because bsdtar lists in the order of the archive while the walk sorts its lines; only
    // the names are compared.
    std::set<std::string> out;
    for (QString name :
         run_tool(QStringLiteral("bsdtar"), {"-t", "-f", file}).split(u'\n', Qt::SkipEmptyParts)) {
        if (name.startsWith(QStringLiteral("./"))) name.remove(0, 2);
        if (name.endsWith(u'/')) name.chop(1);
        // The root itself is no line: "./" loses its first two characters and is left empty.
        if (name.isEmpty() || name == u'.') continue;
        std::string line = name.replace(u'/', u'\\').toStdString();
        // The loop goes byte by byte over UTF-8, where every byte of an accented letter lies
        // outside A to Z. So "MixedCase/ReadMe.Md" ends as mixedcase\readme.md, while the É of Été
        // stays a capital.
        for (char& c : line)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a'); // a line folds ASCII letters alone
        out.insert(line);
    }
    return out;
}

// The paths of the walk's lines, the brackets of folders taken off.
std::set<std::string> walked_names(const WalkResult& r) {
    std::set<std::string> out;
    for (std::string line : contents_lines(r.contents)) {
        // `cut` is where the last part of the path starts, the only part that can carry a folder's
        // brackets. For 1\[fat] it is 2: the first two characters are kept, and three of the
        // remaining five, fat, follow them.
        const std::size_t cut = line.rfind('\\') == std::string::npos ? 0 : line.rfind('\\') + 1;
        if (line.size() > cut && line[cut] == '[' && line.back() == ']')
            line = line.substr(0, cut) + line.substr(cut + 1, line.size() - cut - 2);
        out.insert(line);
    }
    return out;
}

// A Debian package is an ar archive of three members; a zip written as a stream (a jar, and bsdtar's own
// through a pipe) gives each entry's sizes only after its data. Each lists the names bsdtar lists.
TEST(TreeSources, APackageAndAZipWrittenAsAStreamListWhatBsdtarLists) {
    TempDir tree, out;
    ASSERT_NO_FATAL_FAILURE(make_fixture_tree(tree.path()));
    const QString package = out.file(QStringLiteral("tool_1.0_all.deb")),
                  jar = out.file(QStringLiteral("app.jar"));
    // dpkg-deb takes the package's description from DEBIAN/control inside the tree. The folder
    // stays there afterwards, so the jar holds it as well.
    ASSERT_TRUE(QDir().mkpath(tree.file(QStringLiteral("DEBIAN"))));
    {
        // The block closes the file, and so writes it out, before dpkg-deb reads it.
        QFile control(tree.file(QStringLiteral("DEBIAN/control")));
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        control.write("Package: tool\nVersion: 1.0\nArchitecture: all\nMaintainer: A <a@example.org>\n"
                      "Description: a test\n");
    }
    run_tool(QStringLiteral("dpkg-deb"), {"--root-owner-group", "-Zxz", "--build", tree.path(), package});
    // Through a pipe bsdtar cannot go back to fill in a header already written, which forces the
    // sizes behind the data. Writing straight to the file would not be sure to give this form.
    run_tool(
        QStringLiteral("sh"),
        {"-c", QStringLiteral("bsdtar -c -f - --format zip -C '%1' . | cat > '%2'").arg(tree.path(), jar)});
    for (const QString& file : {package, jar}) {
        const WalkResult r = walk(file);
        EXPECT_FALSE(r.failure) << file.toStdString() << ": " << failure_text(r).toStdString();
        EXPECT_EQ(walked_names(r), bsdtar_names(file)) << file.toStdString();
        // Two empty sets would be equal as well, so the walk must also have found lines.
        EXPECT_GT(r.lines, 2u) << file.toStdString();
    }
}

TEST(TreeSources, BadInputGivesAClearErrorAndNoLine) {
    TempDir tree, out;
    ASSERT_NO_FATAL_FAILURE(make_fixture_tree(tree.path()));
    auto medium = [&](MediumKind kind, const char* name) {
        const QString file = out.file(QString::fromLatin1(name));
        make_medium(kind, tree.path(), file);
        return file;
    };
    // Returns the path it was given, so that making a medium and cutting it short fit in one line
    // of the table.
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
    // Ext4 keeps a folder's extents in the inode's block words: the first three are the header,
    // and the sixth, block[5], is the low part of the block where the first extent starts.
    const QString damaged = medium(MediumKind::Ext4, "damaged.img");
    // The folder's first extent now points far past the end of the file system.
    run_tool(QStringLiteral("debugfs"), {"-w", "-R", "sif /MixedCase block[5] 99999999", damaged});
    const QString empty = out.file(QStringLiteral("empty"));
    QFile(empty).open(QIODevice::WriteOnly);
    // Zeros the archive library would take for an empty tar; a file system the image library does not read.
    const QString zeros = out.file(QStringLiteral("zeros.img")),
                  btrfs = out.file(QStringLiteral("btrfs.img"));
    // Both start as 128 MiB of zeros. Only btrfs.img is then formatted; zeros.img stays as it is.
    for (const QString& f : {zeros, btrfs}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(128 * 1024 * 1024));
    }
    run_tool(QStringLiteral("mkfs.btrfs"), {"-q", "-f", btrfs});

    // `error` is just the start of the expected text, since a reason in brackets may follow in the
    // library's own words.
    struct Case {
        const char* what;
        QString file;
        QString error;
        bool lines_before = false; // the lines read before the fault stay
    };
    // The media are made and cut while this table is filled in. Zip and 7z keep their index at the
    // end of the file, so cutting off the tail takes the index away. A path where nothing exists
    // gets the error of a folder.
    const Case cases[] = {
        {"a text file", text, text + QStringLiteral(": not a disk image or archive that Kartabel reads")},
        {"an empty file", empty, empty + QStringLiteral(": not a disk image or archive that Kartabel reads")},
        {"a file of zeros", zeros,
         zeros + QStringLiteral(": not a disk image or archive that Kartabel reads")},
        {"a btrfs image", btrfs, btrfs + QStringLiteral(": not a disk image or archive that Kartabel reads")},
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
        // The damaged folder is met in the middle of the walk, so this case has both a failure and
        // lines. Its space is not compared.
        if (c.lines_before) {
            EXPECT_GT(r.lines, 0u) << c.what;
            continue;
        }
        EXPECT_EQ(r.lines, 0u) << c.what;
        EXPECT_EQ(medium_space(c.file), VolumeSpace{}) << c.what;
    }
    // Choosing such a file says the same at once.
    try {
        // The check reports by throwing, so the line after it is reached only if the file was
        // accepted. The text is compared in French here, as the loop above covers the English.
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
    // Set before the walk starts, so the outcome does not depend on how fast the 2000 entries are
    // read.
    const std::atomic<bool> stop{true};
    const WalkResult r = walk_medium(disk(file), stop);
    // Stopping is an outcome of its own: no failure is given, and no line is kept.
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.lines, 0u);
}

} // namespace
} // namespace ktb::test

// What each tree source gives of each entry beside its line, held against readers of their own: find for a
// folder, The Sleuth Kit's fls and debugfs for an image, bsdtar for an archive, xxh128sum for the hashes,
// blkid for a volume's name. The tree holds what a medium may: a link, a pipe, a name that is not UTF-8, a
// date before 1970 to the nanosecond, a file with holes; a file past 4 GiB has a test of its own.
#include "core/base/native_path.h"
#include "core/scan/medium.h"
#include "core/scan/missing_figures.h"
#include "core/scan/walk.h"
#include "support/fixtures.h"
#include "support/media.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb::test {
namespace {

// An entry's figures as text, to compare whole and print readably.
struct Seen {
    std::string kind;
    std::optional<std::int64_t> size;
    std::optional<Timestamp> modified;
    std::string target;
    std::string hash;
    bool operator==(const Seen&) const = default;
};
using Tree = std::map<std::string, Seen>; // by path below the root, as stored

void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.kind << " size " << (s.size ? std::to_string(*s.size) : "-") << " modified "
        << (s.modified ? iso_8601(*s.modified) : "-") << " target '" << s.target << "' hash " << s.hash;
}

std::string disk(const QString& path) {
    return native_path(path).toStdString();
}

Tree seen(const WalkResult& r) {
    EXPECT_FALSE(r.failure) << (r.failure ? r.failure->path + ": " + r.failure->reason : "");
    EXPECT_EQ(r.entries.size(), r.lines);
    Tree out;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const Entry e = r.entries[i];
        out[entry_path(r.entries, i)] = Seen{kind_name(e.kind), e.size, e.modified, std::string(e.target),
                                             e.hash ? hash_hex(*e.hash) : ""};
    }
    return out;
}

WalkResult walk(const QString& root, bool hash = true) {
    const std::atomic<bool> stop{false};
    WalkOptions options;
    options.hash = hash;
    return walk_medium(disk(root), stop, {}, options);
}

const std::string kOddName = "bad\xff name";
constexpr qint64 kBig = (qint64{4} << 30) + 1; // past what 32 bits hold

// The tree, made with the system's own tools where it takes them.
void make_tree(const QString& root) {
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("sub/deeper")));
    const auto write = [&](const std::string& name, const QByteArray& bytes) {
        QFile f(QFile::decodeName(QByteArray::fromStdString(disk(root) + name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("a.txt", "hello\n");
    write("sub/notes.md", QByteArray(70000, 'n'));
    write(kOddName, "x");
    write("old.txt", "from long ago");
    ASSERT_EQ(::symlink("sub/notes.md", (disk(root) + "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((disk(root) + "pipe").c_str(), 0644), 0);
    run_tool(QStringLiteral("touch"), {"-d", "1960-05-01 12:00:00.25 UTC", root + QStringLiteral("old.txt")});
    // Some bytes, then a hole to its end: an archive keeps it as a sparse entry.
    write("sub/holes.bin", "the start");
    run_tool(QStringLiteral("truncate"), {"-s", "8M", root + QStringLiteral("sub/holes.bin")});
}

// What find sees of the tree: each path's kind, size (a file's or a link's), modification time as the
// system keeps it (its whole seconds, then the nanoseconds after them) and link text; xxh128sum, each
// file's hash.
Tree found_by_find(const QString& root, bool hashes = true) {
    Tree out;
    const QByteArray listing = run_tool_bytes(
        QStringLiteral("find"), {root, "-mindepth", "1", "-printf", "%P\\t%y\\t%s\\t%T@\\t%l\\n"});
    for (const QByteArray& line : listing.split('\n')) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> f = line.split('\t');
        EXPECT_EQ(f.size(), 5) << line.toStdString();
        if (f.size() != 5) continue;
        Seen s;
        const char type = f[1].at(0);
        s.kind = type == 'f' ? "file" : type == 'd' ? "folder" : type == 'l' ? "link" : "other";
        if (type == 'f' || type == 'l') s.size = f[2].toLongLong();
        const QList<QByteArray> time = f[3].split('.');
        s.modified = Timestamp{time[0].toLongLong(), static_cast<std::uint32_t>(time[1].left(9).toLong())};
        s.target = f[4].toStdString();
        out[f[0].toStdString()] = s;
    }
    if (!hashes) return out;
    // Each file named by the bytes find gives, whatever they are: "hash  ./path".
    const QByteArray sums =
        run_tool_bytes(QStringLiteral("sh"), {"-c", "find . -type f -exec xxh128sum {} +"}, root);
    for (const QByteArray& line : sums.split('\n'))
        if (line.size() > 36) out[line.mid(36).toStdString()].hash = line.left(32).toStdString();
    return out;
}

TEST(Figures, AFolderGivesWhatFindSeesOfEachEntry) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(make_tree(dir.path()));
    const WalkResult r = walk(dir.path());
    const Tree expected = found_by_find(dir.path());
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(seen(r), expected);
    // The medium: the folder as the system names it, its totals, and that its files were hashed.
    EXPECT_EQ(r.medium.kind, ktb::MediumKind::Folder);
    EXPECT_EQ(r.medium.source, QDir(dir.path()).canonicalPath().toStdString());
    EXPECT_EQ(r.medium.files, 7);
    EXPECT_EQ(r.medium.folders, 2);
    EXPECT_EQ(r.medium.bytes, 6 + 70000 + 1 + 13 + 8 * 1024 * 1024); // the files' own, a link's not
    EXPECT_TRUE(r.medium.hashed);
    ASSERT_TRUE(r.medium.scanned);
    EXPECT_FALSE(missing_figures(r.entries, true).any());
}

// The path of an entry fls lists, and what follows it for a link.
struct Listed {
    std::string path;
    std::string target;
};
Listed listed_path(std::string_view fls_path) {
    std::string_view path = fls_path.substr(1); // below "/"
    const std::size_t arrow = path.find(" -> ");
    if (arrow == std::string_view::npos) return {std::string(path), {}};
    return {std::string(path.substr(0, arrow)), std::string(path.substr(arrow + 4))};
}

// What an ext image holds: each entry's kind and size as fls lists them, and its modification time as
// debugfs reads its inode, the way the kernel does (the 32 bits signed, the epoch and the nanoseconds in the
// extra field).
Tree found_in_ext(const QString& image, const Tree& hashes) {
    Tree out;
    const QByteArray listing = run_tool_bytes(QStringLiteral("fls"), {"-r", "-p", "-m", "/", image});
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> f = line.split('|');
        if (f.size() < 11 || f[3].startsWith('V')) continue; // the library's own $OrphanFiles
        const Listed name = listed_path(f[1].toStdString());
        Seen s;
        const char type = f[3].at(0);
        s.kind = type == 'r' ? "file" : type == 'd' ? "folder" : type == 'l' ? "link" : "other";
        if (type == 'r' || type == 'l') s.size = f[6].toLongLong();
        s.target = name.target;
        const QString stat =
            run_tool(QStringLiteral("debugfs"), {"-R", "stat <" + QString(f[2]) + ">", image});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\bmtime: 0x([0-9a-f]+)(?::([0-9a-f]+))?")).match(stat);
        EXPECT_TRUE(m.hasMatch()) << stat.toStdString();
        const auto low = static_cast<std::int32_t>(m.captured(1).toUInt(nullptr, 16));
        const std::uint32_t extra = m.captured(2).toUInt(nullptr, 16);
        s.modified = Timestamp{std::int64_t{low} + (std::int64_t{extra & 3} << 32), extra >> 2};
        const auto hashed = hashes.find(name.path);
        if (hashed != hashes.end()) s.hash = hashed->second.hash;
        out[name.path] = s;
    }
    return out;
}

TEST(Figures, AnExtImageGivesWhatItsInodesHold) {
    TempDir dir, out;
    ASSERT_NO_FATAL_FAILURE(make_tree(dir.path()));
    const Tree in_folder = found_by_find(dir.path());
    const QString image = out.file(QStringLiteral("stick.img"));
    run_tool(QStringLiteral("mke2fs"),
             {"-q", "-F", "-t", "ext4", "-L", "HOLIDAYS", "-d", dir.path(), image, "64M"});
    const WalkResult r = walk(image);
    const Tree expected = found_in_ext(image, in_folder);
    ASSERT_EQ(expected.size(), 10u); // and lost+found
    EXPECT_EQ(seen(r), expected);
    // The date before 1970 is that of the folder, to the second the image keeps.
    ASSERT_TRUE(r.entries.size() > 0);
    EXPECT_EQ(expected.at("old.txt").modified->seconds, in_folder.at("old.txt").modified->seconds);
    EXPECT_EQ(r.medium.kind, ktb::MediumKind::Image);
    EXPECT_EQ(r.medium.source, image.toStdString());
    EXPECT_TRUE(r.medium.hashed);
}

// What bsdtar reads of an archive's headers, as an mtree listing: each path's kind, size, time to the
// nanosecond and link text.
Tree found_by_bsdtar(const QString& archive, const Tree& hashes) {
    Tree out;
    const QByteArray listing =
        run_tool_bytes(QStringLiteral("bsdtar"), {"-c", "-f", "-", "--format=mtree",
                                                  "--options=!all,type,size,time,link", "@" + archive});
    for (const QByteArray& line : listing.split('\n')) {
        if (!line.startsWith("./")) continue;
        const QList<QByteArray> f = line.split(' ');
        std::string path;
        // Names are escaped in octal, "\377".
        const QByteArray name = f[0].mid(2);
        for (qsizetype i = 0; i < name.size(); ++i)
            if (name[i] == '\\' && i + 3 < name.size()) {
                path += static_cast<char>(name.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else {
                path += name[i];
            }
        Seen s;
        for (const QByteArray& field : f.mid(1)) {
            const qsizetype eq = field.indexOf('=');
            const QByteArray key = field.left(eq), value = field.mid(eq + 1);
            if (key == "type")
                s.kind = value == "file"   ? "file"
                         : value == "dir"  ? "folder"
                         : value == "link" ? "link"
                                           : "other";
            else if (key == "size")
                s.size = value.toLongLong();
            else if (key == "link")
                s.target = value.toStdString();
            else if (key == "time")
                s.modified = Timestamp{value.split('.')[0].toLongLong(),
                                       static_cast<std::uint32_t>(value.split('.')[1].toLong())};
        }
        // A link's own size is its text's, which bsdtar does not list.
        if (s.kind == "link") s.size = static_cast<std::int64_t>(s.target.size());
        const auto hashed = hashes.find(path);
        if (hashed != hashes.end()) s.hash = hashed->second.hash;
        out[path] = s;
    }
    return out;
}

TEST(Figures, AnArchiveGivesWhatItsHeadersSay) {
    TempDir dir, out;
    ASSERT_NO_FATAL_FAILURE(make_tree(dir.path()));
    const Tree in_folder = found_by_find(dir.path());
    // The large file goes in as a sparse entry, its data only the bytes its holes are not.
    const QString archive = out.file(QStringLiteral("medium.tar"));
    run_tool(QStringLiteral("bsdtar"), {"-c", "-f", archive, "--format", "pax", "-C", dir.path(), "."});
    const WalkResult r = walk(archive);
    const Tree expected = found_by_bsdtar(archive, in_folder);
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(seen(r), expected);
    EXPECT_EQ(r.medium.kind, ktb::MediumKind::Archive);
    EXPECT_EQ(r.medium.filesystem, "tar");
    EXPECT_EQ(r.medium.label, "");
    EXPECT_EQ(r.medium.uuid, "");
}

// A size past 4 GiB is kept whole, as each source's own reader gives it.
TEST(Figures, ASizePast4GiBIsKeptWhole) {
    TempDir dir, out;
    run_tool(QStringLiteral("truncate"), {"-s", QString::number(kBig), dir.file(QStringLiteral("big.bin"))});
    const QString image = out.file(QStringLiteral("big.img")), tar = out.file(QStringLiteral("big.tar"));
    run_tool(QStringLiteral("mke2fs"), {"-q", "-F", "-t", "ext4", "-d", dir.path(), image, "8M"});
    run_tool(QStringLiteral("bsdtar"), {"-c", "-f", tar, "--format", "pax", "-C", dir.path(), "."});
    const std::pair<QString, std::optional<std::int64_t>> media[] = {
        {dir.path(), found_by_find(dir.path(), false).at("big.bin").size},
        {image, found_in_ext(image, {}).at("big.bin").size},
        {tar, found_by_bsdtar(tar, {}).at("big.bin").size},
    };
    for (const auto& [medium, size] : media) {
        EXPECT_EQ(size, kBig) << medium.toStdString();
        EXPECT_EQ(seen(walk(medium, false)).at("big.bin").size, size) << medium.toStdString();
    }
}

// A 7z entry may have no date: its line stays, its date is unknown.
TEST(Figures, AnArchiveEntryWithNoDateHasAnUnknownDate) {
    TempDir dir;
    const QString file = dir.file(QStringLiteral("undated.7z"));
    {
        std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
        ASSERT_EQ(archive_write_set_format_7zip(a.get()), ARCHIVE_OK);
        ASSERT_EQ(archive_write_open_filename(a.get(), file.toUtf8().constData()), ARCHIVE_OK);
        for (const bool dated : {true, false}) {
            std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                                       archive_entry_free);
            archive_entry_set_pathname(e.get(), dated ? "dated.txt" : "undated.txt");
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_size(e.get(), 3);
            if (dated) archive_entry_set_mtime(e.get(), 1000000000, 0);
            ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK);
            ASSERT_EQ(archive_write_data(a.get(), "abc", 3), 3);
        }
        ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
    }
    const Tree t = seen(walk(file, false));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.at("dated.txt").modified, (Timestamp{1000000000, 0}));
    EXPECT_EQ(t.at("undated.txt").modified, std::nullopt);
    EXPECT_EQ(t.at("undated.txt").size, 3);
}

// Each medium in a file is named as the system names it once it sees the device: blkid's type, label and
// UUID (or serial number).
TEST(Figures, EachImageNamesItsVolumeAsTheSystemDoes) {
    TempDir tree, out;
    QFile(tree.file(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    const auto blank = [](const QString& file, qint64 size) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
    };
    const Case cases[] = {
        {"FAT12", [&](const QString& f) { make_medium(MediumKind::Fat12, tree.path(), f); }},
        {"FAT32", [&](const QString& f) { make_medium(MediumKind::Fat32, tree.path(), f); }},
        {"ext4", [&](const QString& f) { make_medium(MediumKind::Ext4, tree.path(), f); }},
        {"ext4 with a label",
         [&](const QString& f) {
             run_tool(QStringLiteral("mke2fs"), {"-q", "-F", "-t", "ext4", "-L", "My Stick", f, "8M"});
         }},
        {"ISO 9660", [&](const QString& f) { make_medium(MediumKind::Iso, tree.path(), f); }},
        {"exFAT",
         [&](const QString& f) {
             blank(f, 16 * 1024 * 1024);
             run_tool(QStringLiteral("mkfs.exfat"), {"-L", "STICK", f});
         }},
        {"NTFS",
         [&](const QString& f) {
             blank(f, 16 * 1024 * 1024);
             run_tool(QStringLiteral("mkntfs"), {"-q", "-F", "-f", "-L", "Big Disk", f});
         }},
    };
    for (const Case& c : cases) {
        const QString image = out.file(QStringLiteral("medium.img"));
        QFile::remove(image);
        ASSERT_NO_FATAL_FAILURE(c.make(image)) << c.what;
        std::map<QString, QString> blkid;
        for (const QString& line :
             run_tool(QStringLiteral("blkid"), {"-p", "-o", "export", image}).split(u'\n'))
            if (const qsizetype eq = line.indexOf(u'='); eq > 0) // its blanks written "\\ "
                blkid[line.left(eq)] = line.mid(eq + 1).replace(QRegularExpression(QStringLiteral("\\\\(.)")),
                                                                QStringLiteral("\\1"));
        const WalkResult r = walk(image, false);
        EXPECT_FALSE(r.failure) << c.what;
        EXPECT_EQ(QString::fromStdString(r.medium.filesystem), blkid[QStringLiteral("TYPE")]) << c.what;
        EXPECT_EQ(QString::fromStdString(r.medium.label), blkid[QStringLiteral("LABEL")]) << c.what;
        EXPECT_EQ(QString::fromStdString(r.medium.uuid), blkid[QStringLiteral("UUID")]) << c.what;
    }
}

// A file that goes between the listing of its folder and the look at it keeps its line, with no figure; a
// file that cannot be read to its end keeps its figures but its hash. The files are hashed as their folder
// is read, so the first byte read of one is the moment to take the others away.
TEST(Figures, AFileThatVanishesDuringTheWalkKeepsItsLineAndNoFigure) {
    TempDir dir;
    const QStringList names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
    for (const QString& n : names) {
        QFile f(dir.file(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("some bytes");
    }
    const std::atomic<bool> stop{false};
    WalkOptions options;
    options.hash = true;
    bool gone = false;
    options.hashed = [&](std::uint64_t) {
        if (std::exchange(gone, true)) return;
        for (const QString& n : names)
            QFile::remove(dir.file(n));
    };
    const WalkResult r = walk_contents(disk(dir.path()), stop, {}, options);
    ASSERT_EQ(r.lines, 5u);
    EXPECT_EQ(contents_lines(r.contents),
              (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    int whole = 0;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const Entry e = r.entries[i];
        EXPECT_EQ(e.kind, EntryKind::File);
        if (e.size) {
            ++whole; // the one being read when the others went
            EXPECT_EQ(*e.size, 10);
            EXPECT_TRUE(e.hash);
        } else {
            EXPECT_FALSE(e.modified);
            EXPECT_FALSE(e.hash);
        }
    }
    EXPECT_EQ(whole, 1);
    const MissingFigures missing = missing_figures(r.entries, true, 3);
    EXPECT_EQ(missing.sizes, 4);
    EXPECT_EQ(missing.hashes, 4);
    ASSERT_EQ(missing.first.size(), 3u);
    const QString text = missing_figures_text(missing, Language::English);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Some figures could not be read: 4 entries without a size, 4 files "
                                       "without a hash; the first: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(missing.first[0]))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(", ..."))) << text.toStdString();
    EXPECT_TRUE(
        missing_figures_text(missing, Language::French).startsWith(QStringLiteral("Certaines valeurs")));
}

// Hashing stops with the walk: no block is read once the stop is asked, and the file read keeps no hash.
TEST(Figures, StoppingWhileFilesAreHashedEndsTheWalkAtOnce) {
    TempDir dir;
    run_tool(QStringLiteral("truncate"), {"-s", "2G", dir.file(QStringLiteral("big.bin"))});
    std::atomic<bool> stop{false};
    std::uint64_t after = 0;
    WalkOptions options;
    options.hash = true;
    options.hashed = [&](std::uint64_t bytes) {
        if (stop) after += bytes;
        stop = true;
    };
    const WalkResult r = walk_contents(disk(dir.path()), stop, {}, options);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.lines, 0u);
    EXPECT_EQ(after, 0u);
}

} // namespace
} // namespace ktb::test

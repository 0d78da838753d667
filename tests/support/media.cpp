#include "support/media.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace ktb::test {

namespace {

// The sbin folders are a second try because an ordinary user's PATH often leaves them out, though
// file system makers are commonly installed there. The result is empty when both searches fail.
QString find_tool(const QString& program) {
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found =
            QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// The entries right under `tree`, hidden ones included, for the tools that take them one by one.
QStringList top_entries(const QString& tree) {
    QStringList out;
    // Without NoDotAndDotDot the recursive copy would also take in the folder itself and its
    // parent.
    for (const QString& name :
         QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out << QDir(tree).filePath(name);
    return out;
}

void make_file(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    // Resizing sets the length without writing data. A failed ASSERT leaves only this function, so
    // the caller still goes on to its next step.
    ASSERT_TRUE(f.resize(size));
}

} // namespace

const char* medium_name(MediumKind kind) {
    switch (kind) {
    case MediumKind::Fat12:
        return "FAT12 diskette";
    case MediumKind::Fat32:
        return "FAT32";
    case MediumKind::Ext4:
        return "ext4";
    case MediumKind::Iso:
        return "ISO 9660 with Joliet and Rock Ridge";
    case MediumKind::Zip:
        return "zip";
    case MediumKind::SevenZip:
        return "7z";
    case MediumKind::TarXz:
        return "tar.xz";
    }
    // Reached only by a value outside the enumerators; with no default above, compilers can warn
    // when a new kind lacks its name.
    return "";
}

QString run_tool(const QString& program, const QStringList& args, const QString& folder,
                 const QByteArray& input) {
    return QString::fromUtf8(run_tool_bytes(program, args, folder, input));
}

QByteArray run_tool_bytes(const QString& program, const QStringList& args, const QString& folder,
                          const QByteArray& input) {
    const QString path = find_tool(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is missing: scripts/install-deps installs it";
        return {};
    }
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(path, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    const bool ended = p.waitForFinished(300000);
    const QByteArray out = p.readAllStandardOutput();
    if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << ' ' << args.join(u' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
    return out;
}

void make_medium(MediumKind kind, const QString& tree, const QString& out) {
    QFile::remove(out);
    switch (kind) {
    case MediumKind::Fat12:
        run_tool(QStringLiteral("mformat"), {"-C", "-f", "1440", "-v", "FLOPPY", "-i", out, "::"});
        run_tool(QStringLiteral("mcopy"),
                 QStringList{"-s", "-i", out} + top_entries(tree) + QStringList{"::"});
        break;
    case MediumKind::Fat32:
        make_file(out, 40 * 1024 * 1024);
        run_tool(QStringLiteral("mkfs.fat"), {"-F", "32", "-s", "1", "-n", "BIG", out});
        run_tool(QStringLiteral("mcopy"),
                 QStringList{"-s", "-i", out} + top_entries(tree) + QStringList{"::"});
        break;
    case MediumKind::Ext4:
        // Several block groups, as a real stick has: the free count is the superblock's, not what a walk of
        // the blocks finds unused in them.
        run_tool(QStringLiteral("mke2fs"), {"-q", "-F", "-t", "ext4", "-d", tree, out, "64M"});
        break;
    case MediumKind::Iso:
        run_tool(QStringLiteral("xorriso"),
                 {"-as", "mkisofs", "-quiet", "-J", "-joliet-long", "-R", "-V", "CDROM", "-o", out, tree});
        break;
    case MediumKind::Zip:
        run_tool(QStringLiteral("bsdtar"), {"-c", "-f", out, "--format", "zip", "-C", tree, "."});
        break;
    case MediumKind::SevenZip:
        run_tool(QStringLiteral("7zz"), {"a", "-bd", "-bso0", out, "."}, tree);
        break;
    case MediumKind::TarXz:
        run_tool(QStringLiteral("bsdtar"), {"-c", "-J", "-f", out, "-C", tree, "."});
        break;
    }
}

// A number from a tool's report: the digits after `label`, blanks between thousands taken out.
qint64 reported_number(const QString& report, const QString& label) {
    // The label is escaped to match literally, and its first occurrence counts. After "size:", the
    // text " 1 457 664 bytes" captures "1 457 664 ", which becomes 1457664.
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*([0-9][0-9 ]*)"));
    const QRegularExpressionMatch m = re.match(report);
    EXPECT_TRUE(m.hasMatch()) << label.toStdString() << " not in " << report.toStdString();
    // Without a match the capture is empty and the result is 0, besides the failure recorded
    // above.
    return m.captured(1).remove(u' ').toLongLong();
}

// A FAT file system holds its clusters: what fsck.fat counts, and the bytes mtools finds free in them.
VolumeSpace fat_space(const QString& image) {
    const QString check = run_tool(QStringLiteral("fsck.fat"), {"-n", "-v", image});
    const QRegularExpressionMatch clusters =
        QRegularExpression(QStringLiteral("[0-9]+ data clusters \\(([0-9]+) bytes\\)")).match(check);
    EXPECT_TRUE(clusters.hasMatch()) << check.toStdString();
    const QString dir = run_tool(QStringLiteral("mdir"), {"-i", image, "::"});
    const QRegularExpressionMatch free =
        QRegularExpression(QStringLiteral("([0-9][0-9 ]*) bytes free")).match(dir);
    EXPECT_TRUE(free.hasMatch()) << dir.toStdString();
    return {clusters.captured(1).toLongLong(), free.captured(1).remove(u' ').toLongLong()};
}

// What the kernel's statfs reports of a mounted ext4 file system, from the layout dumpe2fs lists group by
// group: its blocks but those of its own structures (the superblock and its copies, the group descriptors
// and the room kept for more, two bitmaps and an inode table in every group, the journal, the blocks before
// the first), and the free blocks but those reserved and the 2 % (at most 4096) the kernel keeps aside for
// its own allocations on a file system of extents.
VolumeSpace ext_space(const QString& image) {
    const QString info = run_tool(QStringLiteral("dumpe2fs"), {image});
    const qint64 block = reported_number(info, QStringLiteral("Block size:"));
    const qint64 blocks = reported_number(info, QStringLiteral("Block count:"));
    qint64 overhead = reported_number(info, QStringLiteral("First block:"));
    if (info.contains(QStringLiteral("Total journal blocks:")))
        overhead += reported_number(info, QStringLiteral("Total journal blocks:"));
    const qint64 inode_table = reported_number(info, QStringLiteral("Inode blocks per group:"));
    overhead += (inode_table + 2) * info.count(QRegularExpression(QStringLiteral("(?m)^Group [0-9]+:")));
    overhead += info.count(QRegularExpression(QStringLiteral("superblock at [0-9]+")));
    for (const QString& what :
         {QStringLiteral("Group descriptors at"), QStringLiteral("Reserved GDT blocks at")}) {
        QRegularExpressionMatchIterator it =
            QRegularExpression(what + QStringLiteral(" ([0-9]+)-([0-9]+)")).globalMatch(info);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            overhead += m.captured(2).toLongLong() - m.captured(1).toLongLong() + 1;
        }
    }
    if (info.contains(QStringLiteral("Overhead clusters:"))) {
        EXPECT_EQ(overhead, reported_number(info, QStringLiteral("Overhead clusters:")))
            << "as mke2fs counts it";
    }
    const bool extents =
        QRegularExpression(QStringLiteral("Filesystem features:.* extent")).match(info).hasMatch();
    const qint64 kept = extents ? std::min<qint64>(blocks / 50, 4096) : 0;
    const qint64 usable = reported_number(info, QStringLiteral("Free blocks:")) -
                          reported_number(info, QStringLiteral("Reserved block count:")) - kept;
    return {(blocks - overhead) * block, std::max<qint64>(usable, 0) * block};
}

// The capacity and free bytes that the file system's own tool reports for the image.
VolumeSpace tool_space(MediumKind kind, const QString& image) {
    switch (kind) {
    case MediumKind::Fat12:
    case MediumKind::Fat32:
        return fat_space(image);
    case MediumKind::Ext4:
        return ext_space(image);
    case MediumKind::Iso:
        // A disc has no room left to write in.
        return {run_tool(QStringLiteral("isosize"), {image}).trimmed().toLongLong(), 0};
    default:
        return {}; // an archive has neither
    }
}

void make_two_partition_disk(const QString& first, const QString& second, const QString& out,
                             SecondPartition kind, qint64 fat_size) {
    QFile::remove(out);
    make_file(out, kSecondPartition + kSecondSize);
    run_tool(QStringLiteral("sfdisk"), {"-q", out}, {},
             QStringLiteral("label: dos\nstart=%1, size=%2, type=c\nstart=%3, size=%4, type=83\n")
                 .arg(kFirstPartition / 512)
                 .arg(kFirstSize / 512)
                 .arg(kSecondPartition / 512)
                 .arg(kSecondSize / 512)
                 .toUtf8());
    run_tool(QStringLiteral("mkfs.fat"),
             {"--offset", QString::number(kFirstPartition / 512), "-n", "PART1", out,
              QString::number((fat_size > 0 ? fat_size : kFirstSize) / 1024)});
    run_tool(QStringLiteral("mcopy"),
             QStringList{"-s", "-i", out + QStringLiteral("@@%1").arg(kFirstPartition)} + top_entries(first) +
                 QStringList{"::"});
    switch (kind) {
    case SecondPartition::Ext4:
        run_tool(QStringLiteral("mke2fs"),
                 {"-q", "-F", "-t", "ext4", "-E", QStringLiteral("offset=%1").arg(kSecondPartition), "-d",
                  second, out, QStringLiteral("%1k").arg(kSecondSize / 1024)});
        break;
    case SecondPartition::Btrfs: {
        // btrfs will not make a file system as small as the partition: its start, superblock and all, goes
        // into the partition, which is all a reader looks at before it gives up.
        const QString whole = out + QStringLiteral(".btrfs");
        make_file(whole, 128 * 1024 * 1024);
        run_tool(QStringLiteral("mkfs.btrfs"), {"-q", "-f", whole});
        QFile from(whole), to(out);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
        ASSERT_TRUE(to.seek(kSecondPartition));
        to.write(from.read(1024 * 1024));
        from.close();
        QFile::remove(whole);
        break;
    }
    case SecondPartition::Blank:
        break;
    }
}

} // namespace ktb::test

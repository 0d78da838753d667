#pragma once
// Disk images and archives made at run time from a folder, with the file systems' and archivers' own tools
// (installed by scripts/install-deps): a missing tool fails the test that needs it.
#include <QString>
#include <QStringList>

namespace ktb::test {

enum class MediumKind { Fat12, Fat32, Ext4, Iso, Zip, SevenZip, TarXz };

const char* medium_name(MediumKind kind);

// Runs the tool `program` (looked for in the PATH and the system's sbin folders) with `args` in `folder`;
// returns its standard output, and fails the test when the tool is missing or fails. `input` goes to its
// standard input.
QString run_tool(const QString& program, const QStringList& args, const QString& folder = {},
                 const QByteArray& input = {});

// Makes a medium of `kind` in `out` (a file path) holding the files and folders under `tree`.
void make_medium(MediumKind kind, const QString& tree, const QString& out);

// Makes a whole-disk image `out` with a DOS partition table: partition 1 a FAT file system holding `first`,
// partition 2 an ext4 one holding `second`.
void make_two_partition_disk(const QString& first, const QString& second, const QString& out);

// The byte offset of the two partitions of make_two_partition_disk, and their sizes.
inline constexpr qint64 kFirstPartition = 2048 * 512, kFirstSize = 8 * 1024 * 1024;
inline constexpr qint64 kSecondPartition = 18432 * 512, kSecondSize = 10 * 1024 * 1024;

} // namespace ktb::test

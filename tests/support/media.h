#pragma once
// Disk images and archives made at run time from a folder, with the file systems' and archivers' own tools
// (installed by scripts/install-deps): a missing tool fails the test that needs it.
#include "core/base/volumes.h"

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
// The same, its standard output as the bytes it wrote: names that are not UTF-8 pass whole.
QByteArray run_tool_bytes(const QString& program, const QStringList& args, const QString& folder = {},
                          const QByteArray& input = {});

// Makes a medium of `kind` in `out` (a file path) holding the files and folders under `tree`.
void make_medium(MediumKind kind, const QString& tree, const QString& out);

// The number after `label` in a tool's report, blanks between thousands taken out.
qint64 reported_number(const QString& report, const QString& label);
// The capacity and free bytes that the file system's own tools report for an image of `kind`, as the mounted
// file system would (-1 for both for an archive, which has neither).
VolumeSpace tool_space(MediumKind kind, const QString& image);
// The same for a FAT file system, whatever its kind: its clusters, and those free.
VolumeSpace fat_space(const QString& image);
// The same for an ext4 file system: what the kernel's statfs reports once it is mounted (df's figures).
VolumeSpace ext_space(const QString& image);

// What the second partition of a disk holds.
enum class SecondPartition { Ext4, Btrfs, Blank };

// Makes a whole-disk image `out` with a DOS partition table: partition 1 a FAT file system holding `first`
// (made `fat_size` bytes long, which may be more than its partition), partition 2 an ext4 one holding
// `second`, or a btrfs one, or nothing ever written.
void make_two_partition_disk(const QString& first, const QString& second, const QString& out,
                             SecondPartition kind = SecondPartition::Ext4, qint64 fat_size = 0);

// The byte offset of the two partitions of make_two_partition_disk, and their sizes.
inline constexpr qint64 kFirstPartition = 2048 * 512, kFirstSize = 8 * 1024 * 1024;
inline constexpr qint64 kSecondPartition = 18432 * 512, kSecondSize = 10 * 1024 * 1024;

} // namespace ktb::test

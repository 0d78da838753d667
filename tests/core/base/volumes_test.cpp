#include "core/base/volumes.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace ktb::test {
namespace {

TEST(Volumes, OffersTheMountedMediaFirstThenTheRoot) {
    const std::vector<Mount> mounts{
        {"/proc", "proc", "", false},
        {"/sys", "sysfs", "", false},
        {"/run", "tmpfs", "", false},
        {"/", "ext4", "", false},
        {"/home", "ext4", "home", false},
        {"/mnt/data", "ext4", "DATA", false},
        {"/mnt/share", "nfs4", "", false},
        {"/mnt/sandbox/x", "tmpfs", "", false},
        {"/media/me/USB", "vfat", "USB", false},
        {"/run/media/me/CARD", "exfat", "CARD", true},
        {"/mnt/stick", "vfat", "STICK", true},
        {"/srv/stick", "vfat", "", true}, // mounted by hand elsewhere, on a device that says it is removable
        {"/srv/data", "ext4", "", false},
        {"/media/me/USB", "vfat", "USB", false}, // the same mount seen twice
        {"/snap/core/1", "squashfs", "", false},
        {"/media/me/", "overlay", "", false},
    };
    // A disk or a share mounted by hand under /mnt is a medium too, as is a removable device mounted
    // anywhere: only the system's own volume comes after them.
    const std::vector<Volume> expected{
        {"/media/me/USB", "USB", true},
        {"/mnt/data", "DATA", true},
        {"/mnt/share", "", true},
        {"/mnt/stick", "STICK", true},
        {"/run/media/me/CARD", "CARD", true},
        {"/srv/stick", "", true},
        {"/", "", false},
    };
    EXPECT_EQ(scannable_volumes(mounts), expected);
}

TEST(Volumes, AreShownByLabelOrFolderWithTheirRoot) {
    EXPECT_EQ(volume_text({"/media/me/USB", "MY STICK", true}), QStringLiteral("MY STICK (/media/me/USB)"));
    // Without a label the last folder of the root stands in; the bare "/" has neither and is shown
    // alone.
    EXPECT_EQ(volume_text({"/mnt/share", "", false}), QStringLiteral("share (/mnt/share)"));
    EXPECT_EQ(volume_text({"/", "", false}), QStringLiteral("/"));
    EXPECT_EQ(volume_text({"/", "system", false}), QStringLiteral("system (/)"));
}

TEST(Volumes, APathBelongsToTheVolumeOfItsLongestRoot) {
    const std::vector<Volume> volumes{
        {"/media/me/USB", "", true}, {"/", "", false}, {"/media/me/USB2", "", true}};
    struct Case {
        const char* path;
        int index;
    };
    // A root matches whole folder names only: /media/me/USB20 begins with the text of two other
    // roots, yet belongs to "/". Dots are resolved first, so USB/../USB2 gives index 2.
    const Case cases[] = {{"/home/me", 1},
                          {"/", 1},
                          {"/media/me/USB", 0},
                          {"/media/me/USB/docs", 0},
                          {"/media/me/USB2/x", 2},
                          {"/media/me/USB20", 1},
                          {"/media/me/USB/../USB2", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(volume_of(volumes, QString::fromLatin1(c.path)), c.index) << c.path;
    // With no "/" in the list a path can lie outside every root, which gives -1.
    EXPECT_EQ(volume_of({{"/media/me/USB", "", true}}, QStringLiteral("/home")), -1);
}

TEST(Volumes, SpaceComesFromTheFileSystemOrIsMinusOneForBoth) {
    TempDir dir;
    const VolumeSpace here = volume_space(dir.path());
    EXPECT_GT(here.total, 0);
    EXPECT_GE(here.free, 0);
    EXPECT_LE(here.free, here.total);
    EXPECT_EQ(volume_space(dir.file("missing")), (VolumeSpace{-1, -1}));
}

// A mounted volume is found in the mount table by its device, and named by the links the system keeps for its
// disks, which lead to the device (here /dev/null, which anyone may reach) or to the mount's source.
TEST(Volumes, AVolumeIsKnownByItsDeviceAndNamedByTheLinksToIt) {
    TempDir dir;
    struct stat null_device {};
    ASSERT_EQ(::stat("/dev/null", &null_device), 0);
    const unsigned long long device = null_device.st_rdev;
    const std::string numbers = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    const QString table = dir.file(QStringLiteral("mountinfo"));
    {
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "36 22 " +
            numbers +
            " / /media/me/My\\040Stick rw,nosuid shared:9 master:2 - vfat /dev/null rw\n"
            "37 22 9:9 / /mnt/other rw - ext4 " +
            dir.path().toStdString() + "part rw\n"));
    }
    const QString disks = dir.file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disks + QStringLiteral("/by-uuid")) &&
                QDir().mkpath(disks + QStringLiteral("/by-label")));
    QFile(dir.file(QStringLiteral("part"))).open(QIODevice::WriteOnly);
    const std::pair<QString, QString> links[] = {
        {QStringLiteral("/by-uuid/9C33-6BBD"), QStringLiteral("/dev/null")},
        {QStringLiteral("/by-label/My\\x20Stick"), QStringLiteral("/dev/null")},
        {QStringLiteral("/by-uuid/0d1c2b3a-aaaa-bbbb-cccc-000011112222"), dir.file(QStringLiteral("part"))},
        {QStringLiteral("/by-label/OTHER"), dir.file(QStringLiteral("elsewhere"))},
    };
    for (const auto& [name, target] : links)
        ASSERT_TRUE(QFile::link(target, disks + name)) << name.toStdString();
    const auto identity = [&](unsigned long long d) {
        return volume_identity(d, table.toStdString(), disks.toStdString());
    };
    EXPECT_EQ(identity(device), (VolumeIdentity{"vfat", "My Stick", "9C33-6BBD"}));
    // Found by its source, a device whose number the system does not give its files (btrfs, a loop).
    EXPECT_EQ(identity(makedev(9, 9)), (VolumeIdentity{"ext4", "", "0d1c2b3a-aaaa-bbbb-cccc-000011112222"}));
    EXPECT_EQ(identity(makedev(8, 1)), (VolumeIdentity{"ext4", "", ""}));
    EXPECT_EQ(identity(makedev(250, 7)), VolumeIdentity{}); // mounted nowhere
}

} // namespace
} // namespace ktb::test

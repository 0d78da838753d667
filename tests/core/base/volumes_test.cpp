#include "core/base/volumes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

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
    const Case cases[] = {{"/home/me", 1},
                          {"/", 1},
                          {"/media/me/USB", 0},
                          {"/media/me/USB/docs", 0},
                          {"/media/me/USB2/x", 2},
                          {"/media/me/USB20", 1},
                          {"/media/me/USB/../USB2", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(volume_of(volumes, QString::fromLatin1(c.path)), c.index) << c.path;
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

} // namespace
} // namespace ktb::test

#pragma once
// The volumes a person would catalogue: the media mounted under /media, /run/media and /mnt or on a removable
// device, and the root file system; never a file system of the system's own (proc, sysfs, tmpfs, a
// container's overlay).
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ktb {

struct Volume {
    QString root;           // its mount point, the folder a scan starts from
    QString label;          // its name; empty when it has none
    bool removable = false; // a medium: mounted where media are, or said removable by its device
    QString uuid = {};      // its file system's UUID or serial number; empty when unknown
    bool operator==(const Volume&) const = default;
};

// One mounted file system as the system reports it.
struct Mount {
    QString root;
    QString type; // the file system type: "ext4", "vfat", "proc"
    QString label;
    bool removable = false; // the device says it can be taken out
    QString uuid = {};
};

// The mounts a person would scan, each root once: first the media (mounted under /media, /run/media or /mnt,
// or on a device that says it is removable), then the others, the root file system among them; within each
// group by root path.
std::vector<Volume> scannable_volumes(std::vector<Mount> mounts);
// True for a file system of the system's own, which holds no medium.
bool is_pseudo_file_system(const QString& type);
// The text the drive box shows: the label (else the folder's name) and the root path.
QString volume_text(const Volume& volume);
// The index of the volume holding `path`: the one whose root is its longest leading folder; -1 when none.
int volume_of(const std::vector<Volume>& volumes, const QString& path);

// Total and free bytes (free to the user); -1 for both when the root cannot be queried.
struct VolumeSpace {
    std::int64_t total = -1;
    std::int64_t free = -1;
    bool operator==(const VolumeSpace&) const = default;
};

// What the system tells of a mounted file system: its type, and its label and UUID (or serial number) where
// it has them; each empty when unknown.
struct VolumeIdentity {
    std::string filesystem;
    std::string label;
    std::string uuid;
    bool operator==(const VolumeIdentity&) const = default;
};

// The file system of the device `device` (a device number as stat gives it): its type from the mount table
// `mountinfo`, its label and UUID from the links the system keeps under `disks` for each disk it knows
// (by-label, by-uuid), which anyone may read, with no need to read the device itself.
VolumeIdentity volume_identity(unsigned long long device,
                               const std::string& mountinfo = "/proc/self/mountinfo",
                               const std::string& disks = "/dev/disk");

// The volumes mounted now.
std::vector<Volume> mounted_volumes();
// The space of the file system holding `root`.
VolumeSpace volume_space(const QString& root);

// Where the volumes and their space come from; tests put their own here.
struct VolumeSystem {
    std::function<std::vector<Volume>()> list = mounted_volumes;
    std::function<VolumeSpace(const QString&)> space = volume_space;
};

} // namespace ktb

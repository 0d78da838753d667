/*
 * Finds the mounted file systems worth scanning and answers questions about them: which one holds
 * a path, how much space it has, and what UUID and label its device carries. mounted_volumes()
 * gathers the raw mounts from the system and hands them to scannable_volumes(), which filters,
 * marks and sorts them from its argument alone. volume_identity() goes another way, from a device
 * number through the mount table to the links that lead to the device. Nothing is kept between
 * calls, and a failed lookup gives an empty or default value rather than an error.
 */
#include "core/base/volumes.h"

#include "core/base/native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace ktb {

namespace {

// The added slash keeps neighbours apart: /mnt2 is not under /mnt. With "/" as the folder the
// prefix would be "//", so volume_of() handles the root by itself.
bool under(const QString& root, const QString& folder) {
    return root == folder || root.startsWith(folder + u'/');
}

// Where the desktop mounts the media a person plugs in, and where a person mounts one by hand.
bool media_folder(const QString& root) {
    return under(root, QStringLiteral("/media")) || under(root, QStringLiteral("/run/media")) ||
           under(root, QStringLiteral("/mnt"));
}

// The device's own word, from the kernel: a partition asks the disk it belongs to.
bool removable_device(const QByteArray& device) {
    if (!device.startsWith("/dev/")) return false;
    // Resolving links first turns a name under /dev/mapper into the kernel's own, such as dm-0; a
    // device that does not exist gives an empty name.
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(u'/', -1);
    if (name.isEmpty()) return false;
    const QString base = QStringLiteral("/sys/class/block/") + name;
    // The entry for sdb1 is itself a link into the folder of its disk, so ".." leads to sdb. The
    // first of the two files that opens decides.
    for (const QString& flag :
         {base + QStringLiteral("/removable"), base + QStringLiteral("/../removable")}) {
        QFile f(flag);
        if (f.open(QIODevice::ReadOnly)) return f.readAll().trimmed() == "1";
    }
    return false;
}

bool octal(char c) {
    return c >= '0' && c <= '7';
}

// A field of the mount table, its blanks and backslashes written as octal escapes ("\040").
std::string mount_field(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands.
        if (s[i] == '\\' && s.size() - i >= 4 && octal(s[i + 1]) && octal(s[i + 2]) && octal(s[i + 3])) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A link's name under /dev/disk, its blanks and other unsafe bytes written as "\x20".
std::string disk_link_name(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && s.size() - i >= 4 && s[i + 1] == 'x' && hex_digit(s[i + 2]) >= 0 &&
            hex_digit(s[i + 3]) >= 0) {
            // "\x20" gives 2 * 16 + 0 = 32.
            out += static_cast<char>(hex_digit(s[i + 2]) * 16 + hex_digit(s[i + 3]));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Empty when the path cannot be resolved. realpath() allocates its result, so it is copied and
// then freed; freeing null does nothing.
std::string real_path(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    std::string out = real ? std::string(real) : std::string();
    std::free(real);
    return out;
}

// The name of the link under `folder` that leads to the device `device`, or to the file `source`.
std::string link_to(const std::string& folder, unsigned long long device, const std::string& source) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return {};
    std::string found;
    const std::string real_source = source.empty() ? std::string() : real_path(source);
    while (const dirent* e = ::readdir(d)) {
        const std::string name(e->d_name);
        if (name == "." || name == "..") continue;
        std::string link = folder;
        link += '/';
        link += name;
        struct stat st {};
        // stat() follows the link, so st_rdev is the number of the device node it leads to.
        const bool same_device = ::stat(link.c_str(), &st) == 0 &&
                                 (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) && st.st_rdev == device;
        // The path catches file systems such as btrfs, whose device number is not that of their
        // disk. An empty real_source must not be compared, since a dangling link resolves to an
        // empty string too and would match.
        if (same_device || (!real_source.empty() && real_path(link) == real_source)) {
            found = disk_link_name(name);
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

VolumeIdentity volume_identity(unsigned long long device, const std::string& mountinfo,
                               const std::string& disks) {
    VolumeIdentity out;
    std::ifstream table(mountinfo);
    // The table writes the number in two parts: 2049 becomes "8:1".
    const std::string wanted = std::to_string(major(device)) + ':' + std::to_string(minor(device));
    std::string line, source;
    bool mounted = false;
    while (!mounted && std::getline(table, line)) {
        // id, parent, major:minor, root, mount point, options, optional fields, "-", type, source, options
        std::istringstream fields(line);
        std::string id, parent, numbers, word;
        if (!(fields >> id >> parent >> numbers) || numbers != wanted) continue;
        // The optional fields vary in number, so the walk goes on to the lone "-". A line that
        // ends before it is passed over by the test below.
        while (fields >> word && word != "-") {
        }
        std::string type;
        if (word != "-" || !(fields >> type)) continue;
        fields >> source;
        out.filesystem = mount_field(type);
        source = mount_field(source);
        mounted = true;
    }
    if (!mounted) return out;
    if (!source.starts_with('/')) source.clear(); // "tmpfs", "none": no disk
    // With `source` cleared, the device number alone can match a link.
    out.uuid = link_to(disks + "/by-uuid", device, source);
    out.label = link_to(disks + "/by-label", device, source);
    return out;
}

// The whole type is compared, case included, so a FUSE type not listed here counts as a real file
// system. An overlay mounted as the root, as in a container, is left out of the volumes.
bool is_pseudo_file_system(const QString& type) {
    constexpr const char* kPseudo[] = {
        "autofs",     "binfmt_misc", "bpf",       "cgroup",     "cgroup2",    "configfs",
        "debugfs",    "devpts",      "devtmpfs",  "efivarfs",   "fusectl",    "fuse.gvfsd-fuse",
        "fuse.lxcfs", "fuse.portal", "hugetlbfs", "mqueue",     "nsfs",       "overlay",
        "proc",       "pstore",      "ramfs",     "rpc_pipefs", "securityfs", "selinuxfs",
        "squashfs",   "sysfs",       "tmpfs",     "tracefs"};
    return std::any_of(std::begin(kPseudo), std::end(kPseudo),
                       [&](const char* p) { return type == QLatin1String(p); });
}

std::vector<Volume> scannable_volumes(std::vector<Mount> mounts) {
    std::vector<Volume> out;
    std::set<QString> seen;
    for (const Mount& m : mounts) {
        // Cleaned before it is compared, so that a trailing slash does not make a second volume of
        // the same root.
        const QString root = QDir::cleanPath(m.root);
        const bool wanted = root == QLatin1String("/") || media_folder(root) || m.removable;
        // insert() comes last on purpose: a mount turned away for its type does not claim its
        // root, and a real one at the same place later in the list still gets in. Of several that
        // pass, the first is kept.
        if (!wanted || is_pseudo_file_system(m.type) || !seen.insert(root).second) continue;
        // A fixed disk mounted under /mnt is marked removable as well, by its place alone.
        out.push_back(Volume{root, m.label, m.removable || media_folder(root), m.uuid});
    }
    // Removable volumes go first, then by root: "/", "/mnt/b", "/media/a" come out as "/media/a",
    // "/mnt/b", "/".
    std::stable_sort(out.begin(), out.end(), [](const Volume& a, const Volume& b) {
        if (a.removable != b.removable) return a.removable;
        return a.root < b.root;
    });
    return out;
}

// Without a label, "/media/stick" reads "stick (/media/stick)"; "/" has no last part and stands
// alone. Both values go to one arg() call, so a "%2" inside a label is not replaced.
QString volume_text(const Volume& volume) {
    const QString name = volume.label.isEmpty() ? volume.root.section(u'/', -1) : volume.label;
    return name.isEmpty() ? volume.root : QStringLiteral("%1 (%2)").arg(name, volume.root);
}

// The longest root that holds the path wins: with "/" and "/mnt/a", "/mnt/a/x" belongs to the
// second and "/mnt/ab" to the first. The result is an index into `volumes`, or -1 when none holds
// it. Links in the path are not followed.
int volume_of(const std::vector<Volume>& volumes, const QString& path) {
    const QString clean = QDir::cleanPath(path);
    int best = -1;
    qsizetype best_length = -1;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const QString& root = volumes[i].root;
        const bool holds = root == QLatin1String("/") ? clean.startsWith(u'/') : under(clean, root);
        if (holds && root.size() > best_length) {
            best = static_cast<int>(i);
            best_length = root.size();
        }
    }
    return best;
}

std::vector<Volume> mounted_volumes() {
    // The system names each file system's device under its UUID or serial there.
    std::map<QString, QString> uuid_of;
    // The links lead to device nodes, not regular files, and QDir::System is what lists those.
    // Keys are resolved paths, to match the resolved device below.
    for (const QFileInfo& link :
         QDir(QStringLiteral("/dev/disk/by-uuid")).entryInfoList(QDir::System | QDir::Files))
        uuid_of.emplace(link.canonicalFilePath(), link.fileName());
    std::vector<Mount> mounts;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid()) continue;
        const auto uuid = uuid_of.find(QFileInfo(QString::fromLocal8Bit(s.device())).canonicalFilePath());
        mounts.push_back(Mount{s.rootPath(), QString::fromLatin1(s.fileSystemType()), s.name(),
                               removable_device(s.device()),
                               uuid == uuid_of.end() ? QString() : uuid->second});
    }
    return scannable_volumes(std::move(mounts));
}

VolumeSpace volume_space(const QString& root) {
    // Not QStorageInfo: it takes the path as a QString and cannot hand over the bytes of a name that is not
    // UTF-8, which a chosen folder may have.
    struct statvfs st {};
    // A path that cannot be queried gives a default VolumeSpace.
    if (::statvfs(native_path(root).constData(), &st) != 0) return {};
    // Products in 64 bits without sign, held to the largest signed value however large the volume.
    auto bytes = [&](unsigned long long blocks) {
        // The block counts are in units of f_frsize; f_bsize steps in where that is zero.
        const unsigned long long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
        constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
        // Dividing first keeps the test itself from overflowing: with a unit of 4096, 2^51 blocks
        // or more are held to the maximum.
        if (unit != 0 && blocks > kMax / unit) return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(blocks * unit);
    };
    // f_bavail leaves out the blocks reserved for the superuser, so it is what an ordinary user
    // can still fill.
    return VolumeSpace{bytes(st.f_blocks), bytes(st.f_bavail)};
}

} // namespace ktb

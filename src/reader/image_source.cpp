#include "reader/image_source.h"

#include <tsk/libtsk.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ktb {

namespace {

struct ImgClose {
    void operator()(TSK_IMG_INFO* p) const { tsk_img_close(p); }
};
struct VsClose {
    void operator()(TSK_VS_INFO* p) const { tsk_vs_close(p); }
};
struct FsClose {
    void operator()(TSK_FS_INFO* p) const { tsk_fs_close(p); }
};
struct DirClose {
    void operator()(TSK_FS_DIR* p) const { tsk_fs_dir_close(p); }
};
struct FileClose {
    void operator()(TSK_FS_FILE* p) const { tsk_fs_file_close(p); }
};
using ImgHandle = std::unique_ptr<TSK_IMG_INFO, ImgClose>;
using VsHandle = std::unique_ptr<TSK_VS_INFO, VsClose>;
using FsHandle = std::unique_ptr<TSK_FS_INFO, FsClose>;
using DirHandle = std::unique_ptr<TSK_FS_DIR, DirClose>;
using FileHandle = std::unique_ptr<TSK_FS_FILE, FileClose>;

// The library's words for its last failure, which it then forgets.
std::string library_reason() {
    const char* text = tsk_error_get();
    std::string out;
    // One line, however the library broke it.
    for (const char* c = text && *text ? text : "unknown error"; *c; ++c) {
        const bool blank = *c == '\n' || *c == '\r' || *c == ' ';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : *c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    tsk_error_reset();
    return out;
}

// The file system at `offset` of the image, or in the partition; a disc that also carries another file
// system is read as the disc.
FsHandle open_fs(TSK_IMG_INFO* img) {
    FsHandle fs(tsk_fs_open_img(img, 0, TSK_FS_TYPE_DETECT));
    if (!fs) fs.reset(tsk_fs_open_img(img, 0, TSK_FS_TYPE_ISO9660_DETECT));
    tsk_error_reset();
    return fs;
}

// The partition's number as the partition table gives it: a DOS table's logical partitions count on from 5.
std::string partition_number(const TSK_VS_INFO& vs, const TSK_VS_PART_INFO& part) {
    if (vs.vstype == TSK_VS_TYPE_DOS && part.table_num > 0) return std::to_string(4 + part.table_num);
    return std::to_string(part.slot_num + 1);
}

constexpr std::string_view kVolumeLabel = " (Volume Label Entry)";

// The entries of exFAT's root that hold the file system's own data, under the names the library gives them.
// A file of such a name has its times; these have none.
bool exfat_own(TSK_FS_INFO& fs, const TSK_FS_NAME& n) {
    constexpr std::array<std::string_view, 6> kOwn = {"$ALLOC_BITMAP",         "$UPCASE_TABLE",
                                                      "$VOLUME_GUID",          "$TEX_FAT",
                                                      "$ACCESS_CONTROL_TABLE", "$EMPTY_VOLUME_LABEL"};
    if (std::find(kOwn.begin(), kOwn.end(), std::string_view(n.name)) == kOwn.end()) return false;
    const FileHandle file(tsk_fs_file_open_meta(&fs, nullptr, n.meta_addr));
    tsk_error_reset();
    return !file || !file->meta || (file->meta->mtime == 0 && file->meta->crtime == 0);
}

// The file system's own files, which hold no file of the person's: those the library adds ($MBR, $FAT1,
// $OrphanFiles), NTFS's and HFS+'s system files, FAT's volume label, exFAT's bitmap and case table. What the
// mounted file system shows, ext's lost+found among them, is listed.
bool file_system_own(TSK_FS_INFO& fs, bool in_root, const TSK_FS_NAME& n) {
    if (n.type == TSK_FS_NAME_TYPE_VIRT || n.type == TSK_FS_NAME_TYPE_VIRT_DIR) return true;
    if (!in_root) return false;
    const std::string_view name(n.name);
    if (TSK_FS_TYPE_ISNTFS(fs.ftype) || TSK_FS_TYPE_ISHFS(fs.ftype)) {
        // Both keep their system files under the first sixteen numbers.
        if (name.starts_with('$') && n.meta_addr < 16) return true;
        return name == ".HFS+ Private Directory Data\r";
    }
    if (TSK_FS_TYPE_ISFAT(fs.ftype)) {
        if (name.size() > kVolumeLabel.size() && name.ends_with(kVolumeLabel)) return true;
        return (fs.ftype == TSK_FS_TYPE_EXFAT) && exfat_own(fs, n);
    }
    return false;
}

std::uint32_t le16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8);
}
std::uint64_t le32(const unsigned char* p) {
    return static_cast<std::uint64_t>(le16(p)) | static_cast<std::uint64_t>(le16(p + 2)) << 16;
}

// `size` bytes at `offset` of the file system; nothing when they cannot be read.
std::optional<std::vector<unsigned char>> read_fs(TSK_FS_INFO* fs, TSK_OFF_T offset, std::size_t size) {
    std::vector<unsigned char> out(size);
    if (tsk_fs_read(fs, offset, reinterpret_cast<char*>(out.data()), size) != static_cast<ssize_t>(size)) {
        tsk_error_reset();
        return std::nullopt;
    }
    return out;
}

// The blocks from `first` to `last` that the file system counts free; nothing when they cannot be walked.
std::optional<std::uint64_t> free_blocks(TSK_FS_INFO* fs, TSK_DADDR_T first, TSK_DADDR_T last,
                                         const ImageSource::Alive& alive) {
    struct Count {
        std::uint64_t blocks = 0;
        const ImageSource::Alive* alive;
    } count{0, &alive};
    auto each = [](const TSK_FS_BLOCK*, void* p) {
        auto* c = static_cast<Count*>(p);
        if ((++c->blocks & 0xFFFF) == 0 && *c->alive) (*c->alive)();
        return TSK_WALK_CONT;
    };
    if (first > last) return 0;
    if (tsk_fs_block_walk(fs, first, last,
                          static_cast<TSK_FS_BLOCK_WALK_FLAG_ENUM>(TSK_FS_BLOCK_WALK_FLAG_UNALLOC |
                                                                   TSK_FS_BLOCK_WALK_FLAG_AONLY),
                          each, &count) != 0) {
        tsk_error_reset();
        return std::nullopt;
    }
    return count.blocks;
}

// The data area of a FAT or exFAT file system, in sectors, as its boot sector gives it: the clusters are
// what it holds and can give; the sectors after the last whole cluster are none of them.
struct ClusterArea {
    std::uint64_t first_sector, clusters, cluster_bytes, sector_bytes;
};
std::optional<ClusterArea> cluster_area(TSK_FS_INFO* fs) {
    const auto boot = read_fs(fs, 0, 512);
    if (!boot) return std::nullopt;
    const unsigned char* b = boot->data();
    ClusterArea a{};
    if (fs->ftype == TSK_FS_TYPE_EXFAT) {
        if (b[0x6C] < 9 || b[0x6C] > 12 || b[0x6D] > 25) return std::nullopt;
        a.sector_bytes = std::uint64_t{1} << b[0x6C];
        a.first_sector = le32(b + 0x58);
        a.clusters = le32(b + 0x5C);
        a.cluster_bytes = a.sector_bytes << b[0x6D];
        return a;
    }
    a.sector_bytes = le16(b + 0x0B);
    const std::uint64_t per_cluster = b[0x0D];
    const std::uint64_t reserved = le16(b + 0x0E), fats = b[0x10], root_entries = le16(b + 0x11);
    const std::uint64_t total = le16(b + 0x13) ? le16(b + 0x13) : le32(b + 0x20);
    const std::uint64_t fat_sectors = le16(b + 0x16) ? le16(b + 0x16) : le32(b + 0x24);
    if (a.sector_bytes == 0 || per_cluster == 0) return std::nullopt;
    a.first_sector =
        reserved + fats * fat_sectors + (root_entries * 32 + a.sector_bytes - 1) / a.sector_bytes;
    if (a.first_sector > total) return std::nullopt;
    a.clusters = (total - a.first_sector) / per_cluster;
    a.cluster_bytes = a.sector_bytes * per_cluster;
    return a;
}

// What a FAT or exFAT file system would report mounted: its clusters and those free.
std::optional<VolumeSpace> cluster_space(TSK_FS_INFO* fs, const ImageSource::Alive& alive) {
    const std::optional<ClusterArea> a = cluster_area(fs);
    if (!a || a->sector_bytes != fs->block_size || a->clusters == 0) return std::nullopt;
    const std::uint64_t sectors = a->clusters * (a->cluster_bytes / a->sector_bytes);
    const auto free = free_blocks(
        fs, a->first_sector, std::min<TSK_DADDR_T>(a->first_sector + sectors - 1, fs->last_block), alive);
    if (!free) return std::nullopt;
    return VolumeSpace{static_cast<std::int64_t>(a->clusters * a->cluster_bytes),
                       static_cast<std::int64_t>(*free * a->sector_bytes)};
}

// What an ext2, ext3 or ext4 file system reports mounted (the kernel's statfs): its blocks but those of its
// own structures (the superblock and its copies, the group descriptors and the room kept for more, the
// bitmaps, the inode tables, an internal journal), and the free blocks a person may use: those free but the
// blocks reserved for the system and the few the kernel keeps aside for its own allocations.
std::optional<VolumeSpace> ext_space(TSK_FS_INFO* fs) {
    const auto read = read_fs(fs, 1024, 1024);
    if (!read) return std::nullopt;
    const unsigned char* sb = read->data();
    constexpr std::uint32_t kHasJournal = 0x4, kSparseSuper2 = 0x200;       // compatible features
    constexpr std::uint32_t kSparseSuper = 0x1, kBigalloc = 0x200;          // read-only compatible
    constexpr std::uint32_t kMetaBg = 0x10, kExtents = 0x40, k64Bit = 0x80; // incompatible
    const std::uint64_t compat = le32(sb + 0x5C), incompat = le32(sb + 0x60), ro_compat = le32(sb + 0x64);
    const bool wide = incompat & k64Bit;
    const std::uint64_t blocks = le32(sb + 0x04) | (wide ? le32(sb + 0x150) << 32 : 0);
    const std::uint64_t reserved = le32(sb + 0x08) | (wide ? le32(sb + 0x154) << 32 : 0);
    const std::uint64_t free = le32(sb + 0x0C) | (wide ? le32(sb + 0x158) << 32 : 0);
    const std::uint64_t first_data_block = le32(sb + 0x14);
    const std::uint64_t log_block = le32(sb + 0x18), log_cluster = le32(sb + 0x1C);
    const std::uint64_t per_group = le32(sb + 0x20), inodes_per_group = le32(sb + 0x28);
    const std::uint64_t inode_size = (le32(sb + 0x4C) >= 1 ? le16(sb + 0x58) : 128);
    const std::uint64_t reserved_gdt = le16(sb + 0xCE);
    const std::uint64_t desc_size = wide ? le16(sb + 0xFE) : 32;
    const std::uint64_t journal_inode = le32(sb + 0xE0);
    const std::uint64_t first_meta_bg = le32(sb + 0x104);
    const std::uint64_t overhead_clusters = le32(sb + 0x248);
    const std::uint64_t backup_bgs[2] = {le32(sb + 0x24C), le32(sb + 0x250)};
    if (log_block > 6 || log_cluster < log_block || log_cluster > 29 || per_group == 0 || desc_size < 32 ||
        blocks == 0 || free > blocks || first_data_block >= blocks || inode_size == 0)
        return std::nullopt;
    const std::uint64_t block_size = std::uint64_t{1024} << log_block;
    const std::uint64_t cluster_blocks = std::uint64_t{1} << (log_cluster - log_block);
    const std::uint64_t groups = (blocks - first_data_block + per_group - 1) / per_group;
    const std::uint64_t per_block = block_size / desc_size;
    const std::uint64_t gdt_blocks = (groups + per_block - 1) / per_block;
    const std::uint64_t inode_table = (inodes_per_group * inode_size + block_size - 1) / block_size;

    auto power_of = [](std::uint64_t n, std::uint64_t base) {
        while (n > 1 && n % base == 0)
            n /= base;
        return n == 1;
    };
    auto has_super = [&](std::uint64_t g) {
        if (g == 0) return true;
        if (compat & kSparseSuper2) return g == backup_bgs[0] || g == backup_bgs[1];
        if (!(ro_compat & kSparseSuper) || g == 1) return true;
        return g % 2 == 1 && (power_of(g, 3) || power_of(g, 5) || power_of(g, 7));
    };
    auto descriptor_blocks = [&](std::uint64_t g) -> std::uint64_t {
        const std::uint64_t meta_group = g / per_block;
        if (!(incompat & kMetaBg) || meta_group < first_meta_bg) {
            if (!has_super(g)) return 0;
            return (incompat & kMetaBg) ? first_meta_bg : gdt_blocks;
        }
        const std::uint64_t first = meta_group * per_block;
        return g == first || g == first + 1 || g == first + per_block - 1 ? 1 : 0;
    };

    // In clusters; counted as the kernel counts them, where the superblock does not say.
    std::uint64_t overhead = 0;
    if ((ro_compat & kBigalloc) && overhead_clusters != 0 && overhead_clusters <= blocks) {
        overhead = overhead_clusters;
    } else {
        overhead = first_data_block;
        for (std::uint64_t g = 0; g < groups; ++g) {
            const bool super = has_super(g);
            overhead += (super ? 1 : 0) + descriptor_blocks(g) + (super ? reserved_gdt : 0) + inode_table + 2;
        }
        if ((compat & kHasJournal) && journal_inode != 0) {
            const FileHandle journal(tsk_fs_file_open_meta(fs, nullptr, journal_inode));
            tsk_error_reset();
            if (journal && journal->meta)
                overhead += static_cast<std::uint64_t>(journal->meta->size) / block_size;
        }
        overhead = (overhead + cluster_blocks - 1) / cluster_blocks;
    }
    const std::uint64_t overhead_blocks = overhead * cluster_blocks;
    if (overhead_blocks > blocks) return std::nullopt;
    // The kernel keeps 2 % of the clusters, at most 4096, for the allocations it must never fail.
    const std::uint64_t kept =
        (incompat & kExtents) ? std::min<std::uint64_t>(blocks / cluster_blocks / 50, 4096) * cluster_blocks
                              : 0;
    const std::uint64_t usable = free > reserved + kept ? free - reserved - kept : 0;
    return VolumeSpace{static_cast<std::int64_t>((blocks - overhead_blocks) * block_size),
                       static_cast<std::int64_t>(usable * block_size)};
}

// The type as the system names a file system of that kind: FAT of any width is vfat, HFS+ is hfsplus.
std::string file_system_type(TSK_FS_TYPE_ENUM type) {
    if (TSK_FS_TYPE_ISFAT(type) && type != TSK_FS_TYPE_EXFAT) return "vfat";
    if (TSK_FS_TYPE_ISHFS(type)) return "hfsplus";
    const char* name = tsk_fs_type_toname(type);
    return name ? name : "";
}

struct VolumeNames {
    std::string label;
    std::string uuid;
};

// `size` bytes of a label padded with blanks or NULs, without them.
std::string padded(const unsigned char* p, std::size_t size) {
    std::string out(reinterpret_cast<const char*>(p), size);
    const std::size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string hex(const unsigned char* p, std::size_t size, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// A FAT or exFAT serial number as the system shows it: 1234-ABCD.
std::string fat_serial(const unsigned char* p) {
    const unsigned char b[4] = {p[3], p[2], p[1], p[0]};
    return hex(b, 2, true) + '-' + hex(b + 2, 2, true);
}

// The label FAT keeps in its root folder, which the system prefers to the boot sector's.
std::string root_label(TSK_FS_INFO* fs) {
    const DirHandle dir(tsk_fs_dir_open_meta(fs, fs->root_inum));
    tsk_error_reset();
    if (!dir) return {};
    for (std::size_t i = 0; i < tsk_fs_dir_getsize(dir.get()); ++i) {
        const TSK_FS_NAME* n = tsk_fs_dir_get_name(dir.get(), i);
        if (!n || !n->name) continue;
        const std::string_view name(n->name);
        if (name.size() > kVolumeLabel.size() && name.ends_with(kVolumeLabel)) {
            std::string label(name.substr(0, name.size() - kVolumeLabel.size()));
            while (!label.empty() && label.back() == ' ')
                label.pop_back();
            return label;
        }
    }
    return {};
}

// NTFS keeps its name in the $VOLUME_NAME attribute of its $Volume file, in UTF-16.
std::string ntfs_label(TSK_FS_INFO* fs) {
    constexpr TSK_INUM_T kVolumeFile = 3;
    const FileHandle file(tsk_fs_file_open_meta(fs, nullptr, kVolumeFile));
    tsk_error_reset();
    if (!file) return {};
    const TSK_FS_ATTR* attr = tsk_fs_file_attr_get_type(file.get(), TSK_FS_ATTR_TYPE_NTFS_VNAME, 0, 0);
    tsk_error_reset();
    if (!attr || !(attr->flags & TSK_FS_ATTR_RES) || !attr->rd.buf || attr->size <= 0 || attr->size > 512)
        return {};
    std::u16string name;
    for (TSK_OFF_T i = 0; i + 1 < attr->size; i += 2)
        name += static_cast<char16_t>(attr->rd.buf[i] | attr->rd.buf[i + 1] << 8);
    return QString::fromStdU16String(name).toStdString();
}

// A disc's volume id and the moment its primary volume descriptor says it was made, which the system takes
// for its UUID: 2024-05-01-12-34-56-00.
VolumeNames iso_names(TSK_FS_INFO* fs) {
    constexpr TSK_OFF_T kFirst = 16 * 2048;
    for (int i = 0; i < 32; ++i) {
        const auto d = read_fs(fs, kFirst + 2048 * i, 2048);
        if (!d || std::memcmp(d->data() + 1, "CD001", 5) != 0 || (*d)[0] == 255) break;
        if ((*d)[0] != 1) continue;
        VolumeNames out;
        out.label = padded(d->data() + 40, 32);
        const unsigned char* made = d->data() + 813;
        if (std::all_of(made, made + 16, [](unsigned char c) { return c >= '0' && c <= '9'; }) &&
            std::any_of(made, made + 16, [](unsigned char c) { return c != '0'; })) {
            const std::string t(reinterpret_cast<const char*>(made), 16);
            out.uuid = t.substr(0, 4) + '-' + t.substr(4, 2) + '-' + t.substr(6, 2) + '-' + t.substr(8, 2) +
                       '-' + t.substr(10, 2) + '-' + t.substr(12, 2) + '-' + t.substr(14, 2);
        }
        return out;
    }
    return {};
}

// The label and UUID a file system keeps of itself, as the system's own tools show them.
VolumeNames volume_names(TSK_FS_INFO* fs) {
    VolumeNames out;
    if (TSK_FS_TYPE_ISEXT(fs->ftype)) {
        const auto sb = read_fs(fs, 1024, 1024);
        if (!sb) return out;
        const unsigned char* uuid = sb->data() + 0x68;
        if (std::any_of(uuid, uuid + 16, [](unsigned char c) { return c != 0; })) {
            const std::string h = hex(uuid, 16, false);
            out.uuid = h.substr(0, 8) + '-' + h.substr(8, 4) + '-' + h.substr(12, 4) + '-' + h.substr(16, 4) +
                       '-' + h.substr(20);
        }
        out.label = padded(sb->data() + 0x78, 16);
    } else if (fs->ftype == TSK_FS_TYPE_EXFAT) {
        if (const auto boot = read_fs(fs, 0, 512)) out.uuid = fat_serial(boot->data() + 0x64);
        out.label = root_label(fs);
    } else if (TSK_FS_TYPE_ISFAT(fs->ftype)) {
        const auto boot = read_fs(fs, 0, 512);
        if (!boot) return out;
        // FAT32 keeps its extended boot record further on.
        const std::size_t at = fs->ftype == TSK_FS_TYPE_FAT32 ? 0x40 : 0x24;
        const unsigned char* b = boot->data() + at;
        if (b[2] == 0x29 || b[2] == 0x28) out.uuid = fat_serial(b + 3);
        if (b[2] == 0x29) out.label = padded(b + 7, 11);
        if (out.label == "NO NAME") out.label.clear();
        if (std::string root = root_label(fs); !root.empty()) out.label = root;
    } else if (TSK_FS_TYPE_ISNTFS(fs->ftype)) {
        if (const auto boot = read_fs(fs, 0, 512)) {
            const unsigned char* p = boot->data() + 0x48;
            const unsigned char serial[8] = {p[7], p[6], p[5], p[4], p[3], p[2], p[1], p[0]};
            out.uuid = hex(serial, 8, true);
        }
        out.label = ntfs_label(fs);
    } else if (TSK_FS_TYPE_ISISO9660(fs->ftype)) {
        out = iso_names(fs);
    }
    return out;
}

// Why a partition holds no file system the library reads: the kind of the few that are common and that it
// does not read, or its own words.
WalkFailure unread_partition(const std::string& shown, const TSK_VS_PART_INFO& part, std::string library) {
    std::vector<char> start(128 * 1024, 0);
    const ssize_t got = tsk_vs_part_read(&part, 0, start.data(), start.size());
    tsk_error_reset();
    const std::string_view bytes(start.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
    if (!bytes.empty() && bytes.find_first_not_of('\0') == std::string_view::npos)
        return WalkFailure{shown, 0, Msg::partition_blank, {}};
    struct Sign {
        std::size_t at;
        std::string_view bytes;
        const char* kind;
    };
    constexpr Sign kSigns[] = {
        {0x10040, "_BHRfS_M", "btrfs"},     {0, "LUKS\xBA\xBE", "LUKS"}, {4086, "SWAPSPACE2", "swap"},
        {65526, "SWAPSPACE2", "swap"},      {0, "XFSB", "XFS"},          {3, "-FVE-FS-", "BitLocker"},
        {0x400, "\x10\x20\xF5\xF2", "F2FS"}};
    for (const Sign& s : kSigns)
        if (bytes.size() >= s.at + s.bytes.size() && bytes.substr(s.at, s.bytes.size()) == s.bytes)
            return WalkFailure{shown, 0, Msg::partition_unknown, s.kind};
    return WalkFailure{shown, 0, Msg::partition_unknown, std::move(library)};
}

EntryKind kind_of(TSK_FS_META_TYPE_ENUM type) {
    switch (type) {
    case TSK_FS_META_TYPE_REG:
        return EntryKind::File;
    case TSK_FS_META_TYPE_DIR:
    case TSK_FS_META_TYPE_VIRT_DIR:
        return EntryKind::Folder;
    case TSK_FS_META_TYPE_LNK:
        return EntryKind::Link;
    default:
        return EntryKind::Other;
    }
}

EntryKind kind_of(TSK_FS_NAME_TYPE_ENUM type) {
    switch (type) {
    case TSK_FS_NAME_TYPE_REG:
        return EntryKind::File;
    case TSK_FS_NAME_TYPE_DIR:
        return EntryKind::Folder;
    case TSK_FS_NAME_TYPE_LNK:
        return EntryKind::Link;
    default:
        return EntryKind::Other;
    }
}

// An ext inode's modification time as the kernel reads it: its 32 bits signed, and the two bits of epoch its
// extra fields add past 2038. The library reads the 32 bits without their sign, so a date before 1970 would
// come out after 2038: only such a time has its inode read again, for its epoch. Nothing when the inode
// cannot be found or read.
std::optional<std::int64_t> ext_seconds(TSK_FS_INFO* fs, TSK_INUM_T inum) {
    const auto sb = read_fs(fs, 1024, 1024);
    if (!sb || inum == 0) return std::nullopt;
    const unsigned char* s = sb->data();
    constexpr std::uint32_t kMetaBg = 0x10, k64Bit = 0x80;
    const std::uint64_t incompat = le32(s + 0x60);
    const std::uint64_t per_group = le32(s + 0x28), first_data_block = le32(s + 0x14),
                        log_block = le32(s + 0x18);
    const std::uint64_t inode_size = le32(s + 0x4C) >= 1 ? le16(s + 0x58) : 128;
    const std::uint64_t desc_size = (incompat & k64Bit) ? le16(s + 0xFE) : 32;
    // The descriptors of a file system of meta groups lie apart: the library's own reading stands there.
    if ((incompat & kMetaBg) || per_group == 0 || log_block > 6 || desc_size < 32 || inode_size < 128)
        return std::nullopt;
    const std::uint64_t block = std::uint64_t{1024} << log_block;
    const std::uint64_t group = (inum - 1) / per_group, index = (inum - 1) % per_group;
    const auto desc =
        read_fs(fs, static_cast<TSK_OFF_T>((first_data_block + 1) * block + group * desc_size), desc_size);
    if (!desc) return std::nullopt;
    std::uint64_t table = le32(desc->data() + 0x08);
    if (desc_size >= 64) table |= le32(desc->data() + 0x28) << 32;
    const auto inode = read_fs(fs, static_cast<TSK_OFF_T>(table * block + index * inode_size),
                               static_cast<std::size_t>(std::min<std::uint64_t>(inode_size, 256)));
    if (!inode) return std::nullopt;
    const unsigned char* i = inode->data();
    auto seconds = static_cast<std::int64_t>(static_cast<std::int32_t>(le32(i + 0x10)));
    // The extra fields hold the epoch when they reach as far as the modification time's.
    if (inode_size > 128 && le16(i + 0x80) >= 0x0C)
        seconds += static_cast<std::int64_t>(le32(i + 0x88) & 3) << 32;
    return seconds;
}

// What the entry's record tells: its kind, its size (a file's or a link's), its modification time and a
// link's text. A FAT entry with no date keeps the date 0, which is no date; elsewhere 0 is 1970's first
// second.
Figures figures_of(TSK_FS_INFO& fs, const TSK_FS_NAME& n, const TSK_FS_META* meta, bool folder) {
    Figures f;
    f.kind = folder ? EntryKind::Folder : kind_of(n.type);
    if (!meta) return f;
    const EntryKind kind = kind_of(meta->type);
    // A name that says one kind and a record that says another: the record is not the name's.
    if ((kind == EntryKind::Folder) != folder) return f;
    if (!folder) f.kind = kind;
    if (kind == EntryKind::File || kind == EntryKind::Link) f.size = static_cast<std::int64_t>(meta->size);
    std::int64_t seconds = static_cast<std::int64_t>(meta->mtime);
    if (TSK_FS_TYPE_ISEXT(fs.ftype) && seconds >= (std::int64_t{1} << 31))
        seconds = ext_seconds(&fs, meta->addr).value_or(seconds);
    if (!(TSK_FS_TYPE_ISFAT(fs.ftype) && meta->mtime == 0))
        f.modified = Timestamp{seconds, std::min<std::uint32_t>(meta->mtime_nano, 999'999'999)};
    if (kind == EntryKind::Link && meta->link) f.target = meta->link;
    return f;
}

// The content hash of a file, read through the library; nothing when it cannot be read to its end, or the
// reading was stopped.
std::optional<ContentHash> hash_file(TSK_FS_FILE* file, const Hashing& hashing, std::vector<char>& block) {
    if (!file || !file->meta) return std::nullopt;
    constexpr std::size_t kBlock = 1 << 18;
    block.resize(kBlock);
    ContentHasher hasher;
    const TSK_OFF_T size = file->meta->size;
    for (TSK_OFF_T at = 0; at < size;) {
        if (hashing.stop->load(std::memory_order_relaxed)) return std::nullopt;
        const auto want = static_cast<std::size_t>(std::min<TSK_OFF_T>(kBlock, size - at));
        const ssize_t got = tsk_fs_file_read(file, at, block.data(), want, TSK_FS_FILE_READ_FLAG_NONE);
        if (got <= 0) {
            tsk_error_reset();
            return std::nullopt;
        }
        hasher.update(block.data(), static_cast<std::size_t>(got));
        at += got;
        if (hashing.read) hashing.read(static_cast<std::uint64_t>(got));
    }
    return hasher.digest();
}

} // namespace

class ImageSource::Handles {
public:
    struct FileSystem {
        FsHandle fs;
        std::string number; // in the partition table; empty for an image of one file system
        std::unordered_set<TSK_INUM_T> entered;
    };
    struct Node {
        std::size_t parent;
        std::size_t fs; // kNone for the root of a partitioned image
        TSK_INUM_T inum;
        std::string name;
        bool enter;
    };
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Declared in this order so that they close in the other.
    ImgHandle img;
    VsHandle vs;
    std::vector<FileSystem> fss;
    std::vector<Node> nodes;
};

ImageSource::ImageSource(std::string file, std::unique_ptr<Handles> handles, Hashing hashing)
    : file_(std::move(file)), h_(std::move(handles)), hashing_(std::move(hashing)) {}

ImageSource::~ImageSource() = default;

namespace {

// An image that ends before its file systems do was cut short: what it lists and counts would be wrong. A
// disc is let be: one read from a drive often lacks the run-out blocks after its last file.
void check_whole(const std::string& file, const TSK_IMG_INFO& img, const TSK_FS_INFO& fs) {
    if (!TSK_FS_TYPE_ISISO9660(fs.ftype) &&
        fs.offset + static_cast<TSK_OFF_T>(fs.block_count * fs.block_size) > img.size)
        throw SourceError(WalkFailure{file, 0, Msg::cut_short_image});
}

} // namespace

std::unique_ptr<ImageSource> ImageSource::open(const std::string& file, std::vector<WalkFailure>& unread,
                                               const Hashing& hashing) {
    auto h = std::make_unique<Handles>();
    h->img.reset(tsk_img_open_sing(file.c_str(), TSK_IMG_TYPE_RAW, 0));
    if (!h->img) throw SourceError(WalkFailure{file, 0, Msg::unreadable_medium, library_reason()});
    if (FsHandle fs = open_fs(h->img.get())) {
        check_whole(file, *h->img, *fs);
        const TSK_INUM_T root = fs->root_inum;
        h->fss.push_back({std::move(fs), {}, {root}});
        h->nodes.push_back({0, 0, root, {}, true});
        return std::unique_ptr<ImageSource>(new ImageSource(file, std::move(h), hashing));
    }
    h->vs.reset(tsk_vs_open(h->img.get(), 0, TSK_VS_TYPE_DETECT));
    tsk_error_reset();
    if (!h->vs) return nullptr;
    for (TSK_PNUM_T i = 0; i < h->vs->part_count; ++i) {
        const TSK_VS_PART_INFO* part = tsk_vs_part_get(h->vs.get(), i);
        if (!part || !(part->flags & TSK_VS_PART_FLAG_ALLOC)) continue;
        std::string number = partition_number(*h->vs, *part);
        std::string named = file;
        named.append(1, '/').append(number);
        FsHandle fs(tsk_fs_open_vol(part, TSK_FS_TYPE_DETECT));
        if (!fs) {
            unread.push_back(unread_partition(named, *part, library_reason()));
            continue;
        }
        // A file system is read within its partition: one that claims more is damaged, or the disk is, and
        // would be read into the partitions after it.
        if (fs->block_count * fs->block_size > part->len * h->vs->block_size)
            throw SourceError(WalkFailure{named, 0, Msg::partition_overflow});
        check_whole(file, *h->img, *fs);
        const TSK_INUM_T root = fs->root_inum;
        h->fss.push_back({std::move(fs), std::move(number), {root}});
    }
    if (h->fss.empty()) return nullptr;
    h->nodes.push_back({0, Handles::kNone, 0, {}, true});
    return std::unique_ptr<ImageSource>(new ImageSource(file, std::move(h), hashing));
}

void ImageSource::list(std::uint64_t key, Listing& out) {
    const Handles::Node node = h_->nodes[key];
    if (!node.enter) return;
    if (node.fs == Handles::kNone) {
        for (std::size_t i = 0; i < h_->fss.size(); ++i) {
            const TSK_FS_INFO& fs = *h_->fss[i].fs;
            h_->nodes.push_back({key, i, fs.root_inum, h_->fss[i].number, true});
            out.add(h_->fss[i].number, true, h_->nodes.size() - 1);
        }
        return;
    }
    Handles::FileSystem& f = h_->fss[node.fs];
    TSK_FS_INFO* fs = f.fs.get();
    const DirHandle dir(tsk_fs_dir_open_meta(fs, node.inum));
    if (!dir) {
        std::string reason = library_reason();
        const std::string inside = path(key).substr(file_.size());
        if (!inside.empty()) reason = inside.substr(1) + ": " + reason;
        throw SourceError(WalkFailure{file_, 0, Msg::unreadable_medium, std::move(reason)});
    }
    const bool in_root = node.inum == fs->root_inum;
    const std::size_t count = tsk_fs_dir_getsize(dir.get());
    for (std::size_t i = 0; i < count; ++i) {
        const TSK_FS_NAME* n = tsk_fs_dir_get_name(dir.get(), i);
        if (!n || !n->name || !(n->flags & TSK_FS_NAME_FLAG_ALLOC)) continue;
        const std::string_view name(n->name);
        if (name.empty() || name == "." || name == ".." || file_system_own(*fs, in_root, *n)) continue;
        // The entry's own record: its kind where the name keeps none, and its figures.
        const FileHandle file(tsk_fs_file_open_meta(fs, nullptr, n->meta_addr));
        tsk_error_reset();
        const TSK_FS_META* meta = file ? file->meta : nullptr;
        const bool folder = n->type == TSK_FS_NAME_TYPE_DIR ||
                            (n->type == TSK_FS_NAME_TYPE_UNDEF && meta && meta->type == TSK_FS_META_TYPE_DIR);
        Figures figures = figures_of(*fs, *n, meta, folder);
        if (!folder) {
            if (figures.kind == EntryKind::File && hashing_.asked() && figures.size)
                figures.hash = hash_file(file.get(), hashing_, block_);
            out.add(name, false, 0, figures);
            continue;
        }
        // A folder met a second time, as a damaged image may give, is listed and not entered again.
        const bool enter = f.entered.insert(n->meta_addr).second;
        h_->nodes.push_back({key, node.fs, n->meta_addr, std::string(name), enter});
        out.add(name, true, h_->nodes.size() - 1, figures);
    }
}

std::string ImageSource::path(std::uint64_t key) const {
    return shown_path(
        file_, key, [this](std::uint64_t k) { return h_->nodes[k].parent; },
        [this](std::uint64_t k) -> std::string_view { return h_->nodes[k].name; });
}

VolumeSpace ImageSource::space(const Alive& alive) const {
    VolumeSpace out{0, 0};
    for (const Handles::FileSystem& f : h_->fss) {
        TSK_FS_INFO* fs = f.fs.get();
        std::optional<VolumeSpace> one;
        if (TSK_FS_TYPE_ISISO9660(fs->ftype)) {
            // A disc is written whole: what its file system does not use is no space to write in.
            one = VolumeSpace{static_cast<std::int64_t>(fs->block_count * fs->block_size), 0};
        } else if (TSK_FS_TYPE_ISEXT(fs->ftype)) {
            one = ext_space(fs);
        } else if (TSK_FS_TYPE_ISFAT(fs->ftype)) {
            one = cluster_space(fs, alive);
        } else if (const auto free = free_blocks(fs, fs->first_block, fs->last_block, alive)) {
            one = VolumeSpace{static_cast<std::int64_t>(fs->block_count * fs->block_size),
                              static_cast<std::int64_t>(*free * fs->block_size)};
        }
        if (!one) return VolumeSpace{};
        out.total += one->total;
        out.free += one->free;
    }
    return out;
}

Medium ImageSource::medium() const {
    Medium m;
    m.kind = MediumKind::Image;
    m.source = file_;
    m.hashed = hashing_.asked();
    bool named = false;
    for (const Handles::FileSystem& f : h_->fss) {
        const std::string type = file_system_type(f.fs->ftype);
        if (m.filesystem.find(type) == std::string::npos)
            m.filesystem += (m.filesystem.empty() ? "" : ", ") + type;
        if (named) continue;
        const VolumeNames names = volume_names(f.fs.get());
        if (names.label.empty() && names.uuid.empty()) continue;
        m.label = names.label;
        m.uuid = names.uuid;
        named = true;
    }
    return m;
}

bool ImageSource::iso9660() const {
    return h_->fss.size() == 1 && h_->fss[0].number.empty() && TSK_FS_TYPE_ISISO9660(h_->fss[0].fs->ftype);
}

} // namespace ktb

#include "reader/image_source.h"

#include <tsk/libtsk.h>

#include <algorithm>
#include <array>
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

// What an ext2, ext3 or ext4 file system would report mounted: its blocks and the free count its
// superblock keeps, as dumpe2fs gives them.
std::optional<VolumeSpace> ext_space(TSK_FS_INFO* fs) {
    const auto sb = read_fs(fs, 1024, 1024);
    if (!sb) return std::nullopt;
    constexpr std::uint64_t k64Bit = 0x80;
    std::uint64_t free = le32(sb->data() + 0x0C);
    if (le32(sb->data() + 0x60) & k64Bit) free |= le32(sb->data() + 0x158) << 32;
    if (free > fs->block_count) return std::nullopt;
    return VolumeSpace{static_cast<std::int64_t>(fs->block_count * fs->block_size),
                       static_cast<std::int64_t>(free * fs->block_size)};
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

ImageSource::ImageSource(std::string file, std::unique_ptr<Handles> handles)
    : file_(std::move(file)), h_(std::move(handles)) {}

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

std::unique_ptr<ImageSource> ImageSource::open(const std::string& file, std::vector<WalkFailure>& unread) {
    auto h = std::make_unique<Handles>();
    h->img.reset(tsk_img_open_sing(file.c_str(), TSK_IMG_TYPE_RAW, 0));
    if (!h->img) throw SourceError(WalkFailure{file, 0, Msg::unreadable_medium, library_reason()});
    if (FsHandle fs = open_fs(h->img.get())) {
        check_whole(file, *h->img, *fs);
        const TSK_INUM_T root = fs->root_inum;
        h->fss.push_back({std::move(fs), {}, {root}});
        h->nodes.push_back({0, 0, root, {}, true});
        return std::unique_ptr<ImageSource>(new ImageSource(file, std::move(h)));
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
    return std::unique_ptr<ImageSource>(new ImageSource(file, std::move(h)));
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
        bool folder = n->type == TSK_FS_NAME_TYPE_DIR;
        if (n->type == TSK_FS_NAME_TYPE_UNDEF) {
            // A file system that keeps no type in its entries: the entry's own record tells.
            const FileHandle file(tsk_fs_file_open_meta(fs, nullptr, n->meta_addr));
            folder = file && file->meta && file->meta->type == TSK_FS_META_TYPE_DIR;
            tsk_error_reset();
        }
        if (!folder) {
            out.add(name, false);
            continue;
        }
        // A folder met a second time, as a damaged image may give, is listed and not entered again.
        const bool enter = f.entered.insert(n->meta_addr).second;
        h_->nodes.push_back({key, node.fs, n->meta_addr, std::string(name), enter});
        out.add(name, true, h_->nodes.size() - 1);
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

bool ImageSource::iso9660() const {
    return h_->fss.size() == 1 && h_->fss[0].number.empty() && TSK_FS_TYPE_ISISO9660(h_->fss[0].fs->ftype);
}

} // namespace ktb

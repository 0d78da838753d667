#include "core/scan/image_source.h"

#include "core/scan/tsk_library.h"

#include <limits>
#include <unordered_set>
#include <vector>

namespace ktb {

namespace {

struct ImgClose {
    void operator()(TSK_IMG_INFO* p) const { tsk_library().tsk_img_close(p); }
};
struct VsClose {
    void operator()(TSK_VS_INFO* p) const { tsk_library().tsk_vs_close(p); }
};
struct FsClose {
    void operator()(TSK_FS_INFO* p) const { tsk_library().tsk_fs_close(p); }
};
struct DirClose {
    void operator()(TSK_FS_DIR* p) const { tsk_library().tsk_fs_dir_close(p); }
};
struct FileClose {
    void operator()(TSK_FS_FILE* p) const { tsk_library().tsk_fs_file_close(p); }
};
using ImgHandle = std::unique_ptr<TSK_IMG_INFO, ImgClose>;
using VsHandle = std::unique_ptr<TSK_VS_INFO, VsClose>;
using FsHandle = std::unique_ptr<TSK_FS_INFO, FsClose>;
using DirHandle = std::unique_ptr<TSK_FS_DIR, DirClose>;
using FileHandle = std::unique_ptr<TSK_FS_FILE, FileClose>;

// The library's words for its last failure, which it then forgets.
std::string library_reason(const TskLibrary& tsk) {
    const char* text = tsk.tsk_error_get();
    std::string out;
    // One line, however the library broke it.
    for (const char* c = text && *text ? text : "unknown error"; *c; ++c) {
        const bool blank = *c == '\n' || *c == '\r' || *c == ' ';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : *c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    tsk.tsk_error_reset();
    return out;
}

// The file system at `offset` of the image, or in the partition; a disc that also carries another file
// system is read as the disc.
FsHandle open_fs(const TskLibrary& tsk, TSK_IMG_INFO* img) {
    FsHandle fs(tsk.tsk_fs_open_img(img, 0, TSK_FS_TYPE_DETECT));
    if (!fs) fs.reset(tsk.tsk_fs_open_img(img, 0, TSK_FS_TYPE_ISO9660_DETECT));
    tsk.tsk_error_reset();
    return fs;
}

// The partition's number as the partition table gives it: a DOS table's logical partitions count on from 5.
std::string partition_number(const TSK_VS_INFO& vs, const TSK_VS_PART_INFO& part) {
    if (vs.vstype == TSK_VS_TYPE_DOS && part.table_num > 0) return std::to_string(4 + part.table_num);
    return std::to_string(part.slot_num + 1);
}

constexpr std::string_view kVolumeLabel = " (Volume Label Entry)";

// The file system's own files, which hold no file of the person's: those the library adds ($MBR, $FAT1,
// $OrphanFiles), NTFS's and HFS+'s system files, FAT's volume label, ext's lost+found.
bool file_system_own(const TSK_FS_INFO& fs, bool in_root, const TSK_FS_NAME& n) {
    if (n.type == TSK_FS_NAME_TYPE_VIRT || n.type == TSK_FS_NAME_TYPE_VIRT_DIR) return true;
    if (!in_root) return false;
    const std::string_view name(n.name);
    if (TSK_FS_TYPE_ISNTFS(fs.ftype) || TSK_FS_TYPE_ISHFS(fs.ftype)) {
        // Both keep their system files under the first sixteen numbers.
        if (name.starts_with('$') && n.meta_addr < 16) return true;
        return name == ".HFS+ Private Directory Data\r";
    }
    if (TSK_FS_TYPE_ISFAT(fs.ftype)) return name.size() > kVolumeLabel.size() && name.ends_with(kVolumeLabel);
    if (TSK_FS_TYPE_ISEXT(fs.ftype)) return name == "lost+found";
    return false;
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

// An image that ends before its file systems do was cut short: what it lists and counts would be wrong. A
// disc is let be: one read from a drive often lacks the run-out blocks after its last file.
void ImageSource::check_whole(const std::string& file, const Handles& h) {
    for (const Handles::FileSystem& f : h.fss) {
        const TSK_FS_INFO& fs = *f.fs;
        if (!TSK_FS_TYPE_ISISO9660(fs.ftype) &&
            fs.offset + static_cast<TSK_OFF_T>(fs.block_count * fs.block_size) > h.img->size)
            throw SourceError(WalkFailure{file, 0, Msg::cut_short_image});
    }
}

ImageSource::ImageSource(std::string file, std::unique_ptr<Handles> handles)
    : file_(std::move(file)), h_(std::move(handles)) {}

ImageSource::~ImageSource() = default;

std::unique_ptr<ImageSource> ImageSource::open(const std::string& file) {
    const TskLibrary& tsk = library_for(file, tsk_library);
    auto h = std::make_unique<Handles>();
    h->img.reset(tsk.tsk_img_open_sing(file.c_str(), TSK_IMG_TYPE_RAW, 0));
    if (!h->img) throw SourceError(WalkFailure{file, 0, Msg::unreadable_medium, library_reason(tsk)});
    if (FsHandle fs = open_fs(tsk, h->img.get())) {
        const TSK_INUM_T root = fs->root_inum;
        h->fss.push_back({std::move(fs), {}, {root}});
        h->nodes.push_back({0, 0, root, {}, true});
        check_whole(file, *h);
        return std::unique_ptr<ImageSource>(new ImageSource(file, std::move(h)));
    }
    h->vs.reset(tsk.tsk_vs_open(h->img.get(), 0, TSK_VS_TYPE_DETECT));
    tsk.tsk_error_reset();
    if (!h->vs) return nullptr;
    for (TSK_PNUM_T i = 0; i < h->vs->part_count; ++i) {
        const TSK_VS_PART_INFO* part = tsk.tsk_vs_part_get(h->vs.get(), i);
        if (!part || !(part->flags & TSK_VS_PART_FLAG_ALLOC)) continue;
        FsHandle fs(tsk.tsk_fs_open_vol(part, TSK_FS_TYPE_DETECT));
        tsk.tsk_error_reset();
        // A partition without a file system the library reads (swap, an encrypted one) holds no folder.
        if (!fs) continue;
        const TSK_INUM_T root = fs->root_inum;
        h->fss.push_back({std::move(fs), partition_number(*h->vs, *part), {root}});
    }
    if (h->fss.empty()) return nullptr;
    h->nodes.push_back({0, Handles::kNone, 0, {}, true});
    check_whole(file, *h);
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
    const TskLibrary& tsk = tsk_library();
    Handles::FileSystem& f = h_->fss[node.fs];
    TSK_FS_INFO* fs = f.fs.get();
    const DirHandle dir(tsk.tsk_fs_dir_open_meta(fs, node.inum));
    if (!dir) {
        std::string reason = library_reason(tsk);
        const std::string inside = path(key).substr(file_.size());
        if (!inside.empty()) reason = inside.substr(1) + ": " + reason;
        throw SourceError(WalkFailure{file_, 0, Msg::unreadable_medium, std::move(reason)});
    }
    const bool in_root = node.inum == fs->root_inum;
    const std::size_t count = tsk.tsk_fs_dir_getsize(dir.get());
    for (std::size_t i = 0; i < count; ++i) {
        const TSK_FS_NAME* n = tsk.tsk_fs_dir_get_name(dir.get(), i);
        if (!n || !n->name || !(n->flags & TSK_FS_NAME_FLAG_ALLOC)) continue;
        const std::string_view name(n->name);
        if (name.empty() || name == "." || name == ".." || file_system_own(*fs, in_root, *n)) continue;
        bool folder = n->type == TSK_FS_NAME_TYPE_DIR;
        if (n->type == TSK_FS_NAME_TYPE_UNDEF) {
            // A file system that keeps no type in its entries: the entry's own record tells.
            const FileHandle file(tsk.tsk_fs_file_open_meta(fs, nullptr, n->meta_addr));
            folder = file && file->meta && file->meta->type == TSK_FS_META_TYPE_DIR;
            tsk.tsk_error_reset();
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
    std::vector<std::size_t> line;
    for (std::size_t k = key; k != 0; k = h_->nodes[k].parent)
        line.push_back(k);
    std::string out = file_;
    for (auto it = line.rbegin(); it != line.rend(); ++it)
        out.append(1, '/').append(h_->nodes[*it].name);
    return out;
}

namespace {

TSK_WALK_RET_ENUM count_block(const TSK_FS_BLOCK*, void* count) {
    ++*static_cast<std::uint64_t*>(count);
    return TSK_WALK_CONT;
}

} // namespace

VolumeSpace ImageSource::space() const {
    const TskLibrary& tsk = tsk_library();
    VolumeSpace out{0, 0};
    for (const Handles::FileSystem& f : h_->fss) {
        TSK_FS_INFO* fs = f.fs.get();
        const auto size = static_cast<std::int64_t>(fs->block_count * fs->block_size);
        std::uint64_t free_blocks = 0;
        // A disc is written whole: what its file system does not use is no space to write in.
        if (!TSK_FS_TYPE_ISISO9660(fs->ftype) &&
            tsk.tsk_fs_block_walk(fs, fs->first_block, fs->last_block,
                                  static_cast<TSK_FS_BLOCK_WALK_FLAG_ENUM>(TSK_FS_BLOCK_WALK_FLAG_UNALLOC |
                                                                           TSK_FS_BLOCK_WALK_FLAG_AONLY),
                                  count_block, &free_blocks) != 0) {
            tsk.tsk_error_reset();
            return VolumeSpace{};
        }
        out.total += size;
        out.free += static_cast<std::int64_t>(free_blocks * fs->block_size);
    }
    return out;
}

bool ImageSource::iso9660() const {
    return h_->fss.size() == 1 && h_->fss[0].number.empty() && TSK_FS_TYPE_ISISO9660(h_->fss[0].fs->ftype);
}

} // namespace ktb

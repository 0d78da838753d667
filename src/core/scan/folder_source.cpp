#include "core/scan/folder_source.h"

#include "core/base/directory.h"
#include "core/base/volumes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ktb {

namespace {

// An open descriptor, closed with its object.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

EntryKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

EntryKind kind_of(EntryType type) {
    switch (type) {
    case EntryType::File:
        return EntryKind::File;
    case EntryType::Directory:
        return EntryKind::Folder;
    case EntryType::Link:
        return EntryKind::Link;
    case EntryType::Other:
        break;
    }
    return EntryKind::Other;
}

// The text of the link `name` in the folder `dir`, into `out`; false when it cannot be read.
bool read_link(int dir, const char* name, std::string& out) {
    out.resize(256);
    for (;;) {
        const ssize_t n = ::readlinkat(dir, name, out.data(), out.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < out.size()) {
            out.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (out.size() >= PATH_MAX * 4) return false;
        out.resize(out.size() * 2);
    }
}

// The content hash of the file `name` in the folder `dir`, never through a link; nothing when it cannot be
// read to its end, or the reading was stopped.
std::optional<ContentHash> hash_file(int dir, const char* name, const Hashing& hashing,
                                     DescriptorHasher& hasher) {
    // Not blocking on a file that became a pipe since it was listed.
    const Fd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return hasher.hash(fd.get(), *hashing.stop, hashing.read);
}

} // namespace

// The folders of a walk, each known by its name in its parent, and a way back to any of them through open
// descriptors from the root down: the system is never handed a path longer than one name.
class FolderSource::Tree {
public:
    Tree(std::string root, Hashing hashing) : hashing_(std::move(hashing)) {
        nodes_.push_back(Node{0, 0, std::move(root)});
    }

    std::size_t add(std::size_t parent, std::string_view name) {
        nodes_.push_back(Node{parent, nodes_[parent].depth + 1, std::string(name)});
        return nodes_.size() - 1;
    }

    // The path of a folder as a person reads it: only its end, for one nested very deep.
    std::string path(std::size_t folder) const {
        const std::string& root = nodes_[0].name;
        if (folder == 0) return root;
        std::string_view shown(root);
        while (!shown.empty() && shown.back() == '/')
            shown.remove_suffix(1);
        return shown_path(
            shown, folder, [this](std::uint64_t k) { return nodes_[k].parent; },
            [this](std::uint64_t k) -> std::string_view { return nodes_[k].name; });
    }

    void list(std::size_t folder, Listing& out) {
        if (folder == 0) {
            Directory dir(nodes_[0].name);
            device_ = dir.device();
            read(dir, folder, out);
            root_fd_.emplace(::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0));
            if (root_fd_->get() < 0) throw DirectoryError(nodes_[0].name, errno);
            return;
        }
        Directory dir = open(folder);
        // Another file system mounted here, or a folder mounted here again, is another medium or a tree
        // listed elsewhere: listed, not entered.
        if (dir.mount_root() || dir.device() != device_) return;
        read(dir, folder, out);
    }

    Medium medium() const {
        Medium m;
        m.kind = MediumKind::Folder;
        m.hashed = hashing_.asked();
        const std::string& root = nodes_[0].name;
        char* real = ::realpath(root.c_str(), nullptr);
        m.source = real ? std::string(real) : root;
        std::free(real);
        if (root_fd_) {
            const VolumeIdentity v = volume_identity(device_);
            m.filesystem = v.filesystem;
            m.label = v.label;
            m.uuid = v.uuid;
        }
        return m;
    }

private:
    struct Node {
        std::size_t parent;
        std::size_t depth; // the root's is 0
        std::string name;  // on the disk; the root's whole path
    };

    void read(Directory& dir, std::size_t folder, Listing& out) {
        const int at = dir.fd();
        dir.read([&](std::string_view name, EntryType type) {
            const bool directory = type == EntryType::Directory;
            // The name is the entry's own, which ends with a NUL.
            out.add(name, directory, directory ? add(folder, name) : 0, figures(at, name.data(), type));
        });
    }

    // What statx tells of the entry `name`, never through a link. An entry gone since it was listed, or
    // replaced by one of another kind, keeps its line and has no figures.
    Figures figures(int dir, const char* name, EntryType listed) {
        Figures f;
        f.kind = kind_of(listed);
        struct statx stx {};
        if (::statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME, &stx) != 0)
            return f;
        if (!(stx.stx_mask & STATX_TYPE)) return f;
        const EntryKind kind = kind_of(static_cast<mode_t>(stx.stx_mode));
        if ((kind == EntryKind::Folder) != (f.kind == EntryKind::Folder)) return f;
        f.kind = kind;
        if (stx.stx_mask & STATX_MTIME) f.modified = Timestamp{stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec};
        if (kind == EntryKind::Link) {
            if (read_link(dir, name, target_)) f.target = target_;
        }
        if ((kind == EntryKind::File || kind == EntryKind::Link) && (stx.stx_mask & STATX_SIZE))
            f.size = static_cast<std::int64_t>(stx.stx_size);
        if (kind == EntryKind::File && hashing_.asked() && !hashing_.stop->load(std::memory_order_relaxed))
            f.hash = hash_file(dir, name, hashing_, hasher_);
        return f;
    }

    // Opens a folder below the root. The descriptors of the folders above it stay open for the next one:
    // the walk goes through a folder's subfolders one after the other, and opens only those above it that it
    // has not open yet, so a deep tree costs no more than its folders.
    Directory open(std::size_t folder) {
        if (!root_fd_) throw DirectoryError(path(folder), EBADF);
        std::vector<std::size_t> missing;
        std::size_t at = nodes_[folder].parent;
        for (; at != 0; at = nodes_[at].parent) {
            const std::size_t depth = nodes_[at].depth;
            if (depth <= open_.size() && open_[depth - 1].first == at) break;
            missing.push_back(at);
        }
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(nodes_[at].depth), open_.end());
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            const int parent = open_.empty() ? root_fd_->get() : open_.back().second.get();
            const int fd =
                ::openat(parent, nodes_[*it].name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) throw DirectoryError(path(folder), errno);
            open_.emplace_back(*it, Fd(fd));
        }
        return Directory(open_.empty() ? root_fd_->get() : open_.back().second.get(), nodes_[folder].name,
                         path(folder));
    }

    Hashing hashing_;
    DescriptorHasher hasher_;
    std::vector<Node> nodes_;
    std::optional<Fd> root_fd_;
    unsigned long long device_ = 0;
    std::vector<std::pair<std::size_t, Fd>> open_; // the folders open below the root, each in the one before
    std::string target_;                           // the last link's text, while its entry is added
};

FolderSource::FolderSource(std::string root, Hashing hashing)
    : tree_(std::make_unique<Tree>(std::move(root), std::move(hashing))) {}

FolderSource::~FolderSource() = default;

void FolderSource::list(std::uint64_t key, Listing& out) {
    tree_->list(static_cast<std::size_t>(key), out);
}

std::string FolderSource::path(std::uint64_t key) const {
    return tree_->path(static_cast<std::size_t>(key));
}

Medium FolderSource::medium() const {
    return tree_->medium();
}

} // namespace ktb

#include "core/scan/folder_source.h"

#include "core/base/directory.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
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

} // namespace

// The folders of a walk, each known by its name in its parent, and a way back to any of them through open
// descriptors from the root down: the system is never handed a path longer than one name.
class FolderSource::Tree {
public:
    explicit Tree(std::string root) { nodes_.push_back(Node{0, std::move(root)}); }

    std::size_t add(std::size_t parent, std::string_view name) {
        nodes_.push_back(Node{parent, std::string(name)});
        return nodes_.size() - 1;
    }

    // The whole path of a folder, for the messages.
    std::string path(std::size_t folder) const {
        const std::vector<std::size_t> line = from_root(folder);
        std::string out = nodes_[0].name;
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (out.empty() || out.back() != '/') out += '/';
            out += nodes_[line[i]].name;
        }
        return out;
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

private:
    struct Node {
        std::size_t parent;
        std::string name; // on the disk; the root's whole path
    };

    void read(Directory& dir, std::size_t folder, Listing& out) {
        dir.read([&](std::string_view name, EntryType type) {
            const bool directory = type == EntryType::Directory;
            out.add(name, directory, directory ? add(folder, name) : 0);
        });
    }

    // Opens a folder below the root. The descriptors of the folders above it stay open for the next one:
    // the walk goes through a folder's subfolders one after the other.
    Directory open(std::size_t folder) {
        if (!root_fd_) throw DirectoryError(path(folder), EBADF);
        const std::vector<std::size_t> line = from_root(nodes_[folder].parent);
        std::size_t keep = 0;
        while (keep < open_.size() && keep + 1 < line.size() && open_[keep].first == line[keep + 1])
            ++keep;
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(keep), open_.end());
        for (std::size_t i = keep + 1; i < line.size(); ++i) {
            const int parent = open_.empty() ? root_fd_->get() : open_.back().second.get();
            const int fd =
                ::openat(parent, nodes_[line[i]].name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) throw DirectoryError(path(folder), errno);
            open_.emplace_back(line[i], Fd(fd));
        }
        return Directory(open_.empty() ? root_fd_->get() : open_.back().second.get(), nodes_[folder].name,
                         path(folder));
    }

    // The folder and those above it, the root first.
    std::vector<std::size_t> from_root(std::size_t folder) const {
        std::vector<std::size_t> line{folder};
        while (line.back() != 0)
            line.push_back(nodes_[line.back()].parent);
        return {line.rbegin(), line.rend()};
    }

    std::vector<Node> nodes_;
    std::optional<Fd> root_fd_;
    unsigned long long device_ = 0;
    std::vector<std::pair<std::size_t, Fd>> open_; // the folders open below the root, each in the one before
};

FolderSource::FolderSource(std::string root) : tree_(std::make_unique<Tree>(std::move(root))) {}

FolderSource::~FolderSource() = default;

void FolderSource::list(std::uint64_t key, Listing& out) {
    tree_->list(static_cast<std::size_t>(key), out);
}

std::string FolderSource::path(std::uint64_t key) const {
    return tree_->path(static_cast<std::size_t>(key));
}

} // namespace ktb

#include "core/scan/walk.h"

#include "core/base/directory.h"
#include "core/base/text_fold.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ktb {

namespace {

// The line form of the bytes from `from` on: ASCII letters in lower case, and a line break that a name may
// hold turned into '?', so that one entry always gives one line.
void to_line_form(std::string& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        s[i] = c == '\r' || c == '\n' ? '?' : static_cast<char>(ascii_lower(c));
    }
}

// A folder's line form below the root is cut like a line: past kContentsLineLength characters every line
// under it reads the same, and a tree nested very deep keeps no longer texts than that.
void cut_prefix(std::string& prefix) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((static_cast<unsigned char>(prefix[i]) & 0xC0) != 0x80 && chars++ == kContentsLineLength) {
            prefix.resize(i);
            return;
        }
}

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

// The folders of a walk, each known by its name in its parent, and a way back to any of them through open
// descriptors from the root down: the system is never handed a path longer than one name.
class FolderTree {
public:
    explicit FolderTree(std::string root) { nodes_.push_back(Node{0, std::move(root), {}}); }

    std::size_t add(std::size_t parent, std::string name, std::string prefix) {
        nodes_.push_back(Node{parent, std::move(name), std::move(prefix)});
        return nodes_.size() - 1;
    }
    std::size_t size() const { return nodes_.size(); }
    // The line form of a folder below the root, taken once, when the folder is read.
    std::string take_prefix(std::size_t folder) { return std::exchange(nodes_[folder].prefix, {}); }

    // The whole path of a folder, for the messages.
    std::string path(std::size_t folder) const {
        std::vector<std::size_t> line = from_root(folder);
        std::string out = nodes_[0].name;
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (out.empty() || out.back() != '/') out += '/';
            out += nodes_[line[i]].name;
        }
        return out;
    }

    // Opens a folder below the root. The descriptors of the folders above it stay open for the next one:
    // the walk goes through a folder's subfolders one after the other.
    Directory open(std::size_t folder, int root_fd) {
        const std::vector<std::size_t> line = from_root(nodes_[folder].parent);
        std::size_t keep = 0;
        while (keep < open_.size() && keep + 1 < line.size() && open_[keep].first == line[keep + 1])
            ++keep;
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(keep), open_.end());
        for (std::size_t i = keep + 1; i < line.size(); ++i) {
            const int parent = open_.empty() ? root_fd : open_.back().second.get();
            const int fd =
                ::openat(parent, nodes_[line[i]].name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) throw DirectoryError(path(folder), errno);
            open_.emplace_back(line[i], Fd(fd));
        }
        return Directory(open_.empty() ? root_fd : open_.back().second.get(), nodes_[folder].name,
                         path(folder));
    }

private:
    struct Node {
        std::size_t parent;
        std::string name;   // on the disk; the root's whole path
        std::string prefix; // the line form of the folder below the root, ending with '\'
    };
    // The folder and those above it, the root first.
    std::vector<std::size_t> from_root(std::size_t folder) const {
        std::vector<std::size_t> line{folder};
        while (line.back() != 0)
            line.push_back(nodes_[line.back()].parent);
        return {line.rbegin(), line.rend()};
    }

    std::vector<Node> nodes_;
    std::vector<std::pair<std::size_t, Fd>> open_; // the folders open below the root, each in the one before
};

} // namespace

void append_contents_line(std::string& out, std::string_view prefix, std::string_view text) {
    const std::size_t start = out.size();
    out.append(prefix);
    out.append(text);
    to_line_form(out, start);
    // The cut counts characters, so it never splits one: the texts are valid UTF-8.
    std::size_t chars = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
        if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) continue;
        if (chars++ == kContentsLineLength) {
            out.resize(i);
            break;
        }
    }
    out.append("\r\n");
}

WalkResult walk_contents(const std::string& root, const std::atomic<bool>& stop, const FolderVisit& visit) {
    WalkResult result;
    FolderTree tree(root);
    std::optional<Fd> root_fd;
    std::optional<unsigned long long> device;
    auto stopped = [&] { return result.stopped = stop.load(std::memory_order_relaxed); };

    // The folders in the order they were found are the queue: breadth first.
    for (std::size_t folder = 0; folder < tree.size() && !stopped(); ++folder) {
        if (visit) visit(result.lines, folder == 0 ? root : tree.path(folder));
        std::vector<DirEntry> entries;
        try {
            if (folder == 0) {
                // The root may be reached through a link, as a chosen folder may; nothing below it is.
                Directory dir(root);
                device = dir.device();
                entries = dir.read();
                root_fd.emplace(::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0));
                if (root_fd->get() < 0) throw DirectoryError(root, errno);
            } else {
                Directory dir = tree.open(folder, root_fd->get());
                // Another file system mounted here, or a folder mounted here again, is another medium or a
                // tree listed elsewhere: listed, not entered.
                if (dir.mount_root() || dir.device() != *device) continue;
                entries = dir.read();
            }
        } catch (const DirectoryError& e) {
            result.failure = WalkFailure{e.path(), e.error()};
            break;
        }
        sort_listing(entries);
        const std::string prefix = tree.take_prefix(folder);
        for (const DirEntry& e : entries) {
            if (stopped()) return result;
            append_contents_line(result.contents, prefix, e.text);
            ++result.lines;
            if (!e.directory) continue;
            std::string below = prefix;
            below.append(e.text, 1, e.text.size() - 2); // the name without its brackets
            to_line_form(below, prefix.size());
            below += '\\';
            cut_prefix(below);
            tree.add(folder, e.name, std::move(below));
        }
    }
    return result;
}

std::vector<std::string> contents_lines(std::string_view contents) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find("\r\n", start);
        if (end == std::string_view::npos) end = contents.size();
        out.emplace_back(contents.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

} // namespace ktb

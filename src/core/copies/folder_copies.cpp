#include "core/copies/folder_copies.h"

#include "core/base/content_hash.h"
#include "core/base/directory.h"
#include "core/base/text_fold.h"
#include "core/copies/kept_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace ktb {

namespace {

std::string joined(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (!out.empty() && out.back() != '/') out += '/';
    return out.append(name);
}

// A file's size and name, its ASCII letters folded: what a file without a hash is matched by.
std::string name_and_size(std::int64_t size, std::string_view name) {
    std::string key = std::to_string(size);
    key += '/'; // no name holds one
    for (const char c : name)
        key += static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    return key;
}

std::string_view name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// The regular files of the folder, and of its folders when `recursive` (never those of another file system
// mounted inside, never through a link), each by its path below the folder and its size.
std::vector<FolderFile> list_files(const std::string& root, bool recursive, std::vector<WalkFailure>& unread,
                                   const std::atomic<bool>& stop) {
    std::vector<FolderFile> out;
    struct Open {
        std::unique_ptr<Directory> dir;
        std::string below;
        std::vector<DirEntry> entries;
        std::size_t next = 0;
    };
    const auto read = [&](Open& folder) {
        folder.entries = folder.dir->read();
        sort_listing(folder.entries);
        for (const DirEntry& e : folder.entries) {
            if (e.type == EntryType::Directory || e.type == EntryType::Link) continue;
            struct stat st {};
            const std::string below = folder.below.empty() ? e.name : folder.below + '/' + e.name;
            if (::fstatat(folder.dir->fd(), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                unread.push_back(WalkFailure{joined(root, below), errno, Msg::copies_unread_file});
                continue;
            }
            if (S_ISREG(st.st_mode))
                out.push_back(FolderFile{below, st.st_size, std::nullopt, Basis::Hash, {}});
        }
    };
    std::vector<Open> open;
    open.push_back(Open{std::make_unique<Directory>(root), std::string(), {}, 0});
    const unsigned long long device = open.back().dir->device();
    read(open.back());
    while (!open.empty() && !stop.load()) {
        Open& at = open.back();
        if (!recursive || at.next == at.entries.size()) {
            open.pop_back();
            continue;
        }
        const DirEntry& e = at.entries[at.next++];
        if (e.type != EntryType::Directory) continue;
        const std::string below = at.below.empty() ? e.name : at.below + '/' + e.name;
        try {
            Open inner{std::make_unique<Directory>(at.dir->fd(), e.name, joined(root, below)), below, {}, 0};
            // Another file system mounted here is another medium.
            if (inner.dir->mount_root() || inner.dir->device() != device) continue;
            read(inner);
            open.push_back(std::move(inner));
        } catch (const DirectoryError& error) {
            unread.push_back(WalkFailure{error.path(), error.error()});
        }
    }
    return out;
}

// Opens the folder's files one after the other, each from its own folder's descriptor, never through a link.
class FileOpener {
public:
    explicit FileOpener(const std::string& root)
        : root_(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~FileOpener() {
        close_folder();
        if (root_ >= 0) ::close(root_);
    }
    FileOpener(const FileOpener&) = delete;
    FileOpener& operator=(const FileOpener&) = delete;

    // A descriptor of the file at `path` below the root, or -1 with errno set.
    int open(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        if (folder != folder_path_ || folder_ < 0) {
            close_folder();
            folder_ = ::fcntl(root_, F_DUPFD_CLOEXEC, 0);
            for (std::size_t from = 0; folder_ >= 0 && from < folder.size();) {
                std::size_t to = folder.find('/', from);
                if (to == std::string::npos) to = folder.size();
                const int next = ::openat(folder_, folder.substr(from, to - from).c_str(),
                                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                const int error = errno;
                ::close(folder_);
                folder_ = next;
                errno = error;
                from = to + 1;
            }
            if (folder_ < 0) return -1;
            folder_path_ = folder;
        }
        // Not blocking: what was a file at the listing may be a pipe by now.
        return ::openat(folder_, std::string(name_of(path)).c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }

private:
    void close_folder() {
        if (folder_ >= 0) ::close(folder_);
        folder_ = -1;
    }
    int root_;
    int folder_ = -1;
    std::string folder_path_;
};

// What a catalogue's records hold of the folder's files.
struct Held {
    // By size, the hashes of the files of that size that have one, and their records.
    std::unordered_map<std::int64_t, std::vector<std::pair<ContentHash, std::uint32_t>>> hashed;
    // For each file of the folder, the records holding one of its name and size without a hash, and those
    // holding one with a hash (which count only when the folder's file cannot be hashed).
    std::vector<std::vector<std::uint32_t>> bare, named;
};

} // namespace

FolderCopies folder_copies(const std::vector<QString>& catalogues, const std::string& folder,
                           const FolderCopiesOptions& options, const std::atomic<bool>& stop,
                           const FolderProgress& progress) {
    FolderCopies out;
    out.files = list_files(folder, options.recursive, out.unread, stop);
    std::unordered_set<std::int64_t> sizes;
    std::unordered_map<std::string, std::vector<std::uint32_t>> by_name;
    for (std::uint32_t i = 0; i < out.files.size(); ++i) {
        sizes.insert(out.files[i].size);
        by_name[name_and_size(out.files[i].size, name_of(out.files[i].path))].push_back(i);
    }

    // The catalogues, one after the other; one that fails part way gives nothing.
    Held held;
    held.bare.resize(out.files.size());
    held.named.resize(out.files.size());
    bool every_hashed = true;
    for (std::size_t c = 0; c < catalogues.size() && !stop.load(); ++c) {
        Held mine;
        mine.bare.resize(out.files.size());
        mine.named.resize(out.files.size());
        std::vector<CopyRecord> records;
        std::vector<Row> without;
        bool hashed = true;
        const auto first = static_cast<std::uint32_t>(out.records.size());
        try {
            const auto catalogue = Catalogue::open(catalogues[c], Catalogue::Access::ReadOnly,
                                                   sql::Patience{options.busy_ms, &stop});
            const sql::ReadTransaction snapshot(catalogue->db());
            const std::vector<ScannedRecord> scanned = scanned_records(*catalogue, &without);
            RecordFiles files(*catalogue);
            for (std::size_t r = 0; r < scanned.size() && !stop.load(); ++r) {
                const auto record = static_cast<std::uint32_t>(first + r);
                records.push_back(CopyRecord{static_cast<int>(c), scanned[r].row.id, scanned[r].row.text(NUM),
                                             scanned[r].row.bas});
                hashed = hashed && scanned[r].hashed;
                files.read(scanned[r], 0, false, [&](const KeptFile& f) {
                    if (!sizes.contains(f.size)) return;
                    if (f.hash) mine.hashed[f.size].emplace_back(*f.hash, record);
                    const auto it = by_name.find(name_and_size(f.size, f.name));
                    if (it == by_name.end()) return;
                    for (const std::uint32_t i : it->second)
                        (f.hash ? mine.named : mine.bare)[i].push_back(record);
                });
                if (progress)
                    progress(CopiesStep::Reading, static_cast<std::int64_t>(r + 1),
                             static_cast<std::int64_t>(scanned.size()));
            }
        } catch (const std::exception&) {
            if (!stop.load())
                out.skipped.push_back(SkippedPlace{static_cast<int>(c), std::current_exception()});
            continue;
        }
        out.records.insert(out.records.end(), records.begin(), records.end());
        every_hashed = every_hashed && hashed;
        for (auto& [size, list] : mine.hashed) {
            auto& into = held.hashed[size];
            into.insert(into.end(), list.begin(), list.end());
        }
        for (std::size_t i = 0; i < out.files.size(); ++i) {
            held.bare[i].insert(held.bare[i].end(), mine.bare[i].begin(), mine.bare[i].end());
            held.named[i].insert(held.named[i].end(), mine.named[i].begin(), mine.named[i].end());
        }
        if (!without.empty()) {
            UnenteredRecords u{static_cast<int>(c), {}};
            for (const Row& r : without)
                u.numbers.push_back(r.text(NUM));
            out.unentered.push_back(std::move(u));
        }
    }

    // The folder's files that a file with a hash may hold: only those are read.
    std::int64_t total = 0, done = 0;
    for (const FolderFile& f : out.files)
        if (held.hashed.contains(f.size)) total += f.size;
    std::vector<char> unreadable(out.files.size(), 0);
    {
        FileOpener opener(folder);
        using Clock = std::chrono::steady_clock;
        Clock::time_point told = Clock::now();
        for (std::size_t i = 0; i < out.files.size() && !stop.load(); ++i) {
            FolderFile& f = out.files[i];
            if (!held.hashed.contains(f.size)) continue;
            const int fd = opener.open(f.path);
            int error = 0;
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0)
                error = errno;
            else if (!S_ISREG(st.st_mode))
                error = EINVAL;
            if (fd >= 0 && error == 0) {
                f.hash = hash_descriptor(
                    fd, stop,
                    [&](std::uint64_t bytes) {
                        done += static_cast<std::int64_t>(bytes);
                        if (progress && Clock::now() - told >= std::chrono::milliseconds(100)) {
                            told = Clock::now();
                            progress(CopiesStep::Hashing, done, total);
                        }
                    },
                    &error);
            }
            if (fd >= 0) ::close(fd);
            if (stop.load()) break;
            if (!f.hash) {
                unreadable[i] = 1;
                out.unread.push_back(
                    WalkFailure{joined(folder, f.path), error ? error : EIO, Msg::copies_unread_file});
            }
        }
        if (progress && total > 0 && !stop.load()) progress(CopiesStep::Hashing, total, total);
    }
    if (stop.load()) {
        out = FolderCopies();
        out.stopped = true;
        return out;
    }

    for (std::size_t i = 0; i < out.files.size(); ++i) {
        FolderFile& f = out.files[i];
        std::vector<std::uint32_t> by_hash;
        if (f.hash)
            if (const auto it = held.hashed.find(f.size); it != held.hashed.end())
                for (const auto& [hash, record] : it->second)
                    if (hash == *f.hash) by_hash.push_back(record);
        std::vector<std::uint32_t> by_name = held.bare[i];
        // A file that could not be read is matched by its name and size alone, with whatever file holds it.
        if (unreadable[i]) by_name.insert(by_name.end(), held.named[i].begin(), held.named[i].end());
        std::sort(by_hash.begin(), by_hash.end());
        std::sort(by_name.begin(), by_name.end());
        std::set_union(by_hash.begin(), by_hash.end(), by_name.begin(), by_name.end(),
                       std::back_inserter(f.records));
        f.records.erase(std::unique(f.records.begin(), f.records.end()), f.records.end());
        const bool named_alone = std::any_of(by_name.begin(), by_name.end(), [&](std::uint32_t r) {
            return !std::binary_search(by_hash.begin(), by_hash.end(), r);
        });
        // Held nowhere: said by name and size where some medium, or this file, has no hash to compare.
        f.basis = named_alone || (f.records.empty() && (!every_hashed || unreadable[i])) ? Basis::NameSize
                                                                                         : Basis::Hash;
    }
    std::sort(out.files.begin(), out.files.end(), [](const FolderFile& a, const FolderFile& b) {
        if (a.records.size() != b.records.size()) return a.records.size() < b.records.size();
        return a.path < b.path;
    });
    std::sort(out.skipped.begin(), out.skipped.end(),
              [](const SkippedPlace& a, const SkippedPlace& b) { return a.place < b.place; });
    return out;
}

} // namespace ktb

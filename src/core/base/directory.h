#pragma once
// Reading a folder as the file lists show it: every entry but "." and "..", hidden ones included, a folder
// as its name in brackets, a symbolic link as an entry of its own name that is never followed.
#include "core/texts/localized_error.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// What an entry is, as the folder itself tells it (a link is not looked through).
enum class EntryType { File, Directory, Link, Other };

struct DirEntry {
    std::string name; // as stored on the disk
    std::string text; // as the list shows it: valid UTF-8, a folder in brackets
    bool directory = false;
    EntryType type = EntryType::File;
};

// A folder that cannot be read: its path and the system's reason.
class DirectoryError : public LocalizedError {
public:
    DirectoryError(const std::string& path, int error);
    const std::string& path() const { return path_; }
    int error() const { return error_; }

private:
    std::string path_;
    int error_;
};

// An open folder, closed with its object.
class Directory {
public:
    // Opens the folder `path`; with `follow_link` false a symbolic link in its place is refused, so a walk
    // never leaves the tree it was given. Throws DirectoryError.
    explicit Directory(const std::string& path, bool follow_link = true);
    // Opens the folder `name` of the folder open as the descriptor `parent`, never through a link. `path` is
    // its whole path, for the messages alone: the system is given no more than the name, so a tree may nest
    // deeper than any path the system takes. Throws DirectoryError.
    Directory(int parent, const std::string& name, std::string path);
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // The folder's descriptor, while the folder is open.
    int fd() const;
    // The file system the folder lies on.
    unsigned long long device() const { return device_; }
    // True when a file system is mounted on the folder, one of another device or a part of the same one
    // mounted again elsewhere (a bind mount).
    bool mount_root() const { return mount_root_; }
    // Every entry in the order the system gives; the type comes from the entry itself wherever the file
    // system gives it, so reading costs no look-up per file. Throws DirectoryError.
    std::vector<DirEntry> read();
    // The same, each entry handed to `each` as its name and type, with nothing kept. Throws DirectoryError.
    void read(const std::function<void(std::string_view name, EntryType type)>& each);

private:
    void take(int fd);

    std::string path_;
    void* dir_ = nullptr; // the system's folder stream
    unsigned long long device_ = 0;
    bool mount_root_ = false;
};

// The list order: the entry texts compared with the ASCII letters folded to lower case, ties by bytes.
bool list_less(std::string_view a, std::string_view b);
void sort_listing(std::vector<DirEntry>& entries);

// The entries of the folder `path` in list order. Throws DirectoryError.
std::vector<DirEntry> read_directory(const std::string& path);

// A name as valid UTF-8: each byte that is no part of a UTF-8 character becomes U+FFFD.
std::string valid_utf8(std::string_view name);

} // namespace ktb

/*
 * Opens folders by path or relative to an open parent, and lists what they hold. Both constructors
 * hand their descriptor to take(), which records device and mount state and then wraps the
 * descriptor in a directory stream. The callback form of read() walks that stream, and the vector
 * form builds on it by adding the display text. The stream is not rewound, so a further read()
 * goes on where the last one stopped.
 */
#include "core/base/directory.h"

#include "core/base/text_fold.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ktb {

namespace {

EntryType entry_type(unsigned char d_type) {
    switch (d_type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK:
        return EntryType::Link;
    default:
        return EntryType::Other;
    }
}

EntryType mode_type(mode_t mode) {
    if (S_ISREG(mode)) return EntryType::File;
    if (S_ISDIR(mode)) return EntryType::Directory;
    if (S_ISLNK(mode)) return EntryType::Link;
    return EntryType::Other;
}

} // namespace

// The message gets a readable form of the path, while path_ keeps the bytes as given.
DirectoryError::DirectoryError(const std::string& path, int error)
    : LocalizedError(Msg::unreadable_folder, QString::fromUtf8(valid_utf8(path)), SystemCause{error}),
      path_(path), error_(error) {}

Directory::Directory(const std::string& path, bool follow_link) : path_(path) {
    // O_NOFOLLOW concerns the last component alone; links earlier in the path are still followed.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
    take(::open(path.c_str(), flags));
}

Directory::Directory(int parent, const std::string& name, std::string path) : path_(std::move(path)) {
    take(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
}

// Takes ownership of fd. A later failure has to close it here, since the destructor does not run
// for an object whose constructor threw.
void Directory::take(int fd) {
    if (fd < 0) throw DirectoryError(path_, errno);
    // The mount table need not be read: the system marks the root of every mount, a bind mount of a folder
    // of the same file system included, which the device number alone cannot tell.
    struct statx stx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &stx) == 0) {
        device_ = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        // The mask tells whether the system reports this attribute at all; where it does not, the
        // folder counts as no mount root.
        mount_root_ = (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                      (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    } else {
        // Without statx the device is still found, but mount_root_ keeps its default of false.
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            // Saved first, because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            throw DirectoryError(path_, err);
        }
        device_ = st.st_dev;
    }
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        throw DirectoryError(path_, err);
    }
    // From here the stream owns the descriptor, and closedir releases both.
    dir_ = d;
}

Directory::~Directory() {
    if (dir_) ::closedir(static_cast<DIR*>(dir_));
}

int Directory::fd() const {
    // The descriptor still belongs to the stream, so a caller must not close it.
    return ::dirfd(static_cast<DIR*>(dir_));
}

void Directory::read(const std::function<void(std::string_view name, EntryType type)>& each) {
    DIR* d = static_cast<DIR*>(dir_);
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared on each round because the callback may have set it.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            if (errno != 0) throw DirectoryError(path_, errno);
            break;
        }
        // The view points into the stream's own entry, which the next readdir may overwrite; a
        // callback that keeps the name must copy it.
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        EntryType type = entry_type(e->d_type);
        if (e->d_type == DT_UNKNOWN) {
            // Only where the file system keeps no type in its entries; a link still counts as no folder.
            struct stat st {};
            // An entry that cannot be examined, such as one deleted meanwhile, is reported as
            // Other and does not stop the listing.
            type = ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? mode_type(st.st_mode)
                                                                                   : EntryType::Other;
        }
        each(name, type);
    }
}

std::vector<DirEntry> Directory::read() {
    std::vector<DirEntry> out;
    read([&](std::string_view name, EntryType type) {
        const bool directory = type == EntryType::Directory;
        DirEntry entry;
        entry.name.assign(name);
        entry.directory = directory;
        entry.type = type;
        const std::string shown = valid_utf8(name);
        // The bracket takes part in the sorting: '[' (0x5B) lies after the digits and before the
        // lower-case letters, so "[src]" comes after "1.txt" but ahead of "alpha".
        entry.text = directory ? "[" + shown + "]" : shown;
        out.push_back(std::move(entry));
    });
    return out;
}

bool list_less(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = ascii_lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = ascii_lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Reached only by texts that differ at most in ASCII case; "A" then precedes "a", and
    // identical texts compare as not less, as std::sort requires.
    return a < b;
}

void sort_listing(std::vector<DirEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return list_less(a.text, b.text); });
}

std::vector<DirEntry> read_directory(const std::string& path) {
    Directory dir(path);
    std::vector<DirEntry> entries = dir.read();
    sort_listing(entries);
    return entries;
}

std::string valid_utf8(std::string_view name) {
    // Pure ASCII is already valid and skips the round trip through UTF-16.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(name);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdString();
}

} // namespace ktb

#include "core/scan/medium.h"

#include "core/base/native_path.h"
#include "core/scan/archive_source.h"
#include "core/scan/folder_source.h"
#include "core/scan/image_source.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb {

namespace {

// True when `root` is a file to read as an image or an archive: anything but a folder that can be stat'ed.
bool is_file(const std::string& root) {
    struct stat st {};
    return ::stat(root.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A file the person may read, or the system's reason why not.
void check_readable(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SourceError(WalkFailure{file, errno, Msg::unreadable_medium, {}});
    ::close(fd);
}

} // namespace

std::unique_ptr<TreeSource> open_medium(const std::string& root, const std::atomic<bool>& stop) {
    if (!is_file(root)) return std::make_unique<FolderSource>(root);
    check_readable(root);
    if (std::unique_ptr<ImageSource> image = ImageSource::open(root)) {
        // The disc's names as Rock Ridge and Joliet give them, which libarchive reads; the disc's own
        // reading where it cannot.
        if (image->iso9660()) try {
                if (std::unique_ptr<ArchiveSource> disc = ArchiveSource::open(root, stop)) return disc;
            } catch (const SourceError&) {
            }
        return image;
    }
    if (std::unique_ptr<ArchiveSource> archive = ArchiveSource::open(root, stop)) return archive;
    throw SourceError(WalkFailure{root, 0, Msg::not_medium_file, {}});
}

void check_medium_file(const QString& file) {
    const std::atomic<bool> stop{false};
    try {
        const std::string root = native_path(file).toStdString();
        check_readable(root);
        if (ImageSource::open(root)) return;
        if (ArchiveSource::open(root, stop)) return;
        throw SourceError(WalkFailure{root, 0, Msg::not_medium_file, {}});
    } catch (const SourceError& e) {
        throw_walk_failure(e.failure());
    }
}

WalkResult walk_medium(const std::string& root, const std::atomic<bool>& stop, const FolderVisit& visit) {
    std::unique_ptr<TreeSource> source;
    try {
        source = open_medium(root, stop);
    } catch (const SourceError& e) {
        WalkResult result;
        result.failure = e.failure();
        return result;
    }
    return walk_tree(*source, stop, visit);
}

VolumeSpace medium_space(const QString& root) {
    const std::string path = native_path(root).toStdString();
    if (!is_file(path)) return volume_space(root);
    try {
        if (const std::unique_ptr<ImageSource> image = ImageSource::open(path)) return image->space();
    } catch (const SourceError&) {
    }
    return VolumeSpace{};
}

} // namespace ktb

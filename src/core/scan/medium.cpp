#include "core/scan/medium.h"

#include "core/base/native_path.h"
#include "core/scan/reader_process.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb {

namespace {

// True when `root` is a file to read as an image or an archive: anything but a folder that can be stat'ed.
bool is_file(const std::string& root) {
    struct stat st {};
    return ::stat(root.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A file the person may read, or the system's reason why not. A named pipe with no writer yet is not waited
// for here.
std::optional<WalkFailure> unreadable(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return WalkFailure{file, errno, Msg::unreadable_medium, {}};
    ::close(fd);
    return std::nullopt;
}

} // namespace

void check_medium_file(const QString& file) {
    const std::string path = native_path(file).toStdString();
    std::optional<WalkFailure> failure = unreadable(path);
    if (!failure) failure = reader_check(path, Reader{reader_program(), kQuickSilence});
    if (failure) throw_walk_failure(*failure);
}

WalkResult walk_medium(const std::string& root, const std::atomic<bool>& stop, const FolderVisit& visit,
                       const WalkOptions& options) {
    if (!is_file(root)) return walk_contents(root, stop, visit, options);
    if (std::optional<WalkFailure> failure = unreadable(root)) {
        WalkResult result;
        result.failure = std::move(failure);
        return result;
    }
    return reader_walk(root, stop, visit, Reader{}, options);
}

VolumeSpace medium_space(const QString& root) {
    const std::string path = native_path(root).toStdString();
    if (!is_file(path)) return volume_space(root);
    if (unreadable(path)) return VolumeSpace{};
    return reader_space(path, Reader{reader_program(), kQuickSilence});
}

} // namespace ktb

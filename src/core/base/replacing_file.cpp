#include "core/base/replacing_file.h"

#include "core/base/write_parts.h"
#include "core/texts/localized_error.h"

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ktb {

namespace {

constexpr int kNameTries = 100;

QByteArray folder_of(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.first(slash);
}

QByteArray random_name_beside(const QByteArray& target) {
    return target + '.' + QByteArray::number(QRandomGenerator::global()->generate() % 0x1000000, 16);
}

} // namespace

ReplacingFile::ReplacingFile(const QByteArray& path, QString shown)
    : shown_(std::move(shown)), target_(path) {
    struct stat old {};
    bool exists = ::lstat(target_.constData(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode)) {
        // A link is followed to the file it names, when there is one.
        exists = ::stat(target_.constData(), &old) == 0;
        if (exists) {
            char resolved[PATH_MAX];
            if (!::realpath(target_.constData(), resolved)) fail(errno);
            target_ = resolved;
        }
    }
    if (exists && S_ISDIR(old.st_mode)) fail(EISDIR);
    if (exists && ::access(target_.constData(), W_OK) != 0) fail(errno);
    // An unnamed file is given its name through its entry under /proc (linking it by its descriptor needs a
    // privilege), so without /proc it could not be named at all.
    if (::access("/proc/self/fd", X_OK) == 0)
        fd_ = ::open(folder_of(target_).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    else
        errno = EOPNOTSUPP;
    if (fd_ < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
        for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
            temp_ = random_name_beside(target_);
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) fail(errno);
        }
        if (fd_ < 0) fail(EEXIST);
    }
    // A replaced file keeps its permissions; a new one has those of any new file.
    if (exists && ::fchmod(fd_, old.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        if (!temp_.isEmpty()) ::unlink(temp_.constData());
        fail(error);
    }
}

ReplacingFile::~ReplacingFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
}

void ReplacingFile::fail(int error) const {
    throw LocalizedError(Msg::cannot_write, shown_, SystemCause{error});
}

void ReplacingFile::write(std::span<const std::string_view> parts) {
    if (const int error = write_parts(fd_, parts)) fail(error);
}

void ReplacingFile::link_beside() {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int i = 0; i < kNameTries; ++i) {
        temp_ = random_name_beside(target_);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp_.constData(), AT_SYMLINK_FOLLOW) == 0) return;
        const int error = errno;
        temp_.clear();
        if (error != EEXIST) fail(error);
    }
    fail(EEXIST);
}

void ReplacingFile::commit(bool sync) {
    if (sync && ::fsync(fd_) != 0) fail(errno);
    // A name of its own first, then the one it replaces: the system renames whole or not at all.
    if (temp_.isEmpty()) link_beside();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 || std::rename(temp_.constData(), target_.constData()) != 0) {
        const int error = errno;
        ::unlink(temp_.constData());
        fail(error);
    }
    temp_.clear();
}

} // namespace ktb

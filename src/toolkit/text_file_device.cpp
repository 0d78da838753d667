#include "toolkit/text_file_device.h"

#include "texts/localized_error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb {

namespace {
constexpr std::size_t kPiece = 256 * 1024;
constexpr int kNameTries = 100;
} // namespace

// Not QSaveFile: it forces the whole file to the disk before the rename, which takes as long again as the
// listing; a listing is a copy of what the catalogue holds and needs no more than an all-or-nothing rename.
TextFileDevice::TextFileDevice(const QString& path) : path_(path) {
    const QFileInfo info(path);
    // A link is followed: the file it names is replaced, and the link stays.
    final_ = QFile::encodeName(info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
    struct stat old {};
    const bool exists = ::stat(final_.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) fail(EISDIR);
    if (exists && ::access(final_.constData(), W_OK) != 0) fail(errno);
    for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
        temp_ = final_ + '.' + QByteArray::number(QRandomGenerator::global()->generate() % 0x1000000, 16);
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) fail(errno);
    }
    if (fd_ < 0) fail(EEXIST);
    // A replaced file keeps its permissions; a new one has those of any new file.
    if (exists && ::fchmod(fd_, old.st_mode & 07777) != 0) fail(errno);
    pending_.reserve(kPiece + 4096);
}

TextFileDevice::~TextFileDevice() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.constData());
}

void TextFileDevice::fail(int error) const {
    throw LocalizedError(Msg::cannot_write, path_, QString::fromLocal8Bit(std::strerror(error)));
}

void TextFileDevice::write_line(std::string_view utf8) {
    pending_.append(utf8);
    pending_.append("\r\n", 2);
    if (pending_.size() >= kPiece) flush();
}

std::size_t TextFileDevice::write_lines(std::string_view prefix, std::string_view text) {
    // Straight into the pending piece: the contents of a detailed listing are most of its bytes.
    std::size_t n = 0;
    for_each_line(text, [&](std::string_view l) {
        pending_.append(prefix);
        pending_.append(l);
        pending_.append("\r\n", 2);
        if (pending_.size() >= kPiece) flush();
        ++n;
    });
    return n;
}

void TextFileDevice::flush() {
    for (std::size_t done = 0; done < pending_.size();) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write is tried again: the call after it is the one that tells the cause (disk full, ...).
        if (n <= 0) fail(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
}

void TextFileDevice::close() {
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(temp_.constData(), final_.constData()) != 0) {
        const int error = errno;
        ::unlink(temp_.constData());
        fail(error);
    }
}

} // namespace ktb

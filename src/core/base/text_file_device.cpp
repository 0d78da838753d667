#include "core/base/text_file_device.h"

#include "core/base/stream_device.h"
#include "core/texts/localized_error.h"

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
    writer_ =
        std::make_unique<WriteBehind>([this](const char* data, std::size_t size) { write_out(data, size); });
}

TextFileDevice::~TextFileDevice() {
    writer_.reset();
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.constData());
}

void TextFileDevice::fail(int error) const {
    throw LocalizedError(Msg::cannot_write, path_, QString::fromLocal8Bit(std::strerror(error)));
}

void TextFileDevice::write_line(std::string_view utf8) {
    writer_->write_line(utf8);
}

void TextFileDevice::write_lines(std::string_view prefix, std::string_view text) {
    writer_->write_lines(prefix, text);
}

// In the writing thread, and from close() for the last piece.
void TextFileDevice::write_out(const char* data, std::size_t size) {
    write_all(fd_, path_, std::string_view(data, size));
}

void TextFileDevice::close() {
    writer_->finish();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || std::rename(temp_.constData(), final_.constData()) != 0) {
        const int error = errno;
        ::unlink(temp_.constData());
        fail(error);
    }
}

} // namespace ktb

#pragma once
// A file that takes its name only once it is whole. It is written as a file with no name in the folder of its
// name (O_TMPFILE), so that a failure, or the process killed, part way leaves nothing behind, and the file
// the name held stays whole until the new one replaces it. Where the file system keeps no unnamed files, a
// name beside the target stands in while it is written.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <span>
#include <string_view>

namespace ktb {

class ReplacingFile {
public:
    // `path` is the name for the system; a link there is followed, so the file it names is replaced and the
    // link stays. `shown` names the file in the errors, which give the system's reason (Msg::cannot_write).
    ReplacingFile(const QByteArray& path, QString shown);
    // A file that was not committed is dropped.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Writes all of the parts, one after the other.
    void write(std::span<const std::string_view> parts);
    void write(std::string_view data) { write(std::span<const std::string_view>(&data, 1)); }
    // Puts the file under its name, replacing what the name held; `sync` first forces its content to the
    // disk.
    void commit(bool sync);

private:
    [[noreturn]] void fail(int error) const;
    // Gives the file open as fd_ a name of its own beside the target.
    void link_beside();

    QString shown_;
    QByteArray target_;
    QByteArray temp_; // its name beside the target, once it has one
    int fd_ = -1;
};

} // namespace ktb

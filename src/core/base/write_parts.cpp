#include "core/base/write_parts.h"

#include <cerrno>
#include <climits>
#include <sys/uio.h>

namespace ktb {

int write_parts(int fd, std::span<const std::string_view> parts) {
    constexpr int kMax = IOV_MAX < 1024 ? IOV_MAX : 1024;
    std::size_t i = 0;    // the first part not written whole
    std::size_t done = 0; // of it, the bytes written
    for (;;) {
        iovec v[kMax];
        int n = 0;
        for (std::size_t j = i; j < parts.size() && n < kMax; ++j) {
            const std::size_t from = j == i ? done : 0;
            if (parts[j].size() > from)
                v[n++] = iovec{const_cast<char*>(parts[j].data() + from), parts[j].size() - from};
        }
        if (n == 0) return 0;
        const ssize_t written = ::writev(fd, v, n);
        if (written < 0 && errno == EINTR) continue;
        // A short write is tried again: the call after it is the one that tells the cause (disk full, ...).
        if (written <= 0) return written < 0 ? errno : EIO;
        for (auto left = static_cast<std::size_t>(written); left > 0;) {
            const std::size_t rest = parts[i].size() - done;
            if (left < rest) {
                done += left;
                break;
            }
            left -= rest;
            ++i;
            done = 0;
        }
    }
}

} // namespace ktb

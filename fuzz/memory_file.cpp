/*
 * Copies the input into an anonymous memory file; its descriptor stays open as long as the object,
 * since the path names that descriptor.
 */
#include "memory_file.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace ktb::fuzz {

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size)
    : fd_(::memfd_create("medium", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    // One write may take only part of the bytes.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
    ::close(fd_);
}

} // namespace ktb::fuzz

#pragma once
// A fuzzer's input as a file with a path, for the libraries that open an image or an archive by its name: a
// file in memory that no folder lists, gone with this object.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ktb::fuzz {

class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace ktb::fuzz

#pragma once
// A fuzzer's input as a file with a path, for the libraries that open an image or an archive by its name: a
// file in memory that no folder lists, gone with this object.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ktb::fuzz {

class MediumFile {
public:
    MediumFile(const std::uint8_t* data, std::size_t size);
    ~MediumFile();
    MediumFile(const MediumFile&) = delete;
    MediumFile& operator=(const MediumFile&) = delete;

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace ktb::fuzz

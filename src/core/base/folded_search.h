#pragma once
// Substring search over raw UTF-8 bytes with the ASCII letters folded, so that "disk" finds "DISK" while an
// accented letter only finds itself. Works on the stored bytes without decoding them.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ktb {

class AsciiFoldedSearch {
public:
    explicit AsciiFoldedSearch(std::string_view needle_utf8);

    bool empty() const { return needle_.empty(); }
    // True when the needle occurs in `hay` with a-z and A-Z taken as equal; an empty needle occurs nowhere.
    bool in(std::string_view hay) const { return find(hay) != std::string_view::npos; }
    // Where the needle first occurs in `hay`, so taken; npos when it does not.
    std::size_t find(std::string_view hay) const;

private:
    bool matchesAt(const char* p) const;
    std::size_t findScalar(std::string_view hay) const;

    std::string needle_; // upper-cased
    // The needle's first and last bytes with the bit that tells a letter's case, when they are letters.
    unsigned char first_ = 0, last_ = 0, firstCase_ = 0, lastCase_ = 0;
};

} // namespace ktb

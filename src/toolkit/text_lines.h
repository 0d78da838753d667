#pragma once
// The lines of a text as the contents memo shows them: CR LF, and a CR or a LF alone, end a line; a final
// empty line does not count.
#include <string_view>

namespace ktb {

template <typename Visit> void for_each_line(std::string_view text, Visit&& visit) {
    const char* const data = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') continue;
        visit(std::string_view(data + start, i - start));
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) visit(std::string_view(data + start, n - start));
}

} // namespace ktb

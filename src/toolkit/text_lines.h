#pragma once
// The lines of a text as the contents memo shows them: CR LF, and a CR or a LF alone, end a line; a final
// empty line does not count.
#include <cstring>
#include <string_view>

namespace ktb {

template <typename Visit> void for_each_line(std::string_view text, Visit&& visit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    // The next LF is looked for once and kept until the lines before it are done, so that a text of CR-only
    // line ends is still read once; memchr makes the search fast on long contents.
    const char* lf = nullptr;
    while (p < end) {
        if (!lf || lf < p) {
            lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!lf) lf = end;
        }
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(lf - p)));
        const char* stop = cr ? cr : lf;
        visit(std::string_view(p, static_cast<std::size_t>(stop - p)));
        if (stop == end) return;
        p = stop + (cr && cr + 1 == lf ? 2 : 1);
    }
}

} // namespace ktb

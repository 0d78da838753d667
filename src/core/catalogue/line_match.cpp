#include "core/catalogue/line_match.h"

#include "core/base/text_lines.h"

#include <algorithm>
#include <unordered_map>

namespace ktb {

std::uint64_t contents_digest(std::string_view contents) {
    // FNV-1a: kept in the file, so it must never change with the compiler or the library.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : contents) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::vector<std::string_view> contents_lines_of(std::string_view contents) {
    std::vector<std::string_view> lines;
    for_each_line(contents, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::vector<std::int64_t> match_lines(const std::vector<std::string_view>& before,
                                      const std::vector<std::string_view>& after) {
    std::vector<std::int64_t> out(before.size(), -1);
    // An edit by hand changes a few lines: those before and after it stand where they stood.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) {
        out[head] = static_cast<std::int64_t>(head);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        out[before.size() - 1 - tail] = static_cast<std::int64_t>(after.size() - 1 - tail);
        ++tail;
    }
    // The lines between are found by their text.
    std::unordered_map<std::string_view, std::vector<std::int64_t>> places;
    for (std::size_t i = after.size() - tail; i-- > head;)
        places[after[i]].push_back(static_cast<std::int64_t>(i));
    for (std::size_t i = head; i < before.size() - tail; ++i) {
        const auto it = places.find(before[i]);
        if (it == places.end() || it->second.empty()) continue;
        out[i] = it->second.back();
        it->second.pop_back();
    }
    return out;
}

} // namespace ktb

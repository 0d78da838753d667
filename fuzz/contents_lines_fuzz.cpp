// Crafted contents, read as Verify and Find read them: a folder's names matched against a record's lines, and
// each name searched in them. The readers that take the lines a block of bytes at a time must give what the
// plain way gives, which this target says by stopping.
// The input: the folder's names, one a line, then a NUL, then the record's contents.
#include "core/base/folded_search.h"
#include "core/base/text_lines.h"
#include "core/verify/directory_match.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each line of `text`, the plain way: a line ends at CR LF, at LF or at a CR alone, and a text that is not
// empty has at least one line.
std::vector<std::string_view> plain_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string folded(std::string_view text, bool upper) {
    std::string out(text);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Verify the plain way: every line against every file, in order; each match takes the first equal entry off
// the files not found.
ktb::VerifyLists plain_match(const std::vector<std::string>& files, std::string_view contents,
                             const std::string& number) {
    ktb::VerifyLists out;
    for (const std::string& f : files)
        out.fail.push_back(folded(f, false));
    for (const std::string_view line : plain_lines(contents)) {
        std::string last = folded(line, false);
        if (const auto cut = last.rfind('\\'); cut != std::string::npos) last.erase(0, cut + 1);
        for (const std::string& f : files) {
            if (last != folded(f, false)) continue;
            out.match.push_back(last);
            out.match.back().append(" - ").append(number);
            if (const auto it = std::find(out.fail.begin(), out.fail.end(), last); it != out.fail.end())
                out.fail.erase(it);
        }
    }
    return out;
}

// Find the plain way: the text in the contents with the ASCII letters folded; an empty text is found nowhere.
bool plain_in(std::string_view text, std::string_view contents) {
    return !text.empty() && folded(contents, true).find(folded(text, true)) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string_view names = cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
    const std::string_view contents = cut == std::string_view::npos ? input : input.substr(cut + 1);
    std::vector<std::string> files;
    for (std::size_t from = 0; from < names.size();) {
        const std::size_t end = std::min(names.find('\n', from), names.size());
        if (end > from) files.emplace_back(names.substr(from, end - from));
        from = end + 1;
    }

    std::vector<std::string_view> lines;
    ktb::for_each_line(contents, [&](std::string_view line) { lines.push_back(line); });
    if (lines != plain_lines(contents)) std::abort();

    ktb::DirectoryMatch match(files);
    match.add_record(0, contents);
    const std::string number = "1";
    if (match.lists([&](std::size_t) { return number; }) != plain_match(files, contents, number))
        std::abort();

    for (const std::string& f : files)
        if (ktb::AsciiFoldedSearch(f).in(contents) != plain_in(f, contents)) std::abort();
    return 0;
}

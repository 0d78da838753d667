/*
 * Turns a file name into its kind by cutting off the extension, folding it to lower case in a
 * small stack buffer and looking it up in a constant table. The table must stay in strict text
 * order, since the search halves it, and the build stops when it does not. A name with no usable
 * extension, or with one the table lacks, ends as Other, so callers have no failure to handle.
 */
#include "core/catalogue/file_kind.h"

#include <algorithm>

namespace ktb {

namespace {

struct Extension {
    const char* text; // lower case
    FileKind kind;
};

// Sorted by text, so a name's extension is found by halving.
constexpr Extension kExtensions[] = {
    {"3gp", FileKind::Video},      {"7z", FileKind::Archives},    {"aac", FileKind::Sound},
    {"aif", FileKind::Sound},      {"aiff", FileKind::Sound},     {"ape", FileKind::Sound},
    {"apk", FileKind::Programs},   {"arj", FileKind::Archives},   {"arw", FileKind::Pictures},
    {"avi", FileKind::Video},      {"bat", FileKind::Programs},   {"bin", FileKind::Programs},
    {"bmp", FileKind::Pictures},   {"bz2", FileKind::Archives},   {"cab", FileKind::Archives},
    {"class", FileKind::Programs}, {"cmd", FileKind::Programs},   {"com", FileKind::Programs},
    {"cr2", FileKind::Pictures},   {"csv", FileKind::Documents},  {"deb", FileKind::Archives},
    {"dll", FileKind::Programs},   {"dmg", FileKind::Archives},   {"dng", FileKind::Pictures},
    {"doc", FileKind::Documents},  {"docx", FileKind::Documents}, {"epub", FileKind::Documents},
    {"exe", FileKind::Programs},   {"flac", FileKind::Sound},     {"flv", FileKind::Video},
    {"gif", FileKind::Pictures},   {"gz", FileKind::Archives},    {"heic", FileKind::Pictures},
    {"heif", FileKind::Pictures},  {"htm", FileKind::Documents},  {"html", FileKind::Documents},
    {"ico", FileKind::Pictures},   {"iso", FileKind::Archives},   {"jar", FileKind::Programs},
    {"jpeg", FileKind::Pictures},  {"jpg", FileKind::Pictures},   {"lha", FileKind::Archives},
    {"lz", FileKind::Archives},    {"lzh", FileKind::Archives},   {"lzma", FileKind::Archives},
    {"m2ts", FileKind::Video},     {"m4a", FileKind::Sound},      {"m4v", FileKind::Video},
    {"md", FileKind::Documents},   {"mid", FileKind::Sound},      {"midi", FileKind::Sound},
    {"mkv", FileKind::Video},      {"mov", FileKind::Video},      {"mp3", FileKind::Sound},
    {"mp4", FileKind::Video},      {"mpeg", FileKind::Video},     {"mpg", FileKind::Video},
    {"msi", FileKind::Programs},   {"mts", FileKind::Video},      {"nef", FileKind::Pictures},
    {"odp", FileKind::Documents},  {"ods", FileKind::Documents},  {"odt", FileKind::Documents},
    {"oga", FileKind::Sound},      {"ogg", FileKind::Sound},      {"ogv", FileKind::Video},
    {"opus", FileKind::Sound},     {"orf", FileKind::Pictures},   {"pdf", FileKind::Documents},
    {"pl", FileKind::Programs},    {"png", FileKind::Pictures},   {"ppt", FileKind::Documents},
    {"pptx", FileKind::Documents}, {"psd", FileKind::Pictures},   {"py", FileKind::Programs},
    {"rar", FileKind::Archives},   {"raw", FileKind::Pictures},   {"rpm", FileKind::Archives},
    {"rtf", FileKind::Documents},  {"sh", FileKind::Programs},    {"so", FileKind::Programs},
    {"svg", FileKind::Pictures},   {"tar", FileKind::Archives},   {"tex", FileKind::Documents},
    {"tgz", FileKind::Archives},   {"tif", FileKind::Pictures},   {"tiff", FileKind::Pictures},
    {"ts", FileKind::Video},       {"txt", FileKind::Documents},  {"vob", FileKind::Video},
    {"wav", FileKind::Sound},      {"webm", FileKind::Video},     {"webp", FileKind::Pictures},
    {"wma", FileKind::Sound},      {"wmv", FileKind::Video},      {"xcf", FileKind::Pictures},
    {"xls", FileKind::Documents},  {"xlsx", FileKind::Documents}, {"xz", FileKind::Archives},
    {"zip", FileKind::Archives},   {"zst", FileKind::Archives},
};

// Strict order: a text listed twice fails as well as one out of place. A shorter text goes before
// a longer one it begins, as "aif" before "aiff".
constexpr bool sorted() {
    for (std::size_t i = 1; i < std::size(kExtensions); ++i)
        if (std::string_view(kExtensions[i - 1].text) >= std::string_view(kExtensions[i].text)) return false;
    return true;
}
static_assert(sorted());

// The length of the longest text in the table, "class", and the size of the buffer for the folded
// extension. A longer text added to the table needs this raised too, or names with it end as Other
// before the search.
constexpr std::size_t kLongest = 5;

} // namespace

FileKind file_kind_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // The length test also keeps the loop below inside `folded`. "photo.JPG" has 9 - 5 - 1 = 3
    // letters and goes on; "notes.backup" has 6 and stops here. A name that ends in its dot passes
    // with 0 letters and then matches no entry.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 > kLongest) return FileKind::Other;
    char folded[kLongest];
    const std::string_view ext = name.substr(dot + 1);
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char c = ext[i];
        // Folded by hand, so the result does not hang on the locale; bytes outside A to Z stay as
        // they are.
        folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The length is given because `folded` has no closing NUL.
    const std::string_view key(folded, ext.size());
    const auto* end = std::end(kExtensions);
    const auto* it =
        std::lower_bound(std::begin(kExtensions), end, key,
                         [](const Extension& e, std::string_view k) { return std::string_view(e.text) < k; });
    // The search gives the first text not less than the key, which need not equal it: "jpe" lands
    // on "jpeg", and "zzz" on the end, which must not be read.
    return it != end && it->text == key ? it->kind : FileKind::Other;
}

} // namespace ktb

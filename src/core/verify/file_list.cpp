/*
 * Reads a folder and strikes out what the verify list does not show, asking the file system again
 * only for symbolic links.
 */
#include "core/verify/file_list.h"

#include <algorithm>
#include <sys/stat.h>

namespace ktb {

namespace {

bool leads_to_file(const std::string& folder, const std::string& name) {
    struct stat st {};
    const std::string path = !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
    // stat follows the link, so one whose target is gone fails here and counts as no file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::vector<DirEntry> list_files(const std::string& path) {
    std::vector<DirEntry> entries = read_directory(path);
    std::erase_if(entries, [&](const DirEntry& e) {
        if (e.name.starts_with('.')) return true;
        if (e.type == EntryType::Link) return !leads_to_file(path, e.name);
        return e.type != EntryType::File;
    });
    return entries;
}

} // namespace ktb

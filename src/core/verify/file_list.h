#pragma once
// What the file list of the verify dialog shows of a folder: its files, the ones a person keeps.
#include "core/base/directory.h"

#include <string>
#include <vector>

namespace ktb {

// The ordinary files of the folder `path`, sorted by name as the lists sort: no folder, no hidden file (a
// name beginning with '.'), nothing that is neither file nor folder (a device, a pipe, a socket). A symbolic
// link counts as a file when it leads to one, as the scan catalogues it. Throws DirectoryError.
std::vector<DirEntry> list_files(const std::string& path);

} // namespace ktb

#pragma once
// The copies of a folder's files: for each file of a folder of this computer, which records hold it, in one
// catalogue or several. A file is held by a record's file of the same content hash, where that one has a hash
// (the folder's file is read and hashed then); else of the same name (ASCII letters folded) and size.
#include "core/copies/duplicates.h"
#include "core/scan/walk_failure.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ktb {

struct FolderFile {
    std::string path; // below the folder, '/' between names, as the system names it
    std::int64_t size = 0;
    std::optional<ContentHash> hash;    // taken when a record holds a file of its size with a hash
    Basis basis = Basis::Hash;          // NameSize when a record counted by name and size alone, or none
                                        // could be counted otherwise
    std::vector<std::uint32_t> records; // in FolderCopies::records, each once, in their order
};

struct FolderCopies {
    std::vector<CopyRecord> records;
    std::vector<FolderFile> files; // those held by the fewest records first, then by path
    std::vector<SkippedPlace> skipped;
    std::vector<UnenteredRecords> unentered;
    // The parts of the folder that could not be read: a folder, whose files are not counted, or a file,
    // compared by its name and size.
    std::vector<WalkFailure> unread;
    bool stopped = false;
};

struct FolderCopiesOptions {
    bool recursive = false; // the files of its folders too, on the same file system
    int busy_ms = 2000;
};

// How far it is: the catalogues' records read, then the bytes of the folder's files hashed.
enum class CopiesStep { Reading, Hashing };
using FolderProgress = std::function<void(CopiesStep step, std::int64_t done, std::int64_t total)>;

// The copies of the files of `folder` (a path as the system spells it) among the records of `catalogues`. A
// catalogue that cannot be read is skipped with its error. Throws DirectoryError when the folder itself
// cannot be read. `stop`, set from another thread, ends it soon, with nothing found.
FolderCopies folder_copies(const std::vector<QString>& catalogues, const std::string& folder,
                           const FolderCopiesOptions& options, const std::atomic<bool>& stop,
                           const FolderProgress& progress = {});

} // namespace ktb

#pragma once
// One entry of a medium as Browse shows it, and the folder read that holds it.
#include "core/catalogue/entries.h"
#include "core/catalogue/file_kind.h"
#include "core/catalogue/folder_totals.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ktb {

// Where what a folder holds is read: its place among the medium's entries; kRootFolder for the root.
using FolderKey = std::int64_t;
inline constexpr FolderKey kRootFolder = -1;

struct BrowseItem {
    std::string name; // as stored on the medium (or as its contents line gives it): every byte
    EntryKind kind = EntryKind::Other;
    FileKind file_kind = FileKind::Other; // of a file, by its name
    std::optional<std::int64_t> size;     // a file's or a link's own; a folder's, of the files below it
    std::optional<Timestamp> modified;
    std::optional<ContentHash> hash;
    std::int64_t line = -1;      // the contents line it stands on; -1 for a folder kept only for the way down
    FolderKey key = kRootFolder; // a folder's: where what it holds is read
    std::optional<FolderTotals> totals; // a folder's: what it holds, all the way down
    bool is_folder() const { return kind == EntryKind::Folder; }
    // The bytes it fills: a file's size, what a folder holds; 0 when unknown.
    std::int64_t bytes() const;
};

// What one folder holds, in the walk's order.
struct FolderRead {
    FolderKey key = kRootFolder;
    std::vector<BrowseItem> items;
};

// The way down to an entry: the keys of the folders it is in, from the root's first, and its contents line.
struct EntryPlace {
    std::vector<FolderKey> folders;
    std::int64_t line = -1;
};

} // namespace ktb

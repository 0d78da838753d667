#pragma once
// What each folder of a medium holds, all the way down: the size and count of everything below it, and its
// bytes by kind of file. Reckoned once when a scan is stored, so a folder of a large medium is shown with its
// totals without reading what lies below it.
#include "core/catalogue/file_kind.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ktb {

struct FolderTotals {
    std::int64_t bytes = 0;   // the sizes of the files below it, of those whose size is known
    std::int64_t files = 0;   // the entries below it that are no folder
    std::int64_t folders = 0; // the folders below it
    KindBytes kinds{};        // `bytes`, by kind of file
    bool operator==(const FolderTotals&) const = default;
};

// One entry as the totals see it.
struct TotalsEntry {
    std::uint32_t parent = 0xFFFFFFFF; // the index of its folder's entry; 0xFFFFFFFF in the medium's root
    bool folder = false;
    bool counted = true;              // false: an entry left out, which adds nothing
    std::optional<std::int64_t> size; // a file's size, when known; nothing for folders, links and others
    FileKind kind = FileKind::Other;  // of a file
};

struct TreeTotals {
    FolderTotals root;
    // For each entry that is a folder, in the order of the entries: its index and its totals.
    std::vector<std::pair<std::uint32_t, FolderTotals>> folders;
};

// The totals of the root and of every folder of `entries`. An entry whose folder is missing, or that stands
// in a circle of folders (a damaged list), is left out with all it holds.
TreeTotals folder_totals(const std::vector<TotalsEntry>& entries);
// The same, entry i asked of `entry`: a large medium's entries need no second list of their own.
TreeTotals folder_totals(std::size_t n, const std::function<TotalsEntry(std::uint32_t)>& entry);

} // namespace ktb

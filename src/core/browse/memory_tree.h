#pragma once
// A medium's tree held whole in memory, for a medium whose stored entries cannot be read folder by folder:
// the entries of a scan that still stand on their lines, or the tree that the contents lines alone tell.
// Read-only once made, so any thread may read it.
#include "core/browse/browse_item.h"

#include <string_view>

namespace ktb {

class MemoryTree {
public:
    // The entries of `scan` that stand on their contents lines, with the folders their way down needs (those
    // shown by name alone).
    static MemoryTree of_scan(const StoredScan& scan);
    // The tree the contents lines tell, without sizes or dates: a line in brackets is a folder, the names
    // before it the folders it is in. A folder that has no line of its own is made for the lines below it.
    static MemoryTree of_lines(std::string_view contents);

    // Keys are the entries' indexes.
    FolderRead folder(FolderKey key) const;
    std::vector<FolderKey> way_to(FolderKey key) const;
    std::optional<EntryPlace> place_of_line(std::int64_t line) const;
    const FolderTotals& root() const { return totals_.back(); }
    bool sizes() const { return sizes_; }
    std::size_t size() const { return entries_.size(); }

private:
    // Lays out the folders' children and totals once the entries are in.
    void index();

    Entries entries_;
    std::vector<std::int64_t> line_;  // each entry's contents line; -1 for a folder kept for the way down
    std::vector<std::uint32_t> slot_; // each folder's slot; the root's is the last
    std::vector<std::uint32_t>
        first_; // the children of slot s: children_[first_[s]] to children_[first_[s + 1]]
    std::vector<std::uint32_t> children_;
    std::vector<FolderTotals> totals_; // for each slot
    bool sizes_ = false;
};

} // namespace ktb

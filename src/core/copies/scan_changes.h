#pragma once
// What changed on a medium since the last scan its record keeps: the entries added, removed and changed, by
// their paths as stored on the medium.
#include "core/catalogue/entries.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ktb {

enum class ChangeKind { Added, Removed, Changed };

struct EntryChange {
    ChangeKind kind = ChangeKind::Changed;
    std::string path; // below the medium's root, as stored on it, '/' between names
    // What changed, for a changed entry: its kind, size, modification time, content hash, a link's target.
    bool kind_changed = false, size = false, modified = false, hash = false, target = false;
    // Its content changed while its size and date did not: a fault of the medium, more likely than an edit.
    bool damaged = false;
    bool operator==(const EntryChange&) const = default;
};

struct ScanChanges {
    std::vector<EntryChange> changes; // by path
    std::int64_t added = 0, removed = 0, changed = 0, damaged = 0;
    bool empty() const { return changes.empty(); }
};

// The changes from `before`, what a record keeps of its last scan (its entries whose lines still stand), to
// `after`, a new scan of the medium. A figure counts as changed when both scans have it and they differ; a
// folder changes only by becoming something else.
ScanChanges scan_changes(const StoredScan& before, const Entries& after);

} // namespace ktb

#pragma once
// A medium's folders read one at a time, from what the catalogue keeps of its scan or, for a record scanned
// before the catalogue kept entries, from its contents lines. Reading a medium starts with open_medium(),
// which tells what there is to read and reads the root.
#include "core/browse/browse_item.h"
#include "core/catalogue/catalogue.h"

#include <memory>
#include <stdexcept>

namespace ktb {

class MemoryTree;

// What there is to see of a record's medium.
struct MediumState {
    enum class Shown {
        Entries, // what the scan saw: names as on the medium, sizes and dates
        Lines,   // the tree of its contents lines alone: no sizes, no dates
    };
    Shown shown = Shown::Lines;
    bool scanned = false; // the record keeps what a scan saw
    bool edited = false;  // its contents were changed after that scan
    Medium medium;        // as the scan saw it, when `scanned`
    FolderTotals root;    // what the medium holds
    bool sizes() const { return shown == Shown::Entries; }
};

// What tells whether a record's medium is still as it was read: its contents and what its scan kept.
struct MediumStamp {
    bool record = false;        // the record is there
    std::uint64_t contents = 0; // the digest of its contents, when nothing else tells that they changed
    bool scanned = false;
    std::int64_t lines = 0;
    std::uint64_t digest = 0;
    bool settled = true; // no other program changed its contents since Kartabel laid the entries on them
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool edited = false;
    bool operator==(const MediumStamp&) const = default;
};

// The stamp of record `id` as the catalogue holds it now.
MediumStamp stamp_of(Catalogue& catalogue, std::int64_t id);

// Thrown by a read that finds the medium changed since it was opened: it is to be opened again.
class MediumChanged : public std::runtime_error {
public:
    MediumChanged() : std::runtime_error("the medium changed since it was opened") {}
};

class MediumSource {
public:
    virtual ~MediumSource() = default;
    // What folder `key` holds, in the walk's order.
    virtual FolderRead folder(FolderKey key) = 0;
    // The folders folder `key` is in, from the root's first, `key` last; empty for the root.
    virtual std::vector<FolderKey> way_to(FolderKey key) = 0;
    // Where the entry on contents line `line` stands; nothing when no entry stands on it.
    virtual std::optional<EntryPlace> place_of_line(std::int64_t line) = 0;
};

// How to read the rest of a medium once opened: from the catalogue file again, through a connection of the
// reader's own, which each read checks is still the medium opened (`memory` unset); or from the tree held.
struct MediumHandle {
    std::int64_t record = 0;
    MediumStamp stamp;
    std::shared_ptr<const MemoryTree> memory;
};

// A medium once opened: what there is to see, its root, and how to read the rest.
struct OpenedMedium {
    MediumHandle handle;
    MediumState state;
    FolderRead root;
};

// Opens the medium of record `id`: its stored entries when they stand on its contents as they are and the
// catalogue keeps their folders' totals; else the entries that still stand, or its contents lines, held in
// memory. Reads, never writes.
OpenedMedium open_medium(Catalogue& catalogue, std::int64_t id);

// The source of an opened medium. `catalogue` is the file it was opened from, opened again on the reading
// thread; a medium held in memory needs none.
std::unique_ptr<MediumSource> source_of(const MediumHandle& medium, Catalogue* catalogue);

} // namespace ktb

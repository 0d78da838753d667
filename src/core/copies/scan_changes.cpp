#include "core/copies/scan_changes.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string_view>
#include <xxhash.h>

namespace ktb {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kRoot = 0xFFFFFFFE; // the folder of the entries in the medium's root

// The paths of both scans, each once: a path is its folder's path and its name, so it is known by the number
// of its folder's path and its name, and never spelt out to be compared. Spelling and looking up a million
// paths took most of "(copies) what changed on a rescan"; its plain reference is a map of the spelt paths.
class Paths {
public:
    explicit Paths(std::size_t entries)
        : slots_(std::bit_ceil(2 * entries + 16), 0), mask_(slots_.size() - 1) {
        nodes_.reserve(entries);
    }

    // The number of the path `name` in the folder of number `folder`, given a number when `add`; kNone
    // when it is not there.
    std::uint32_t find(std::uint32_t folder, std::string_view name, bool add) {
        const std::uint64_t hash = XXH3_64bits_withSeed(name.data(), name.size(), folder);
        // A slot holds the path's number, one more so that 0 is free, and the hash's high half: most paths
        // that are not the one looked for are told apart without being read.
        const std::uint64_t tag = hash & 0xFFFFFFFF00000000ULL;
        std::uint64_t at = hash & mask_;
        for (;; at = (at + 1) & mask_) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) break;
            if ((slot & 0xFFFFFFFF00000000ULL) != tag) continue;
            const auto n = static_cast<std::uint32_t>(slot - 1);
            if (nodes_[n].folder == folder && nodes_[n].name == name) return n;
        }
        if (!add) return kNone;
        const auto n = static_cast<std::uint32_t>(nodes_.size());
        slots_[at] = tag | (std::uint64_t{n} + 1);
        nodes_.push_back(Node{folder, name});
        return n;
    }
    std::size_t size() const { return nodes_.size(); }

private:
    struct Node {
        std::uint32_t folder;
        std::string_view name;
    };
    std::vector<Node> nodes_;
    std::vector<std::uint64_t> slots_; // by the hash of folder and name
    std::uint64_t mask_;
};

// The number of each entry's path among `paths`, each folder's found once; kNone for the paths not there
// when `add` is false.
std::vector<std::uint32_t> numbers_of(const Entries& entries, Paths& paths, bool add) {
    const std::size_t n = entries.size();
    std::vector<std::uint32_t> number(n, kNone);
    std::vector<char> made(n, 0);
    std::vector<std::uint32_t> pending;
    for (std::size_t i = 0; i < n; ++i) {
        // Up to the first folder whose number is known, then down again.
        for (std::uint32_t at = static_cast<std::uint32_t>(i); at != Entry::kInRoot && !made[at];) {
            // A damaged list could name a folder that is not there, or run in a circle.
            if (at >= n || pending.size() > n) throw std::out_of_range("an entry's folder is missing");
            pending.push_back(at);
            at = entries.parent(at);
        }
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            const std::uint32_t parent = entries.parent(*it);
            const std::uint32_t folder = parent == Entry::kInRoot ? kRoot : number[parent];
            if (folder != kNone) number[*it] = paths.find(folder, entries.name(*it), add);
            made[*it] = 1;
        }
        pending.clear();
    }
    return number;
}

template <typename T> bool differ(const std::optional<T>& a, const std::optional<T>& b) {
    return a && b && *a != *b;
}

} // namespace

ScanChanges scan_changes(const StoredScan& before, const Entries& after) {
    ScanChanges out;
    Paths paths(before.entries.size());
    const std::vector<std::uint32_t> old_number = numbers_of(before.entries, paths, true);
    // The entry each path stood for: the first whose line stands.
    std::vector<std::uint32_t> old_at(paths.size(), kNone);
    for (std::size_t i = 0; i < old_number.size(); ++i)
        if (i < before.line.size() && before.line[i] >= 0 && old_at[old_number[i]] == kNone)
            old_at[old_number[i]] = static_cast<std::uint32_t>(i);
    const std::vector<std::uint32_t> new_number = numbers_of(after, paths, false);
    std::vector<char> met(old_number.size(), 0);
    for (std::size_t i = 0; i < new_number.size(); ++i) {
        const std::uint32_t was_at = new_number[i] == kNone ? kNone : old_at[new_number[i]];
        if (was_at == kNone) {
            out.changes.push_back(EntryChange{ChangeKind::Added, entry_path(after, i)});
            continue;
        }
        met[was_at] = 1;
        const Entry was = before.entries[was_at];
        const Entry now = after[i];
        EntryChange c{ChangeKind::Changed, {}};
        c.kind_changed = was.kind != now.kind;
        if (!c.kind_changed && now.kind != EntryKind::Folder) {
            c.size = differ(was.size, now.size);
            c.modified = differ(was.modified, now.modified);
            c.hash = differ(was.hash, now.hash);
            c.target = now.kind == EntryKind::Link && was.target != now.target;
            c.damaged =
                c.hash && !c.size && !c.modified && was.size && was.modified && now.size && now.modified;
        }
        if (c.kind_changed || c.size || c.modified || c.hash || c.target) {
            c.path = entry_path(after, i);
            out.changes.push_back(std::move(c));
        }
    }
    for (const std::uint32_t i : old_at)
        if (i != kNone && !met[i])
            out.changes.push_back(EntryChange{ChangeKind::Removed, entry_path(before.entries, i)});
    std::sort(out.changes.begin(), out.changes.end(), [](const EntryChange& a, const EntryChange& b) {
        return a.path != b.path ? a.path < b.path : a.kind < b.kind;
    });
    for (const EntryChange& c : out.changes) {
        out.added += c.kind == ChangeKind::Added;
        out.removed += c.kind == ChangeKind::Removed;
        out.changed += c.kind == ChangeKind::Changed;
        out.damaged += c.damaged;
    }
    return out;
}

} // namespace ktb

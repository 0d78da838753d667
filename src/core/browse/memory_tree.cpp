/*
 * Builds a medium's tree in memory from a scan's entries or from contents lines, then tells what a
 * folder holds, the way down to it and where a line's entry stands. Both builders fill entries_
 * and line_ side by side, one element of each per entry, and call index() last, which derives the
 * slots, children and totals that folder() reads. An entry's index is its key, so the entries must
 * keep their order once indexed.
 */
#include "core/browse/memory_tree.h"

#include "core/base/text_lines.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace ktb {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

} // namespace

MemoryTree MemoryTree::of_scan(const StoredScan& scan) {
    const std::size_t n = scan.entries.size();
    // An entry that stands keeps the folders it is in.
    std::vector<char> kept(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= scan.line.size() || scan.line[i] < 0) continue;
        std::size_t steps = 0;
        // Climbs from a standing entry towards the root and stops at a folder already kept, as the
        // climb that marked it went on to the folders above.
        for (std::uint32_t at = static_cast<std::uint32_t>(i); at != Entry::kInRoot && at < n && !kept[at];
             at = scan.entries[at].parent) {
            kept[at] = 1;
            if (++steps > n) break; // a circle of folders in a damaged list
        }
    }
    MemoryTree tree;
    tree.sizes_ = true;
    std::vector<std::uint32_t> renumbered(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        if (!kept[i]) continue;
        Entry e = scan.entries[i];
        const std::int64_t line = scan.line[i];
        // Dropped entries shift the indexes: with entry 1 of 0 to 3 dropped, entry 2 becomes 1,
        // and entry 3 in folder 2 becomes entry 2 in folder 1. A folder has to come before what it
        // holds, since its new number is read here.
        if (e.parent != Entry::kInRoot) e.parent = e.parent < n ? renumbered[e.parent] : kNone;
        // A folder kept for the way down shows its name alone.
        if (line < 0) {
            e.size.reset();
            e.modified.reset();
            e.hash.reset();
            e.target = {};
        }
        renumbered[i] = tree.entries_.add(e);
        tree.line_.push_back(line);
    }
    tree.index();
    return tree;
}

MemoryTree MemoryTree::of_lines(std::string_view contents) {
    MemoryTree tree;
    // Each folder by its path, the names joined by '\' as the lines join them.
    std::unordered_map<std::string, std::uint32_t> folders;
    // Finds or makes the folder of a path, its parents first; the lambda is handed itself as
    // `self` because it cannot call itself by name. When the first line is "A\B\c.txt", A becomes
    // entry 0 and B entry 1, both with line -1, and the file is then entry 2.
    const auto folder_of = [&](std::string_view path, auto& self) -> std::uint32_t {
        if (path.empty()) return Entry::kInRoot;
        if (const auto it = folders.find(std::string(path)); it != folders.end()) return it->second;
        const std::size_t cut = path.rfind('\\');
        const std::uint32_t parent =
            cut == std::string_view::npos ? Entry::kInRoot : self(path.substr(0, cut), self);
        Entry e;
        e.name = cut == std::string_view::npos ? path : path.substr(cut + 1);
        e.kind = EntryKind::Folder;
        e.parent = parent;
        const std::uint32_t index = tree.entries_.add(e);
        tree.line_.push_back(-1);
        folders.emplace(std::string(path), index);
        return index;
    };
    std::int64_t number = 0;
    for_each_line(contents, [&](std::string_view line) {
        // Counted from 0 and before empty lines are skipped, so that the number stays the line's
        // place in the contents.
        const std::int64_t at = number++;
        if (line.empty()) return;
        const std::size_t cut = line.rfind('\\');
        const std::string_view in = cut == std::string_view::npos ? std::string_view() : line.substr(0, cut);
        std::string_view name = cut == std::string_view::npos ? line : line.substr(cut + 1);
        const bool folder = name.size() >= 2 && name.front() == '[' && name.back() == ']';
        if (folder) name = name.substr(1, name.size() - 2);
        const std::uint32_t parent = folder_of(in, folder_of);
        if (folder) {
            std::string path(in);
            if (!path.empty()) path += '\\';
            path.append(name);
            // A folder made for the lines before its own takes its line; a second line of the same name is
            // one more folder.
            if (const auto it = folders.find(path); it != folders.end() && tree.line_[it->second] < 0) {
                tree.line_[it->second] = at;
                return;
            }
            Entry e;
            e.name = name;
            e.kind = EntryKind::Folder;
            e.parent = parent;
            const std::uint32_t index = tree.entries_.add(e);
            tree.line_.push_back(at);
            // The newest folder of a name takes over the path, so later lines under that path go
            // into it and not into the earlier one.
            folders.insert_or_assign(std::move(path), index);
            return;
        }
        Entry e;
        e.name = name;
        e.kind = EntryKind::File;
        e.parent = parent;
        tree.entries_.add(e);
        tree.line_.push_back(at);
    });
    tree.index();
    return tree;
}

void MemoryTree::index() {
    const std::size_t n = entries_.size();
    slot_.assign(n, kNone);
    std::uint32_t folders = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (entries_[i].kind == EntryKind::Folder) slot_[i] = folders++;
    const std::uint32_t root = folders;
    // An entry whose parent is neither the root nor a folder gets kNone, and the loops below then
    // list it nowhere.
    const auto parent_slot = [&](std::size_t i) {
        const std::uint32_t p = entries_[i].parent;
        if (p == Entry::kInRoot) return root;
        return p < n ? slot_[p] : kNone;
    };
    // Children lie in one array, grouped by slot and in entry order. Counting into first_[s + 1]
    // and then summing turns counts into starts: with folder A (0) in the root, a file (1) in A
    // and a file (2) in the root, the root is slot 1, first_ becomes 0, 1, 3 and children_ becomes
    // 1, 0, 2.
    first_.assign(folders + 2, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (const std::uint32_t s = parent_slot(i); s != kNone) ++first_[s + 1];
    for (std::size_t s = 1; s < first_.size(); ++s)
        first_[s] += first_[s - 1];
    children_.assign(first_.back(), 0);
    std::vector<std::uint32_t> filled(first_.begin(), first_.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        if (const std::uint32_t s = parent_slot(i); s != kNone)
            children_[filled[s]++] = static_cast<std::uint32_t>(i);

    std::vector<TotalsEntry> totalled(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Entry e = entries_[i];
        TotalsEntry& t = totalled[i];
        t.parent = e.parent;
        t.folder = e.kind == EntryKind::Folder;
        if (e.kind == EntryKind::File) {
            t.size = e.size;
            t.kind = file_kind_of(e.name);
        }
    }
    const TreeTotals totals = folder_totals(totalled);
    totals_.assign(folders + 1, FolderTotals{});
    totals_[root] = totals.root;
    for (const auto& [index, t] : totals.folders)
        totals_[slot_[index]] = t;
}

FolderRead MemoryTree::folder(FolderKey key) const {
    std::uint32_t s = static_cast<std::uint32_t>(totals_.size() - 1);
    if (key != kRootFolder) {
        if (key < 0 || static_cast<std::size_t>(key) >= entries_.size() ||
            slot_[static_cast<std::size_t>(key)] == kNone)
            throw std::out_of_range("no such folder");
        s = slot_[static_cast<std::size_t>(key)];
    }
    FolderRead out;
    out.key = key;
    out.items.reserve(first_[s + 1] - first_[s]);
    for (std::uint32_t c = first_[s]; c < first_[s + 1]; ++c) {
        const std::uint32_t i = children_[c];
        const Entry e = entries_[i];
        BrowseItem item;
        item.name = std::string(e.name);
        item.kind = e.kind;
        item.line = line_[i];
        item.modified = e.modified;
        item.hash = e.hash;
        if (e.kind == EntryKind::Folder) {
            item.key = i;
            item.totals = totals_[slot_[i]];
            // A folder's size is the total of what it holds, even where of_scan() cleared its own.
            // A tree of lines leaves it unset, so that an unknown size does not read as zero.
            if (sizes_) item.size = item.totals->bytes;
        } else {
            item.size = e.size;
            if (e.kind == EntryKind::File) item.file_kind = file_kind_of(e.name);
        }
        out.items.push_back(std::move(item));
    }
    return out;
}

std::vector<FolderKey> MemoryTree::way_to(FolderKey key) const {
    std::vector<FolderKey> way;
    for (FolderKey at = key; at != kRootFolder;) {
        // The length test ends a climb through folders that hold each other: a true way has no
        // more folders than there are entries.
        if (at < 0 || static_cast<std::size_t>(at) >= entries_.size() || way.size() > entries_.size())
            throw std::out_of_range("no way to the folder");
        way.push_back(at);
        const std::uint32_t p = entries_[static_cast<std::size_t>(at)].parent;
        at = p == Entry::kInRoot ? kRootFolder : FolderKey{p};
    }
    return {way.rbegin(), way.rend()};
}

std::optional<EntryPlace> MemoryTree::place_of_line(std::int64_t line) const {
    // Folders without a line of their own carry -1, so a negative line would match one of them.
    if (line < 0) return std::nullopt;
    for (std::size_t i = 0; i < line_.size(); ++i) {
        if (line_[i] != line) continue;
        const std::uint32_t p = entries_[i].parent;
        EntryPlace place;
        place.line = line;
        if (p != Entry::kInRoot) place.folders = way_to(p);
        return place;
    }
    return std::nullopt;
}

} // namespace ktb

#include "core/copies/scan_changes.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace ktb {

namespace {

// The path of every entry, each folder's made once.
std::vector<std::string> paths_of(const Entries& entries) {
    const std::size_t n = entries.size();
    std::vector<std::string> paths(n);
    std::vector<char> made(n, 0);
    std::vector<std::uint32_t> pending;
    for (std::size_t i = 0; i < n; ++i) {
        // Up to the first folder whose path is made, then down again.
        for (std::uint32_t at = static_cast<std::uint32_t>(i); at != Entry::kInRoot && !made[at];) {
            // A damaged list could name a folder that is not there, or run in a circle.
            if (at >= n || pending.size() > n) throw std::out_of_range("an entry's folder is missing");
            pending.push_back(at);
            at = entries[at].parent;
        }
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            const Entry e = entries[*it];
            std::string& p = paths[*it];
            if (e.parent != Entry::kInRoot) p.append(paths[e.parent]).append(1, '/');
            p.append(e.name);
            made[*it] = 1;
        }
        pending.clear();
    }
    return paths;
}

template <typename T> bool differ(const std::optional<T>& a, const std::optional<T>& b) {
    return a && b && *a != *b;
}

} // namespace

ScanChanges scan_changes(const StoredScan& before, const Entries& after) {
    ScanChanges out;
    const std::vector<std::string> old_paths = paths_of(before.entries);
    const std::vector<std::string> new_paths = paths_of(after);
    std::unordered_map<std::string_view, std::size_t> old_at;
    old_at.reserve(old_paths.size());
    for (std::size_t i = 0; i < old_paths.size(); ++i)
        if (i < before.line.size() && before.line[i] >= 0) old_at.emplace(old_paths[i], i);
    std::vector<char> met(old_paths.size(), 0);
    for (std::size_t i = 0; i < new_paths.size(); ++i) {
        const auto it = old_at.find(new_paths[i]);
        if (it == old_at.end()) {
            out.changes.push_back(EntryChange{ChangeKind::Added, new_paths[i]});
            continue;
        }
        met[it->second] = 1;
        const Entry was = before.entries[it->second];
        const Entry now = after[i];
        EntryChange c{ChangeKind::Changed, new_paths[i]};
        c.kind_changed = was.kind != now.kind;
        if (!c.kind_changed && now.kind != EntryKind::Folder) {
            c.size = differ(was.size, now.size);
            c.modified = differ(was.modified, now.modified);
            c.hash = differ(was.hash, now.hash);
            c.target = now.kind == EntryKind::Link && was.target != now.target;
            c.damaged =
                c.hash && !c.size && !c.modified && was.size && was.modified && now.size && now.modified;
        }
        if (c.kind_changed || c.size || c.modified || c.hash || c.target) out.changes.push_back(std::move(c));
    }
    for (const auto& [path, i] : old_at)
        if (!met[i]) out.changes.push_back(EntryChange{ChangeKind::Removed, std::string(path)});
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

#include "core/catalogue/folder_totals.h"

#include <algorithm>
#include <numeric>

namespace ktb {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

void add(FolderTotals& to, const FolderTotals& more) {
    to.bytes += more.bytes;
    to.files += more.files;
    to.folders += more.folders;
    for (std::size_t k = 0; k < kFileKinds; ++k)
        to.kinds[k] += more.kinds[k];
}

} // namespace

TreeTotals folder_totals(const std::vector<TotalsEntry>& entries) {
    return folder_totals(entries.size(), [&](std::uint32_t i) { return entries[i]; });
}

TreeTotals folder_totals(std::size_t n, const std::function<TotalsEntry(std::uint32_t)>& entry) {
    // Each folder gets a slot of its own; the root is the slot past the last.
    std::vector<std::uint32_t> slot(n, kNone);
    std::vector<std::uint32_t> folder_at;     // the entry of each slot
    std::vector<std::uint32_t> folder_parent; // the entry of the folder each slot's folder is in
    for (std::uint32_t i = 0; i < n; ++i)
        if (const TotalsEntry e = entry(i); e.folder && e.counted) {
            slot[i] = static_cast<std::uint32_t>(folder_at.size());
            folder_at.push_back(i);
            folder_parent.push_back(e.parent);
        }
    const auto folders = static_cast<std::uint32_t>(folder_at.size());
    const std::uint32_t root = folders;
    // The slot of folder entry `p`; kNone when that is no counted folder.
    const auto slot_of = [&](std::uint32_t p) {
        if (p == kNone) return root;
        return p < n ? slot[p] : kNone;
    };

    // How deep each folder lies, 0 in the root; kOrphan for one that reaches no root.
    constexpr int kUnknown = -1, kVisiting = -2, kOrphan = -3;
    std::vector<int> depth(folders, kUnknown);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t s = 0; s < folders; ++s) {
        // Up from the folder until a folder whose depth is known, the root, or a folder seen on this way up.
        chain.clear();
        int above = kOrphan; // the depth of the folder the topmost of the chain is in; -1: the root
        for (std::uint32_t at = s;;) {
            const int d = depth[at];
            if (d >= 0 || d == kOrphan) {
                above = d;
                break;
            }
            if (d == kVisiting) break; // a circle
            depth[at] = kVisiting;
            chain.push_back(at);
            const std::uint32_t up = slot_of(folder_parent[at]);
            if (up == root) {
                above = -1;
                break;
            }
            if (up == kNone) break;
            at = up;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            depth[*it] = above == kOrphan ? kOrphan : ++above;
    }

    std::vector<FolderTotals> totals(folders + 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        const TotalsEntry e = entry(i);
        if (!e.counted || e.folder) continue;
        const std::uint32_t s = slot_of(e.parent);
        if (s == kNone || (s != root && depth[s] < 0)) continue;
        FolderTotals& t = totals[s];
        ++t.files;
        if (e.size) {
            t.bytes += *e.size;
            t.kinds[static_cast<std::size_t>(e.kind)] += *e.size;
        }
    }
    // The deepest first, each added to the folder it is in.
    std::vector<std::uint32_t> order(folders);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return depth[a] > depth[b]; });
    for (const std::uint32_t s : order) {
        if (depth[s] < 0) continue;
        const std::uint32_t up = slot_of(folder_parent[s]);
        FolderTotals& t = totals[up];
        add(t, totals[s]);
        ++t.folders;
    }

    TreeTotals out;
    out.root = totals[root];
    out.folders.reserve(folders);
    for (std::uint32_t s = 0; s < folders; ++s)
        if (depth[s] >= 0) out.folders.emplace_back(folder_at[s], totals[s]);
    return out;
}

} // namespace ktb

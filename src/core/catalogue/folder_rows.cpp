/*
 * Writes folder totals as rows, and rebuilds those rows for the media of a catalogue from their
 * stored entries. The rebuild takes one medium at a time: it reads the entries, turns the stored
 * parent places into indexes, lets folder_totals add up the tree, and stores the root's row before
 * those of the folders. The read and insert statements are prepared once and reset before new
 * values are bound.
 */
#include "core/catalogue/folder_rows.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace ktb {

void store_folder(sql::Statement& insert, std::int64_t record, std::int64_t pos,
                  std::optional<std::int64_t> parent, const FolderTotals& totals) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    insert.reset();
    insert.bind(1, record);
    insert.bind(2, pos);
    if (parent)
        insert.bind(3, *parent);
    else
        insert.bindNull(3);
    insert.bind(4, totals.bytes);
    insert.bind(5, totals.files);
    insert.bind(6, totals.folders);
    // The kinds fill parameters 7 to 13, so the order of FileKind must match the columns in
    // kInsertFolder.
    for (std::size_t k = 0; k < kFileKinds; ++k)
        insert.bind(7 + static_cast<int>(k), totals.kinds[k]);
    insert.step();
}

void reckon_stored_folders(sql::Database& db, const LayoutProgress& progress) {
    std::vector<std::pair<std::int64_t, std::int64_t>> media; // each record and its number of lines
    {
        auto st = db.prepare("SELECT record, lines FROM medium ORDER BY record");
        while (st.step())
            media.emplace_back(st.int64(0), st.int64(1));
    }
    auto read = db.prepare("SELECT parent, pos, name, kind, size FROM entry WHERE record = ?1");
    auto insert = db.prepare(kInsertFolder);
    std::int64_t done = 0;
    for (const auto& [record, lines] : media) {
        // Filled in step with `entries`, so an index that folder_totals returns also finds the
        // stored places here.
        std::vector<std::int64_t> parent_pos, pos;
        std::vector<TotalsEntry> entries;
        read.reset();
        read.bind(1, record);
        while (read.step()) {
            TotalsEntry e;
            const auto kind = read.int64(3);
            // An entry of a kind other than 0 and 1 gets no size: it counts as a file but adds no
            // bytes.
            e.folder = kind == 1;
            // A folder past the last line was let go and keeps only its name; files there are none.
            if (kind == 0 && read.int64(1) < lines) {
                e.size = read.integer(4);
                e.kind = file_kind_of(read.blob(2));
            }
            parent_pos.push_back(read.int64(0));
            pos.push_back(read.int64(1));
            entries.push_back(e);
        }
        // The entries by their places, to find each one's folder.
        std::vector<std::uint32_t> by_pos(pos.size());
        // With places 7, 3, 5 this becomes 1, 2, 0 after sorting, and a parent place of 5 leads to
        // entry 2.
        std::iota(by_pos.begin(), by_pos.end(), 0u);
        std::sort(by_pos.begin(), by_pos.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return pos[a] < pos[b]; });
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Such an entry keeps the default parent, which folder_totals takes for the root.
            if (parent_pos[i] == kRootPlace) continue;
            const auto it = std::lower_bound(by_pos.begin(), by_pos.end(), parent_pos[i],
                                             [&](std::uint32_t a, std::int64_t p) { return pos[a] < p; });
            // A folder not found leaves the entry out, as a damaged list is read.
            if (it != by_pos.end() && pos[*it] == parent_pos[i])
                entries[i].parent = *it;
            else
                entries[i].counted = false;
        }
        const TreeTotals totals = folder_totals(entries);
        // A medium without entries still gets this row, with zero totals.
        store_folder(insert, record, kRootPlace, std::nullopt, totals.root);
        for (const auto& [index, t] : totals.folders)
            store_folder(insert, record, pos[index], parent_pos[index], t);
        if (progress) progress(++done, static_cast<std::int64_t>(media.size()));
    }
}

} // namespace ktb

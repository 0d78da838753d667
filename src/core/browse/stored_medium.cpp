/*
 * Reads a scanned medium back out of the catalogue one folder at a time, turning entry and folder
 * rows into browse items. A stamp built from the record and medium rows stands for the scan;
 * folder, way_to and place_of_line each take it anew and compare it with the one given at
 * construction. The comparison runs inside the same read transaction as the query after it, so
 * both see one state of the file. place_of_line finds an entry's parent and leaves the climb to
 * the root to way_to.
 */
#include "core/browse/stored_medium.h"

#include "core/catalogue/folder_rows.h"

#include <algorithm>

namespace ktb {

namespace {

// The totals of a folder row, from column `at` on: bytes, files, folders, then the bytes of each kind.
FolderTotals totals_at(const sql::Statement& st, int at) {
    FolderTotals t;
    t.bytes = st.int64(at);
    t.files = st.int64(at + 1);
    t.folders = st.int64(at + 2);
    for (std::size_t k = 0; k < kFileKinds; ++k)
        t.kinds[k] = st.int64(at + 3 + static_cast<int>(k));
    return t;
}

} // namespace

MediumStamp scan_stamp(Catalogue& catalogue, std::int64_t id) {
    MediumStamp s;
    {
        auto r = catalogue.prepared("SELECT 1 FROM record WHERE id = ?1");
        r->bind(1, id);
        s.record = r->step();
    }
    // The medium table is asked only from layout 2 on; for an older file the stamp tells at most
    // whether the record exists.
    if (catalogue.layout() < 2) return s;
    auto st =
        catalogue.prepared("SELECT lines, digest, prior_dsc IS NULL, scanned, scanned_ns, edited FROM medium"
                           " WHERE record = ?1");
    st->bind(1, id);
    if (!st->step()) return s;
    s.scanned = true;
    s.lines = st->int64(0);
    // The digest is unsigned but kept in a signed column; the cast gives the same 64 bits back, so
    // a stored -1 reads as 2^64 - 1.
    s.digest = static_cast<std::uint64_t>(st->int64(1));
    s.settled = st->int64(2) != 0;
    s.seconds = st->int64(3);
    s.nanoseconds = static_cast<std::uint32_t>(st->int64(4));
    s.edited = st->int64(5) != 0;
    return s;
}

StoredMedium::StoredMedium(Catalogue& catalogue, std::int64_t record, const MediumStamp& stamp)
    : catalogue_(catalogue), record_(record), stamp_(stamp) {}

void StoredMedium::check() {
    MediumStamp now = scan_stamp(catalogue_, record_);
    now.contents = stamp_.contents; // read once, at the opening: the contents are large
    if (now != stamp_) throw MediumChanged();
}

FolderRead StoredMedium::folder(FolderKey key) {
    const sql::ReadTransaction snapshot(catalogue_.db());
    check();
    FolderRead out;
    out.key = key;
    // The left join keeps files, which have no folder row, with nulls from column 7 on. The reads
    // below go by column number, and the seven kinds must stand in the order of FileKind, since
    // totals_at fills `kinds` by index.
    auto st = catalogue_.prepared(
        "SELECT e.pos, e.name, e.kind, e.size, e.mtime, e.mtime_ns, e.hash, f.bytes, f.files, f.folders,"
        " f.pictures, f.video, f.sound, f.documents, f.archives, f.programs, f.other"
        " FROM entry e LEFT JOIN folder f ON f.record = e.record AND f.pos = e.pos"
        " WHERE e.record = ?1 AND e.parent = ?2");
    st->bind(1, record_);
    st->bind(2, key);
    while (st->step()) {
        BrowseItem item;
        const std::int64_t pos = st->int64(0);
        item.name = std::string(st->blob(1));
        // A stored kind outside 0 to 3 is pulled to the nearer end before the cast: 9 becomes 3.
        item.kind = static_cast<EntryKind>(std::clamp<std::int64_t>(st->int64(2), 0, 3));
        // Past the last line stands a folder kept only for the way down, with no figure of its own.
        item.line = pos < stamp_.lines ? pos : -1;
        if (const auto s = st->integer(4))
            item.modified = Timestamp{*s, static_cast<std::uint32_t>(st->int64(5))};
        // Only a blob of exactly the hash's length is taken; with any other the item has no hash.
        if (const std::string_view h = st->blob(6); h.size() == std::tuple_size_v<ContentHash>) {
            ContentHash hash;
            std::copy(h.begin(), h.end(), hash.begin());
            item.hash = hash;
        }
        if (item.is_folder()) {
            // The position is the key even where the line is -1: folder() and way_to() look rows
            // up by it.
            item.key = pos;
            if (!st->isNull(7)) {
                item.totals = totals_at(*st, 7);
                item.size = item.totals->bytes;
            }
        } else {
            item.size = st->integer(3);
            if (item.kind == EntryKind::File) item.file_kind = file_kind_of(item.name);
        }
        out.items.push_back(std::move(item));
    }
    return out;
}

std::vector<FolderKey> StoredMedium::way_to(FolderKey key) {
    const sql::ReadTransaction snapshot(catalogue_.db());
    check();
    std::vector<FolderKey> way;
    auto st = catalogue_.prepared("SELECT parent FROM folder WHERE record = ?1 AND pos = ?2");
    for (FolderKey at = key; at != kRootPlace;) {
        // A damaged file could lead up in a circle.
        if (way.size() > static_cast<std::size_t>(stamp_.lines) + 1) throw MediumChanged();
        way.push_back(at);
        // One statement serves every step up, and SQLite takes new bindings only after a reset.
        st->reset();
        st->bind(1, record_);
        st->bind(2, at);
        // A folder without a row or without a parent breaks the climb before the root, so no
        // partial way is returned.
        if (!st->step() || st->isNull(0)) throw MediumChanged();
        at = st->int64(0);
    }
    // The climb gathers the innermost folder first; reversed, the way starts below the root and
    // ends with `key`. For the root itself it is empty.
    return {way.rbegin(), way.rend()};
}

std::optional<EntryPlace> StoredMedium::place_of_line(std::int64_t line) {
    if (line < 0 || line >= stamp_.lines) return std::nullopt;
    // The block ends this read before way_to begins one of its own. If the medium changes in
    // between, the check in way_to throws.
    std::int64_t parent = 0;
    {
        const sql::ReadTransaction snapshot(catalogue_.db());
        check();
        // The key leads with the folder: this goes through the record's entries, once.
        auto st = catalogue_.prepared("SELECT parent FROM entry WHERE record = ?1 AND pos = ?2");
        st->bind(1, record_);
        st->bind(2, line);
        if (!st->step()) return std::nullopt;
        parent = st->int64(0);
    }
    EntryPlace place;
    place.line = line;
    if (parent != kRootPlace) place.folders = way_to(parent);
    return place;
}

} // namespace ktb

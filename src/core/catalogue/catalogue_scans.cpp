// What a record keeps of its scan: stored with its contents, laid against them again when they change, and
// read back, each entry on the line it belongs to, for whoever needs the entries.
#include "core/catalogue/catalogue.h"

#include "core/base/text_lines.h"
#include "core/catalogue/engine_error.h"
#include "core/catalogue/folder_rows.h"
#include "core/catalogue/line_match.h"
#include "core/catalogue/search_index.h"

#include <algorithm>
#include <numeric>

namespace ktb {

namespace {

constexpr std::int64_t kRootLine = kRootPlace; // the parent of an entry in the medium's root

// Moves each line of `line` from its place in `before` to where the same line stands in `after`; -1 where it
// no longer stands. True when the lines differ.
bool follow_lines(std::vector<std::int64_t>& line, std::string_view before, std::string_view after) {
    if (before == after) return false;
    const std::vector<std::string_view> old_lines = contents_lines_of(before);
    const std::vector<std::string_view> new_lines = contents_lines_of(after);
    if (old_lines == new_lines) return false;
    const std::vector<std::int64_t> moved = match_lines(old_lines, new_lines);
    for (std::int64_t& l : line)
        if (l >= 0) l = l < static_cast<std::int64_t>(moved.size()) ? moved[static_cast<std::size_t>(l)] : -1;
    return true;
}

constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

// For each line up to the last, the place in `pos` of the entry on it, kNoPlace where none is; empty when
// a line is held twice or the lines run far past the entries (a damaged list), for the sorting to take.
std::vector<std::uint32_t> places_by_line(const std::vector<std::int64_t>& pos) {
    std::vector<std::uint32_t> at;
    const auto most = static_cast<std::int64_t>(2 * pos.size() + 16);
    for (const std::int64_t p : pos)
        if (p < 0 || p >= most) return at;
    at.assign(static_cast<std::size_t>(*std::max_element(pos.begin(), pos.end()) + 1), kNoPlace);
    for (std::size_t i = 0; i < pos.size(); ++i) {
        std::uint32_t& place = at[static_cast<std::size_t>(pos[i])];
        if (place != kNoPlace) return {};
        place = static_cast<std::uint32_t>(i);
    }
    return at;
}

std::int64_t count_lines(std::string_view contents) {
    std::int64_t n = 0;
    for_each_line(contents, [&](std::string_view) { ++n; });
    return n;
}

} // namespace

void Catalogue::set_contents(std::int64_t id, std::string_view before, std::string_view after,
                             const ScannedMedium* scan, bool before_text) {
    // What the entries stand on until now: the scan's own lines, or the contents as stored.
    std::optional<StoredScan> kept;
    if (!scan) kept = read_scan(id, before);
    // Taken out before the contents change, so the triggers that keep the contents changed by another
    // program find nothing to keep.
    forget_scan(id);
    if (after.empty()) {
        auto st = prepared("DELETE FROM contents WHERE id = ?1");
        st->bind(1, id);
        st->step();
    } else {
        // Contents replaced are told to the search index here, in shorter texts that leave it as the
        // triggers would (the plain way, which every other change takes): "(scale) a Post replacing its
        // 25000 lines" costs a third of what the triggers' two readings of a medium's whole text cost.
        const bool told = before_text && !before.empty() && before != after &&
                          tell_index_replacement(db_, id, before, after);
        // An update where the record has contents, an insert where it has none: the search index's triggers
        // then read the old contents once, to forget them, and never keep a copy aside.
        for (const char* sql : {"UPDATE contents SET DSC = ?2 WHERE id = ?1",
                                "INSERT INTO contents (id, DSC) VALUES (?1, ?2)"}) {
            auto st = prepared(sql);
            st->bind(1, id);
            // A medium's contents may take tens of megabytes: they are not copied once more on the way.
            st->bindInPlace(2, after);
            st->step();
            if (db_.changes() > 0) break;
        }
        if (told) end_index_replacement(db_, id);
    }
    const std::int64_t lines = count_lines(after);
    if (scan) {
        // A scan that gave no entry for each of its lines keeps none.
        if (count_lines(scan->lines) != static_cast<std::int64_t>(scan->entries.size())) return;
        std::vector<std::int64_t> line(scan->entries.size());
        std::iota(line.begin(), line.end(), std::int64_t{0});
        const bool edited = follow_lines(line, scan->lines, after);
        write_scan(id, scan->medium, scan->entries, line, lines, contents_digest(after), edited);
    } else if (kept) {
        const bool edited = follow_lines(kept->line, before, after) || kept->edited;
        write_scan(id, kept->medium, kept->entries, kept->line, lines, contents_digest(after), edited);
    }
}

void Catalogue::forget_scan(std::int64_t id) {
    for (const char* s : {"DELETE FROM entry WHERE record = ?1", "DELETE FROM medium WHERE record = ?1",
                          "DELETE FROM folder WHERE record = ?1"}) {
        auto st = prepared(s);
        st->bind(1, id);
        st->step();
    }
}

void Catalogue::write_scan(std::int64_t id, const Medium& medium, const Entries& entries,
                           const std::vector<std::int64_t>& line, std::int64_t lines, std::uint64_t digest,
                           bool edited) {
    const std::size_t n = entries.size();
    // An entry that keeps its line keeps the folders it is in, whose names its path needs, even those whose
    // own line was let go.
    std::vector<char> kept(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (line[i] < 0) continue;
        for (std::uint32_t at = static_cast<std::uint32_t>(i); at != Entry::kInRoot && !kept[at];) {
            kept[at] = 1;
            at = entries[at].parent;
            if (at != Entry::kInRoot && at >= n) throw std::out_of_range("an entry's folder is missing");
        }
    }
    // Those go past the last line, where no line stands.
    std::vector<std::int64_t> pos(n, -1);
    std::int64_t past = lines;
    for (std::size_t i = 0; i < n; ++i)
        if (kept[i]) pos[i] = line[i] >= 0 ? line[i] : past++;

    {
        auto st = prepared("INSERT INTO medium (record, source, kind, filesystem, label, uuid, scanned,"
                           " scanned_ns, files, folders, bytes, hashed, lines, digest, edited)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
        const auto bytes_or_null = [&](int index, std::string_view bytes, bool blob) {
            if (bytes.empty())
                st->bindNull(index);
            else if (blob)
                st->bindBlob(index, bytes);
            else
                st->bind(index, bytes);
        };
        st->bind(1, id);
        bytes_or_null(2, medium.source, true);
        st->bind(3, static_cast<std::int64_t>(medium.kind));
        bytes_or_null(4, medium.filesystem, false);
        bytes_or_null(5, medium.label, true);
        bytes_or_null(6, medium.uuid, false);
        if (medium.scanned) {
            st->bind(7, medium.scanned->seconds);
            st->bind(8, std::int64_t{medium.scanned->nanoseconds});
        }
        st->bind(9, medium.files);
        st->bind(10, medium.folders);
        st->bind(11, medium.bytes);
        st->bind(12, std::int64_t{medium.hashed});
        st->bind(13, lines);
        st->bind(14, static_cast<std::int64_t>(digest));
        st->bind(15, std::int64_t{edited});
        st->step();
    }
    auto st = prepared("INSERT INTO entry (record, parent, pos, name, kind, size, mtime, mtime_ns, hash,"
                       " target) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    for (std::size_t i = 0; i < n; ++i) {
        if (!kept[i]) continue;
        const Entry e = entries[i];
        st->reset();
        st->bind(1, id);
        st->bind(2, e.parent == Entry::kInRoot ? kRootLine : pos[e.parent]);
        st->bind(3, pos[i]);
        st->bindBlob(4, e.name);
        st->bind(5, static_cast<std::int64_t>(e.kind));
        // A let-go folder keeps nothing but its name and its place: no figure of it is shown again.
        if (line[i] >= 0) {
            if (e.size) st->bind(6, *e.size);
            if (e.modified) {
                st->bind(7, e.modified->seconds);
                st->bind(8, std::int64_t{e.modified->nanoseconds});
            }
            if (e.hash)
                st->bindBlob(9,
                             std::string_view(reinterpret_cast<const char*>(e.hash->data()), e.hash->size()));
            if (!e.target.empty()) st->bindBlob(10, e.target);
        }
        st->step();
    }

    // What each folder holds, of the entries kept: a let-go folder holds what stands below it.
    const TreeTotals totals = folder_totals(n, [&](std::uint32_t i) {
        const Entry e = entries[i];
        TotalsEntry t;
        t.parent = e.parent;
        t.counted = kept[i] != 0;
        t.folder = e.kind == EntryKind::Folder;
        if (e.kind == EntryKind::File && line[i] >= 0) {
            t.size = e.size;
            t.kind = file_kind_of(e.name);
        }
        return t;
    });
    auto folder = prepared(kInsertFolder);
    store_folder(*folder, id, kRootPlace, std::nullopt, totals.root);
    for (const auto& [index, t] : totals.folders) {
        const std::uint32_t parent = entries[index].parent;
        store_folder(*folder, id, pos[index], parent == Entry::kInRoot ? kRootPlace : pos[parent], t);
    }
}

std::optional<StoredScan> Catalogue::read_scan(std::int64_t id, std::string_view contents) {
    if (layout() < 2) return std::nullopt;
    StoredScan out;
    std::int64_t lines = 0;
    std::uint64_t digest = 0;
    std::optional<std::string> prior;
    {
        auto m = prepared("SELECT source, kind, filesystem, label, uuid, scanned, scanned_ns, files, folders,"
                          " bytes, hashed, lines, digest, edited, prior_dsc FROM medium WHERE record = ?1");
        m->bind(1, id);
        if (!m->step()) return std::nullopt;
        Medium& md = out.medium;
        md.source = std::string(m->blob(0));
        md.kind = static_cast<MediumKind>(std::clamp<std::int64_t>(m->int64(1), 0, 2));
        md.filesystem = std::string(m->text(2));
        md.label = std::string(m->blob(3));
        md.uuid = std::string(m->text(4));
        if (const auto s = m->integer(5)) md.scanned = Timestamp{*s, static_cast<std::uint32_t>(m->int64(6))};
        md.files = m->int64(7);
        md.folders = m->int64(8);
        md.bytes = m->int64(9);
        md.hashed = m->int64(10) != 0;
        lines = m->int64(11);
        digest = static_cast<std::uint64_t>(m->int64(12));
        out.edited = m->int64(13) != 0;
        if (!m->isNull(14)) prior = std::string(m->text(14));
    }

    // In key order, which is the walk's order unless lines were moved or let go; each folder is named by
    // its line.
    const auto damaged = [&] {
        return EngineError(Msg::damaged, path_, QStringLiteral("entry of %1").arg(id));
    };
    Entries raw;
    std::vector<std::int64_t> pos;
    bool in_place = true; // every entry stands on the line of its own index
    {
        auto st = prepared("SELECT parent, pos, name, kind, size, mtime, mtime_ns, hash, target FROM entry"
                           " WHERE record = ?1");
        st->bind(1, id);
        // As many as the scan counted, most often: a million entries are not moved as their lists grow.
        const auto counted = static_cast<std::size_t>(
            std::clamp<std::int64_t>(out.medium.files + out.medium.folders, 0, std::int64_t{1} << 24));
        raw.reserve(counted, 0);
        pos.reserve(counted);
        while (st->step()) {
            Entry e;
            const std::int64_t parent = st->int64(0);
            if (parent < kRootLine || parent >= Entry::kInRoot) throw damaged();
            e.parent = parent == kRootLine ? Entry::kInRoot : static_cast<std::uint32_t>(parent);
            e.name = st->blob(2);
            e.kind = static_cast<EntryKind>(std::clamp<std::int64_t>(st->int64(3), 0, 3));
            e.size = st->integer(4);
            if (const auto s = st->integer(5))
                e.modified = Timestamp{*s, static_cast<std::uint32_t>(st->int64(6))};
            if (const std::string_view h = st->blob(7); h.size() == std::tuple_size_v<ContentHash>) {
                ContentHash hash;
                std::copy(h.begin(), h.end(), hash.begin());
                e.hash = hash;
            }
            e.target = st->blob(8);
            pos.push_back(st->int64(1));
            in_place = in_place && pos.back() == static_cast<std::int64_t>(raw.size());
            raw.add(e);
        }
    }
    if (in_place) {
        out.entries = std::move(raw);
    } else if (std::vector<std::uint32_t> at = places_by_line(pos); !at.empty()) {
        // Put in line order, each folder named by its index: the lines are few enough to stand in a table
        // of their own, which "(copies) what changed on a rescan" reads faster than it sorts them (the
        // sorting below is the plain way), and the entries are moved without their texts.
        std::vector<std::uint32_t> index(at.size(), kNoPlace);
        std::vector<std::int64_t> sorted;
        sorted.reserve(raw.size());
        std::vector<std::uint32_t> order;
        order.reserve(raw.size());
        for (std::size_t line = 0; line < at.size(); ++line) {
            if (at[line] == kNoPlace) continue;
            index[line] = static_cast<std::uint32_t>(order.size());
            order.push_back(at[line]);
            sorted.push_back(static_cast<std::int64_t>(line));
        }
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (const std::uint32_t parent = raw.parent(i);
                parent != Entry::kInRoot && (parent >= index.size() || index[parent] == kNoPlace))
                throw damaged();
        raw.reorder(order, index);
        out.entries = std::move(raw);
        pos = std::move(sorted);
    } else {
        // Put in line order, each folder named by its index.
        std::vector<std::size_t> order(raw.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pos[a] < pos[b]; });
        std::vector<std::int64_t> sorted(raw.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            sorted[i] = pos[order[i]];
        out.entries.reserve(raw.size(), 0);
        for (const std::size_t r : order) {
            Entry e = raw[r];
            if (e.parent != Entry::kInRoot) {
                const auto it = std::lower_bound(sorted.begin(), sorted.end(), std::int64_t{e.parent});
                if (it == sorted.end() || *it != e.parent) throw damaged();
                e.parent = static_cast<std::uint32_t>(it - sorted.begin());
            }
            out.entries.add(e);
        }
        pos = std::move(sorted);
    }
    out.line.reserve(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        if (const std::uint32_t parent = out.entries[i].parent;
            parent != Entry::kInRoot && parent >= pos.size())
            throw damaged();
        out.line.push_back(pos[i] >= 0 && pos[i] < lines ? pos[i] : -1);
    }

    // The contents the entries were laid against: those another program changed, when the triggers kept
    // them, else the contents now. When even those are not what the entries were laid against, no entry can
    // be told to stand on its line.
    const std::string_view laid = prior ? std::string_view(*prior) : contents;
    if (contents_digest(laid) != digest) {
        std::fill(out.line.begin(), out.line.end(), -1);
        out.edited = true;
    } else if (prior && follow_lines(out.line, laid, contents)) {
        out.edited = true;
    }
    return out;
}

std::optional<StoredScan> Catalogue::scan_of(std::int64_t id) {
    const sql::ReadTransaction snapshot(db_);
    if (layout() < 2) return std::nullopt;
    auto st = prepared("SELECT DSC FROM contents WHERE id = ?1");
    st->bind(1, id);
    const std::string_view contents = st->step() ? st->text(0) : std::string_view();
    return read_scan(id, contents);
}

std::optional<StoredScan> Catalogue::scan_of(std::int64_t id, std::string_view contents) {
    const sql::ReadTransaction snapshot(db_);
    return read_scan(id, contents);
}

} // namespace ktb

#include "core/copies/kept_files.h"

#include "core/catalogue/engine_error.h"

#include <algorithm>

namespace ktb {

namespace {

constexpr std::int64_t kInRoot = -1;

// The triggers by which any program that changes a scanned record's contents leaves a trace: while the file
// has them all, an entry whose place is below its medium's count of lines, in a medium without that trace,
// stands on its line, as the catalogue's own view of the entries takes it.
constexpr const char* kTraceTriggers[] = {"contents_scan_updated", "contents_scan_deleted",
                                          "contents_scan_inserted"};

} // namespace

std::vector<ScannedRecord> scanned_records(Catalogue& catalogue, std::vector<Row>* without) {
    const sql::ReadTransaction snapshot(catalogue.db());
    std::unordered_map<std::int64_t, ScannedRecord> scanned;
    if (catalogue.layout() >= 2) {
        bool traced = true;
        for (const char* name : kTraceTriggers) {
            auto st = catalogue.prepared("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?1");
            st->bind(1, std::string_view(name));
            traced = traced && st->step();
        }
        auto st =
            catalogue.prepared("SELECT record, lines, prior_dsc IS NOT NULL, hashed, files FROM medium");
        while (st->step()) {
            ScannedRecord r;
            r.lines = st->int64(1);
            r.exact = !traced || st->int64(2) != 0;
            r.hashed = st->int64(3) != 0;
            r.files = st->int64(4);
            scanned.emplace(st->int64(0), std::move(r));
        }
    }
    std::vector<ScannedRecord> out;
    for (Row& row : catalogue.rows(ViewKind::FullOrdered)) {
        const auto it = scanned.find(row.id);
        if (it == scanned.end()) {
            if (without) without->push_back(std::move(row));
            continue;
        }
        it->second.row = std::move(row);
        out.push_back(std::move(it->second));
    }
    return out;
}

void RecordFiles::add_folder(std::int64_t key, std::int64_t parent, std::string_view name) {
    folders_.push_back(Folder{key, parent, folder_names_.size(), name.size()});
    folder_names_.append(name);
}

void RecordFiles::settle_folders() {
    std::stable_sort(folders_.begin(), folders_.end(),
                     [](const Folder& a, const Folder& b) { return a.key < b.key; });
}

void RecordFiles::read(const ScannedRecord& record, std::int64_t min_size, bool paths,
                       const std::function<void(const KeptFile&)>& each) {
    folders_.clear();
    folder_names_.clear();
    if (record.exact) return read_exact(record, min_size, paths, each);
    // Files alone, or the folders too for their names. Without paths only the columns the files need are
    // read: that reading is half of "(copies) duplicates, scale set", and each column costs.
    auto st = catalogue_.prepared(
        paths ? "SELECT size, hash, name, kind, parent, pos FROM entry WHERE record = ?1 AND"
                " (kind = 1 OR kind = 0 AND pos < ?2 AND size >= ?3)"
              : "SELECT size, hash, name FROM entry WHERE record = ?1 AND kind = 0 AND pos < ?2 AND size >= "
                "?3");
    st->bind(1, record.row.id);
    st->bind(2, record.lines);
    st->bind(3, min_size);
    KeptFile file;
    ContentHash hash;
    while (st->step()) {
        if (paths && st->int64(3) == static_cast<std::int64_t>(EntryKind::Folder)) {
            add_folder(st->int64(5), st->int64(4), st->blob(2));
            continue;
        }
        // A size that is not an integer is no size: the engine would compare it as more than any number.
        const std::optional<std::int64_t> size = st->integer(0);
        if (!size) continue;
        file.folder = paths ? st->int64(4) : kInRoot;
        file.size = *size;
        file.name = st->blob(2);
        const std::string_view h = st->blob(1);
        file.hash = nullptr;
        if (h.size() == hash.size()) {
            std::copy(h.begin(), h.end(), hash.begin());
            file.hash = &hash;
        }
        each(file);
    }
    settle_folders();
}

void RecordFiles::read_exact(const ScannedRecord& record, std::int64_t min_size, bool paths,
                             const std::function<void(const KeptFile&)>& each) {
    const std::optional<StoredScan> scan = catalogue_.scan_of(record.row.id);
    if (!scan) return;
    KeptFile file;
    for (std::size_t i = 0; i < scan->entries.size(); ++i) {
        const Entry e = scan->entries[i];
        const std::int64_t parent = e.parent == Entry::kInRoot ? kInRoot : std::int64_t{e.parent};
        if (e.kind == EntryKind::Folder) {
            if (paths) add_folder(static_cast<std::int64_t>(i), parent, e.name);
            continue;
        }
        if (e.kind != EntryKind::File || scan->line[i] < 0 || !e.size || *e.size < min_size) continue;
        file.folder = parent;
        file.name = e.name;
        file.size = *e.size;
        file.hash = e.hash ? &*e.hash : nullptr;
        each(file);
    }
    settle_folders();
}

std::string RecordFiles::folder_path(std::int64_t folder) const {
    std::vector<std::string_view> names;
    for (std::int64_t at = folder; at != kInRoot;) {
        const auto it = std::upper_bound(folders_.begin(), folders_.end(), at,
                                         [](std::int64_t key, const Folder& f) { return key < f.key; });
        // A damaged list could name a folder that is not there, or run in a circle.
        if (it == folders_.begin() || std::prev(it)->key != at || names.size() >= folders_.size())
            throw EngineError(Msg::damaged, catalogue_.path(), QStringLiteral("entry"));
        const Folder& f = *std::prev(it);
        names.push_back(std::string_view(folder_names_).substr(f.name_at, f.name_size));
        at = f.parent;
    }
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) out += '/';
        out.append(*it);
    }
    return out;
}

std::string RecordFiles::path(std::int64_t folder, std::string_view name) const {
    std::string out = folder_path(folder);
    if (!out.empty()) out += '/';
    out.append(name);
    return out;
}

} // namespace ktb

#include "core/browse/medium_source.h"

#include "core/browse/memory_tree.h"
#include "core/browse/stored_medium.h"
#include "core/catalogue/folder_rows.h"
#include "core/catalogue/line_match.h"

#include <algorithm>

namespace ktb {

namespace {

// Reads a folder from the tree held.
class HeldMedium : public MediumSource {
public:
    explicit HeldMedium(std::shared_ptr<const MemoryTree> tree) : tree_(std::move(tree)) {}
    FolderRead folder(FolderKey key) override { return tree_->folder(key); }
    std::vector<FolderKey> way_to(FolderKey key) override { return tree_->way_to(key); }
    std::optional<EntryPlace> place_of_line(std::int64_t line) override { return tree_->place_of_line(line); }

private:
    std::shared_ptr<const MemoryTree> tree_;
};

std::string contents_of(Catalogue& catalogue, std::int64_t id) {
    auto st = catalogue.prepared("SELECT DSC FROM contents WHERE id = ?1");
    st->bind(1, id);
    return st->step() ? std::string(st->text(0)) : std::string();
}

std::uint64_t digest_of_contents(Catalogue& catalogue, std::int64_t id) {
    auto st = catalogue.prepared("SELECT DSC FROM contents WHERE id = ?1");
    st->bind(1, id);
    return contents_digest(st->step() ? st->text(0) : std::string_view());
}

// True when the triggers that keep the contents another program changes under a scan are in the file: a
// change to a record's contents then marks its medium, so the contents need not be read to tell that its
// entries still stand on them. The plain way reads the contents and checks their digest, as the file's own
// view of the entries trusts the mark alone; reading and digesting the contents of a medium of a million
// entries takes most of the time of the benchmark's line "(browse) a medium of a million entries, its root
// shown" (against its reference "its contents read by a plain SELECT").
bool contents_watched(Catalogue& catalogue) {
    auto st =
        catalogue.prepared("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN"
                           " ('contents_scan_updated', 'contents_scan_deleted', 'contents_scan_inserted')");
    return st->step() && st->int64(0) == 3;
}

Medium medium_of(Catalogue& catalogue, std::int64_t id) {
    Medium m;
    auto st = catalogue.prepared("SELECT source, kind, filesystem, label, uuid, scanned, scanned_ns, files,"
                                 " folders, bytes, hashed FROM medium WHERE record = ?1");
    st->bind(1, id);
    if (!st->step()) return m;
    m.source = std::string(st->blob(0));
    m.kind = static_cast<MediumKind>(std::clamp<std::int64_t>(st->int64(1), 0, 2));
    m.filesystem = std::string(st->text(2));
    m.label = std::string(st->blob(3));
    m.uuid = std::string(st->text(4));
    if (const auto s = st->integer(5)) m.scanned = Timestamp{*s, static_cast<std::uint32_t>(st->int64(6))};
    m.files = st->int64(7);
    m.folders = st->int64(8);
    m.bytes = st->int64(9);
    m.hashed = st->int64(10) != 0;
    return m;
}

// The totals of the root as the catalogue keeps them; nothing when it keeps none.
std::optional<FolderTotals> stored_root(Catalogue& catalogue, std::int64_t id) {
    if (catalogue.layout() < 4) return std::nullopt;
    auto st = catalogue.prepared("SELECT bytes, files, folders, pictures, video, sound, documents, archives,"
                                 " programs, other FROM folder WHERE record = ?1 AND pos = ?2");
    st->bind(1, id);
    st->bind(2, kRootPlace);
    if (!st->step()) return std::nullopt;
    FolderTotals t;
    t.bytes = st->int64(0);
    t.files = st->int64(1);
    t.folders = st->int64(2);
    for (std::size_t k = 0; k < kFileKinds; ++k)
        t.kinds[k] = st->int64(3 + static_cast<int>(k));
    return t;
}

void hold(OpenedMedium& out, MemoryTree tree) {
    auto held = std::make_shared<const MemoryTree>(std::move(tree));
    out.state.root = held->root();
    out.state.shown = held->sizes() ? MediumState::Shown::Entries : MediumState::Shown::Lines;
    out.root = held->folder(kRootFolder);
    out.handle.memory = std::move(held);
}

} // namespace

std::int64_t BrowseItem::bytes() const {
    if (is_folder()) return totals ? totals->bytes : 0;
    return kind == EntryKind::File ? std::max<std::int64_t>(size.value_or(0), 0) : 0;
}

MediumStamp stamp_of(Catalogue& catalogue, std::int64_t id) {
    const sql::ReadTransaction snapshot(catalogue.db());
    MediumStamp s = scan_stamp(catalogue, id);
    if (!s.scanned || !contents_watched(catalogue)) s.contents = digest_of_contents(catalogue, id);
    return s;
}

OpenedMedium open_medium(Catalogue& catalogue, std::int64_t id) {
    const sql::ReadTransaction snapshot(catalogue.db());
    OpenedMedium out;
    out.handle.record = id;
    MediumStamp& s = out.handle.stamp;
    s = scan_stamp(catalogue, id);
    const bool watched = s.scanned && contents_watched(catalogue);
    if (!watched) s.contents = digest_of_contents(catalogue, id);
    if (!s.scanned) {
        hold(out, MemoryTree::of_lines(contents_of(catalogue, id)));
        return out;
    }
    out.state.scanned = true;
    out.state.medium = medium_of(catalogue, id);
    out.state.edited = s.edited;
    // The stored entries stand on the contents as they are: read folder by folder.
    if (s.settled && (watched || s.digest == s.contents)) {
        if (const auto root = stored_root(catalogue, id)) {
            out.state.shown = MediumState::Shown::Entries;
            out.state.root = *root;
            out.root = StoredMedium(catalogue, id, s).folder(kRootFolder);
            return out;
        }
    }
    // Another program changed the contents, or the file keeps no totals yet: the entries that stand, held.
    const std::string contents = contents_of(catalogue, id);
    const std::optional<StoredScan> scan = catalogue.scan_of(id, contents);
    if (scan && std::any_of(scan->line.begin(), scan->line.end(), [](std::int64_t l) { return l >= 0; })) {
        out.state.edited = scan->edited;
        hold(out, MemoryTree::of_scan(*scan));
        return out;
    }
    // No entry stands on the contents any more: what the lines tell.
    out.state.edited = true;
    hold(out, MemoryTree::of_lines(contents));
    return out;
}

std::unique_ptr<MediumSource> source_of(const MediumHandle& medium, Catalogue* catalogue) {
    if (medium.memory) return std::make_unique<HeldMedium>(medium.memory);
    if (!catalogue) throw std::logic_error("a stored medium is read from its catalogue");
    return std::make_unique<StoredMedium>(*catalogue, medium.record, medium.stamp);
}

} // namespace ktb

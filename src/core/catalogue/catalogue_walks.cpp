// The walks over every record of a view, and the bulk updates made in one of them.
#include "core/catalogue/catalogue.h"

#include "core/catalogue/contents_ahead.h"
#include "core/catalogue/in_view_order.h"
#include "core/catalogue/rising_ids.h"
#include "core/catalogue/view_rows.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace ktb {

namespace {

// The same rows as a view's, in storage order.
const char* storage_order_select(ViewKind kind) {
    return kind == ViewKind::Selection
               ? "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE SEL = 1 ORDER BY id"
               : "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY id";
}

// How many rows a view has, without sorting them first.
const char* view_count(ViewKind kind) {
    switch (kind) {
    case ViewKind::FullOrdered:
    case ViewKind::FullUnordered:
        return "SELECT COUNT(*) FROM record";
    case ViewKind::Selection:
        return "SELECT COUNT(*) FROM record WHERE SEL = 1";
    case ViewKind::Single:
        return "SELECT COUNT(*) FROM record WHERE id = ?1";
    }
    return "";
}

// The indices of the numbers in the numbers' order, equal numbers in the order given: a sort by digits of 11
// bits, which looks at each number once a digit where a sort by comparisons looks at it many times.
std::vector<std::uint32_t> order_by_number(const std::vector<std::int64_t>& nums) {
    const std::size_t n = nums.size();
    // Unsigned keys in the numbers' order, counted from the lowest: few digits for a catalogue's numbers.
    const auto key = [&](std::size_t i) {
        return static_cast<std::uint64_t>(nums[i]) ^ (std::uint64_t{1} << 63);
    };
    std::uint64_t low = std::numeric_limits<std::uint64_t>::max(), high = 0;
    for (std::size_t i = 0; i < n; ++i) {
        low = std::min(low, key(i));
        high = std::max(high, key(i));
    }
    std::vector<std::uint32_t> order(n), next(n);
    std::iota(order.begin(), order.end(), 0u);
    constexpr int kBits = 11;
    constexpr std::uint64_t kMask = (1u << kBits) - 1;
    for (int shift = 0; shift < 64 && ((high - low) >> shift) != 0; shift += kBits) {
        std::vector<std::size_t> start((1u << kBits) + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            ++start[(((key(i) - low) >> shift) & kMask) + 1];
        for (std::size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (const std::uint32_t i : order)
            next[start[((key(i) - low) >> shift) & kMask]++] = i;
        order.swap(next);
    }
    return order;
}

} // namespace

void Catalogue::walk(ViewKind kind, bool with_contents, const std::function<void(const WalkedRecord&)>& visit,
                     const Progress& progress, const Shape& shape) {
    const sql::ReadTransaction snapshot(db_);
    const bool side_by_side = with_contents && kind != ViewKind::Single;
    // Outside a change of its own, the contents are read ahead by a second connection from the start,
    // while this one sorts and reads the records; inside one, or when that cannot start, they are read here.
    const std::unique_ptr<ContentsAhead> ahead =
        side_by_side && snapshot.own() ? ContentsAhead::start(db_, shape) : nullptr;
    // An ordered view's records are put back in its order from storage order; their count comes with them.
    std::optional<InViewOrder::Places> places;
    if (side_by_side && kind != ViewKind::FullUnordered) places = view_places(kind);
    std::int64_t total = 0;
    if (places) {
        total = static_cast<std::int64_t>(places->size());
    } else if (progress) {
        auto st = prepared(view_count(kind));
        total = st->step() ? st->int64(0) : 0;
    }
    std::int64_t done = 0;
    const std::function<void(const WalkedRecord&)> visit_counted = [&](const WalkedRecord& r) {
        visit(r);
        if (progress) progress(++done, total);
    };
    Row row;
    if (side_by_side) {
        // The records and their contents both come in id order in storage order: two sweeps side by side
        // read them, with no look-up of each record's contents, and an ordered view puts them back in its
        // order. Looking each one up in the view's order costs twice as much.
        // Contents shaped here, when they are not read ahead, or read again for a record that waited.
        ByteBuffer shaped;
        const auto shaped_here = [&](std::string_view stored) {
            if (!shape || stored.empty()) return stored;
            shaped.clear();
            shape(stored, shaped);
            return shaped.view();
        };
        std::optional<ContentsReader> reader;
        const InViewOrder::Lookup lookup = [&](std::int64_t id) {
            if (!reader) reader.emplace(*this);
            return shaped_here(reader->read(id));
        };
        std::optional<InViewOrder> in_order;
        if (places) in_order.emplace(std::move(*places), visit_counted, lookup);
        std::optional<Prepared> dsc;
        if (!ahead) dsc.emplace(*prepared("SELECT id, DSC FROM contents ORDER BY id"));
        auto st = prepared(storage_order_select(kind));
        RisingIds record_ids(path_, "record"), contents_ids(path_, "contents");
        std::int64_t contents_id = 0;
        std::string_view ahead_text;
        std::shared_ptr<const void> ahead_keep;
        const auto step_contents = [&] {
            if (ahead) {
                if (!ahead->next(contents_id, ahead_text, ahead_keep)) return false;
            } else {
                if (!(*dsc)->step()) return false;
                contents_id = (*dsc)->int64(0);
            }
            return contents_ids.next(contents_id);
        };
        bool more = step_contents();
        while (st->step()) {
            rows::read_row(*st, row);
            record_ids.next(row.id);
            while (more && contents_id < row.id)
                more = step_contents();
            std::string_view contents;
            std::shared_ptr<const void> keep;
            if (more && contents_id == row.id) {
                contents = ahead ? ahead_text : shaped_here((*dsc)->text(1));
                if (ahead) keep = ahead_keep;
            }
            if (in_order)
                in_order->add(row, contents, keep);
            else
                visit_counted(WalkedRecord{row, contents, std::move(keep)});
        }
        // The contents beyond the last record are swept too: an id out of order there means a record above
        // was paired with none.
        while (more)
            more = step_contents();
        if (in_order) in_order->finish();
        return;
    }
    auto st = prepared(rows::view_select(kind));
    // In storage order the ids rise here too: a damaged record table stops the walk, Count's and Round's.
    RisingIds ids(path_, "record");
    while (st->step()) {
        rows::read_row(*st, row);
        if (kind == ViewKind::FullUnordered) ids.next(row.id);
        visit_counted(WalkedRecord{row, std::string_view(), nullptr});
    }
}

InViewOrder::Places Catalogue::view_places(ViewKind kind) {
    const bool selection = kind == ViewKind::Selection;
    InViewOrder::Places places;
    {
        // Numbers that are all integers are sorted here, in a fraction of the time the engine takes.
        auto st = prepared(selection ? "SELECT NUM, id FROM record WHERE SEL = 1 ORDER BY id"
                                     : "SELECT NUM, id FROM record ORDER BY id");
        RisingIds ids(path_, "record");
        // Room for every record at once: vectors that grow copy themselves and touch fresh memory each time.
        std::size_t expected = 0;
        if (auto last = prepared("SELECT max(id) FROM record"); last->step())
            expected = static_cast<std::size_t>(std::clamp<std::int64_t>(last->int64(0), 0, 1 << 22));
        std::vector<std::int64_t> nums;
        nums.reserve(expected);
        places.reserve(expected);
        bool integers = true;
        while (integers && st->step()) {
            const auto num = st->integer(0);
            integers = num.has_value();
            nums.push_back(num.value_or(0));
            places.emplace_back(st->int64(1), 0);
            ids.next(places.back().first);
        }
        if (integers) {
            // The ids rise already: the records of a number stay in id order.
            const std::vector<std::uint32_t> order = order_by_number(nums);
            for (std::size_t r = 0; r < order.size(); ++r)
                places[order[r]].second = static_cast<std::uint32_t>(r);
            return places;
        }
    }
    // Empty numbers and numbers of other kinds sort by the engine's rules.
    places.clear();
    auto st = prepared(selection ? "SELECT id FROM record WHERE SEL = 1 ORDER BY NUM, id"
                                 : "SELECT id FROM record ORDER BY NUM, id");
    while (st->step())
        places.emplace_back(st->int64(0), static_cast<std::uint32_t>(places.size()));
    std::sort(places.begin(), places.end());
    return places;
}

std::vector<std::int64_t> Catalogue::view_ids(ViewKind kind) {
    const auto places = view_places(kind);
    std::vector<std::int64_t> ids(places.size());
    for (const auto& [id, place] : places)
        ids[place] = id;
    return ids;
}

void Catalogue::walk_contents(const std::function<void(std::int64_t id, std::string_view contents)>& visit,
                              const Progress& progress) {
    const sql::ReadTransaction snapshot(db_);
    std::int64_t total = 0;
    if (progress) {
        auto st = prepared(view_count(ViewKind::FullUnordered));
        total = st->step() ? st->int64(0) : 0;
    }
    auto st = prepared("SELECT id, DSC FROM contents ORDER BY id");
    RisingIds ids(path_, "contents");
    std::int64_t done = 0;
    while (st->step() && ids.next(st->int64(0))) {
        visit(st->int64(0), st->text(1));
        if (progress) progress(++done, total);
    }
}

void Catalogue::update_all(ViewKind kind, int field, bool with_contents,
                           const std::function<std::optional<std::int64_t>(const WalkedRecord&)>& decide,
                           const Progress& progress) {
    Change change(*this);
    std::vector<std::pair<std::int64_t, std::int64_t>> writes;
    walk(
        kind, with_contents,
        [&](const WalkedRecord& r) {
            // A record already holding the value is left alone: only what changes is written.
            if (const auto v = decide(r); v && r.row.integer(field) != v) writes.emplace_back(r.row.id, *v);
        },
        progress);
    const std::string sql = "UPDATE record SET " + std::string(kFieldNames[static_cast<std::size_t>(field)]) +
                            " = ?1 WHERE id = ?2";
    auto st = prepared(sql.c_str());
    for (const auto& [id, value] : writes) {
        st->bind(1, value);
        st->bind(2, id);
        st->step();
        st->reset();
    }
    change.commit();
}

} // namespace ktb

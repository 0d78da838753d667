// ktb show: a record's fields and contents lines, or, with --long, what its scan saw of the medium and of
// each entry, as ls -l shows files.
#include "cli/commands.h"

#include "core/base/text_lines.h"

#include <algorithm>

namespace ktb::cli {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// What is shown for a figure that does not apply to an entry, and for one its scan did not have.
constexpr std::string_view kNone = "-";
constexpr std::string_view kUnknown = "?";

char kind_letter(EntryKind kind) {
    switch (kind) {
    case EntryKind::File:
        return '-';
    case EntryKind::Folder:
        return 'd';
    case EntryKind::Link:
        return 'l';
    // Leaves for the '?' below, which also answers a value outside the enumeration.
    case EntryKind::Other:
        break;
    }
    return '?';
}

// Decides how a missing size is shown: "?" for a file or a link, which should have one, "-" for a
// folder.
bool has_content(EntryKind kind) {
    return kind == EntryKind::File || kind == EntryKind::Link;
}

void show_medium(const StoredScan& scan, Output& out) {
    const Medium& m = scan.medium;
    // Every value is made text first, so that one loop can escape them all alike; a medium without
    // a scan time gives an empty value, and its row still appears.
    const std::pair<const char*, std::string> rows[] = {
        {"source", m.source},
        {"kind", kind_name(m.kind)},
        {"filesystem", m.filesystem},
        {"label", m.label},
        {"uuid", m.uuid},
        {"scanned", m.scanned ? iso_8601(*m.scanned) : std::string()},
        {"files", std::to_string(m.files)},
        {"folders", std::to_string(m.folders)},
        {"bytes", std::to_string(m.bytes)},
        {"hashed", m.hashed ? "true" : "false"},
        {"edited", scan.edited ? "true" : "false"},
    };
    std::string line;
    for (const auto& [name, value] : rows) {
        line.assign(name).append(1, '\t');
        out.append_stored(line, value);
        out.line(line);
    }
}

// Each entry that keeps its line: its kind, its size right aligned, its date, the hash when asked for, and
// its path below the medium's root, a link's target after it.
void show_entries(const StoredScan& scan, bool hashes, Output& out) {
    // The texts of a first pass, kept because the column widths are known only once every entry
    // has been measured; `index` leads back to the entry.
    struct Shown {
        std::size_t index;
        std::string size, date;
    };
    std::vector<Shown> shown;
    std::size_t size_width = 0, date_width = 0;
    for (std::size_t i = 0; i < scan.entries.size(); ++i) {
        // `line` runs parallel to `entries`. A negative number leaves the entry out of the widths
        // too, so a hidden entry never widens a column.
        if (scan.line[i] < 0) continue;
        const Entry e = scan.entries[i];
        Shown s{i, e.size ? std::to_string(*e.size) : std::string(has_content(e.kind) ? kUnknown : kNone),
                e.modified ? iso_8601(*e.modified) : std::string(kUnknown)};
        size_width = std::max(size_width, s.size.size());
        date_width = std::max(date_width, s.date.size());
        shown.push_back(std::move(s));
    }
    std::string line;
    for (const Shown& s : shown) {
        const Entry e = scan.entries[s.index];
        line.assign(1, kind_letter(e.kind)).append(1, ' ');
        // With sizes "5" and "1024" the width is 4, so "5" gets three spaces before it. The width
        // is the largest length, so the subtraction cannot wrap.
        line.append(size_width - s.size.size(), ' ').append(s.size).append(1, ' ');
        line.append(s.date).append(date_width - s.date.size(), ' ').append(1, ' ');
        if (hashes) {
            const std::string hash =
                e.hash ? hash_hex(*e.hash) : std::string(e.kind == EntryKind::File ? kUnknown : kNone);
            // Pads to 32 columns: "?" gets 31 spaces. The min() keeps the unsigned subtraction
            // from wrapping should a hash text be longer.
            line.append(hash).append(32 - std::min<std::size_t>(32, hash.size()), ' ').append(1, ' ');
        }
        // The path comes last and unpadded, so its length disturbs no column; a line feed inside
        // it is escaped, which keeps one entry to one line.
        out.append_stored(line, entry_path(scan.entries, s.index));
        if (e.kind == EntryKind::Link && !e.target.empty()) {
            line.append(" -> ");
            out.append_stored(line, e.target);
        }
        out.line(line);
    }
}

} // namespace

// Several records may bear the same number, so the walk goes on after a match and shows each of
// them. On return the last lines may still be gathered in `cx.out`, so the caller has to flush it.
int run_show(const Invocation& inv, Context& cx) {
    const auto catalogue = open_catalogue(inv.operands[0]);
    const std::int64_t number = number_of(inv, inv.operands[1]);
    const bool hashes = inv.has("--hash");
    const bool long_form = hashes || inv.has("--long");
    Catalogue::ContentsReader contents(*catalogue);
    bool shown = false, without_entries = false;
    for (const Row& row : catalogue->rows(ViewKind::FullOrdered)) {
        if (row.num != number) continue;
        // exchange() gives false for the first match and true afterwards: the blank line stands
        // between records, not before the first.
        if (std::exchange(shown, true)) cx.out.line(std::string_view());
        std::string line;
        for (const int pos : {NUM, BAS, CAT, CAP, DSP, SEL}) {
            line.assign(kFieldNames[static_cast<std::size_t>(pos)]).append(1, '\t');
            cx.out.append_stored(line, row.text(pos).toStdString());
            cx.out.line(line);
        }
        const std::string_view dsc = contents.read(row.id);
        if (!long_form) {
            // Without contents the blank line that would set them off is left out as well.
            if (dsc.empty()) continue;
            cx.out.line(std::string_view());
            for_each_line(dsc, [&](std::string_view l) {
                line.clear();
                cx.out.append_stored(line, l);
                cx.out.line(line);
            });
            continue;
        }
        const std::optional<StoredScan> scan = catalogue->scan_of(row.id, dsc);
        if (!scan) {
            // Nothing to show is said, with the way to get it.
            cx.out.flush();
            // Errors are not gathered as the output is; without the flush before it, this message
            // could appear ahead of the fields it belongs to.
            print_error(LocalizedError(Msg::cli_no_entries, row.text(NUM)).text(cx.lng));
            without_entries = true;
            continue;
        }
        cx.out.line(std::string_view());
        show_medium(*scan, cx.out);
        cx.out.line(std::string_view());
        show_entries(*scan, hashes, cx.out);
    }
    if (!shown) throw LocalizedError(Msg::cli_no_such_record, catalogue->path(), q(inv.operands[1]));
    // One record without a stored scan is enough for kNothing, even when others were shown in
    // full.
    return without_entries ? kNothing : kDone;
}

} // namespace ktb::cli

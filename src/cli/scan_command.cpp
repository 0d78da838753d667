// ktb scan: a folder, a disk image or an archive walked into a record as the scan dialog walks it, stored one
// record at a time.
#include "cli/commands.h"
#include "cli/index_progress.h"
#include "cli/interrupt.h"
#include "cli/terminal_text.h"

#include "core/base/directory.h"
#include "core/base/integer.h"
#include "core/base/stream_device.h"
#include "core/catalogue/engine_error.h"
#include "core/copies/known_medium.h"
#include "core/copies/scan_changes.h"
#include "core/scan/medium.h"
#include "core/scan/medium_record.h"
#include "core/scan/missing_figures.h"
#include "core/scan/walk.h"
#include "core/settings/cfg_file.h"
#include "core/settings/cfg_location.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <unistd.h>

namespace ktb::cli {

namespace {

struct Units {
    std::int32_t unit = 1;
    std::int32_t threshold = 0;
};

// The catalogue's unit and threshold: the options, else its entry in the settings file, else those of a new
// entry.
Units units_for(const Invocation& inv, const Context& cx, const QString& catalogue) {
    Units u;
    const auto unit = inv.value("--unit");
    const auto threshold = inv.value("--threshold");
    if (!unit || !threshold) {
        const auto settings = inv.value("--settings");
        const QString file = settings ? path_of(*settings) : default_cfg_file(cx.exe_dir);
        if (settings && !QFileInfo::exists(file)) throw LocalizedError(Msg::no_such_file, file);
        const Settings s = read_cfg(file);
        if (const int n = find_cfg_entry(s, QDir::cleanPath(QFileInfo(catalogue).absoluteFilePath()))) {
            const CfgEntry& e = s.cfg_entries[static_cast<std::size_t>(n - 1)];
            u = {e.cfg_unit, e.cfg_round};
        }
    }
    if (unit) {
        const auto n = parse_integer(QString::fromStdString(*unit));
        if (n != 1 && n != 1024 && n != 1048576)
            throw UsageError{Msg::cli_bad_value, QString::fromStdString(*unit), inv.command};
        u.unit = static_cast<std::int32_t>(*n);
    }
    if (threshold) {
        const auto n = parse_integer(QString::fromStdString(*threshold));
        if (!n) throw UsageError{Msg::cli_bad_value, QString::fromStdString(*threshold), inv.command};
        u.threshold = static_cast<std::int32_t>(*n);
    }
    return u;
}

// The walk's progress on the terminal, when the standard error is one: the lines gathered, the bytes read for
// the hashes when they are taken, and the folder being read, on one line written over and over, a few times a
// second.
class TerminalProgress {
public:
    explicit TerminalProgress(Language lng)
        : shown_(::isatty(STDERR_FILENO) == 1), lines_text_(caption_in(kScanLinesCaption, lng)),
          bytes_text_(caption_in(kScanBytesCaption, lng)) {}
    ~TerminalProgress() { clear(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void folder(std::size_t lines, std::string_view folder) {
        lines_ = lines;
        folder_.assign(folder);
        show();
    }
    void hashed(std::uint64_t bytes) {
        hashed_ += bytes;
        show();
    }
    void clear() {
        if (std::exchange(written_, false)) put("\r\x1b[K");
    }

private:
    void show() {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (written_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        written_ = true;
        // The end of a long path, from the start of a character.
        constexpr std::size_t kTail = 60;
        std::string where(folder_);
        if (where.size() > kTail) {
            std::size_t from = where.size() - kTail;
            while (from < where.size() && (static_cast<unsigned char>(where[from]) & 0xC0) == 0x80)
                ++from;
            where.replace(0, from, "...");
        }
        std::string text(1, '\r');
        text.append(lines_text_).append(std::to_string(lines_)).append("  ");
        if (hashed_ > 0) text.append(bytes_text_).append(std::to_string(hashed_)).append("  ");
        // The folder's name comes from the medium: its own control characters are shown, not obeyed.
        append_shown(text, where, Keep::Nothing);
        text.append("\x1b[K");
        put(text);
    }

    void put(const std::string& text) {
        try {
            write_all(STDERR_FILENO, QString(), text);
        } catch (const std::exception&) {
            shown_ = false; // a terminal gone away is no reason to stop the scan
        }
    }

    bool shown_;
    const char* lines_text_;
    const char* bytes_text_;
    std::size_t lines_ = 0;
    std::string folder_;
    std::uint64_t hashed_ = 0;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_;
};

// The one record numbered `number`, as a scan of it needs.
std::int64_t record_numbered(Catalogue& catalogue, std::int64_t number, const std::string& shown) {
    std::optional<std::int64_t> id;
    for (const Row& row : catalogue.rows(ViewKind::FullOrdered)) {
        if (row.num != number) continue;
        if (id)
            throw LocalizedError(Msg::cli_several_records, catalogue.path(), QString::fromStdString(shown));
        id = row.id;
    }
    if (!id) throw LocalizedError(Msg::cli_no_such_record, catalogue.path(), QString::fromStdString(shown));
    return *id;
}

// What changed on the medium since the last scan record `id` keeps: a line each on the standard output, the
// counts and the files possibly damaged on the standard error.
void print_changes(Catalogue& catalogue, std::int64_t id, const QString& number, const Entries& now,
                   Context& cx) {
    const std::optional<StoredScan> before = catalogue.scan_of(id);
    if (!before) {
        print_error(LocalizedError(Msg::changes_no_earlier_scan, number).text(cx.lng));
        return;
    }
    const ScanChanges changes = scan_changes(*before, now);
    std::string line;
    for (const EntryChange& c : changes.changes) {
        line.assign(1, c.kind == ChangeKind::Added     ? '+'
                       : c.kind == ChangeKind::Removed ? '-'
                                                       : '~')
            .append(1, ' ');
        cx.out.append_stored(line, c.path);
        cx.out.line(line);
    }
    cx.out.flush();
    print_error(
        message(Msg::changes_counts, cx.lng).arg(changes.added).arg(changes.removed).arg(changes.changed));
    for (const EntryChange& c : changes.changes)
        if (c.damaged)
            print_error(QString::fromUtf8(c.path.data(), static_cast<qsizetype>(c.path.size())) +
                        QStringLiteral(": ") + message(Msg::changes_damaged, cx.lng));
}

// The records that hold the medium a walk saw, named; true when there is one.
bool tell_known(Catalogue& catalogue, const Medium& medium, const std::string& path, Language lng) {
    const std::vector<KnownMedium> known = records_of_medium(catalogue, medium.uuid);
    for (const KnownMedium& k : known)
        print_error(QString::fromStdString(path) + QStringLiteral(": ") +
                    (k.scanned ? message(Msg::medium_known, lng).arg(k.number, scan_day(*k.scanned))
                               : message(Msg::medium_known_undated, lng).arg(k.number)));
    return !known.empty();
}

} // namespace

int run_scan(const Invocation& inv, Context& cx) {
    // First, before any thread starts: Ctrl+C from now on stops the walk instead of the process.
    InterruptWatch watch;
    const bool add = inv.has("--new");
    if (add && inv.operands.size() < 2)
        throw UsageError{Msg::cli_missing_operand,
                         QString::fromLatin1(inv.operands.empty() ? "CATALOGUE" : "PATH"), inv.command};
    if (!add) require_operands(inv, 3, 3);
    require_filled(inv, add ? std::vector<std::string_view>{"CATALOGUE", "PATH"} : inv.command->operands);
    const bool diff = inv.has("--diff"), dry_run = inv.has("--dry-run"), force = inv.has("--force");
    if (add && diff) throw UsageError{Msg::cli_diff_needs_record, {}, inv.command};
    const auto catalogue = open_catalogue(inv.operands[0]);
    // The first record stored in a catalogue of an older layout builds its search index.
    catalogue->set_upgrade_progress(index_progress(cx.lng));
    const Units units = units_for(inv, cx, catalogue->path());

    std::int64_t id = 0;
    StoredRecord original;
    if (!add) {
        const std::string& shown = inv.operands[1];
        id = record_numbered(*catalogue, number_of(inv, shown), shown);
        // The record as it stood before the walk: a change by another program meanwhile is refused.
        const auto stored = catalogue->stored(id);
        if (!stored) throw EngineError(Msg::record_deleted, catalogue->path());
        original = *stored;
    }
    auto interrupted = [&] { return watch.interrupted(); };
    auto end_interrupted = [&] {
        cx.out.flush();
        print_error(message(Msg::canceled, cx.lng));
        watch.end_process();
    };

    int status = kDone;
    const auto first_path = inv.operands.begin() + (add ? 1 : 2);
    for (auto path = first_path; path != inv.operands.end(); ++path) {
        try {
            WalkResult walk;
            {
                TerminalProgress progress(cx.lng);
                WalkOptions options;
                options.hash = inv.has("--hash");
                options.hashed = [&](std::uint64_t bytes) { progress.hashed(bytes); };
                walk = walk_medium(
                    *path, watch.flag(),
                    [&](std::size_t lines, std::string_view folder) { progress.folder(lines, folder); },
                    options);
            }
            if (walk.stopped || interrupted()) end_interrupted();
            if (walk.failure) throw_walk_failure(*walk.failure);
            // A part of the medium that could not be read is named; the rest is stored.
            for (const WalkFailure& note : walk.notes)
                print_error(walk_failure_text(note, cx.lng));
            const QString root = path_of(*path);
            // The lines are stored as the walk made them, with what it saw of each entry.
            const FieldChanges fields =
                scanned_fields(medium_space(root), units.unit, units.threshold, nullptr);
            ScannedMedium scan;
            gather_walk(scan, walk);
            scan.lines = std::move(walk.contents);
            // The entries whose figures could not be read are counted, the first few named.
            if (const MissingFigures missing = missing_figures(scan.entries, scan.medium.hashed);
                missing.any())
                print_error(missing_figures_text(missing, cx.lng));
            if (interrupted()) end_interrupted();
            if (diff)
                print_changes(*catalogue, id, QString::fromStdString(inv.operands[1]), scan.entries, cx);
            // A medium catalogued already is not added again unless asked.
            if (add && tell_known(*catalogue, scan.medium, *path, cx.lng) && !force) {
                print_error(QString::fromStdString(*path) + QStringLiteral(": ") +
                            message(Msg::cli_known_stored_nothing, cx.lng));
                status = kError;
                continue;
            }
            if (dry_run) continue;
            std::int64_t number = 0;
            if (add) {
                // The medium's label, else the folder's or the file's own name, also when the path is "." or
                // ends in "..".
                const std::string& label = scan.medium.label;
                const QString name =
                    !label.empty()
                        ? QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))
                        : QFileInfo(QDir::cleanPath(QFileInfo(root).absoluteFilePath())).fileName();
                number = add_scanned(*catalogue, name, fields, &scan);
            } else {
                try {
                    store_scanned(*catalogue, id, original, fields, &scan);
                } catch (const EngineError& e) {
                    if (e.key() != Msg::record_changed) throw;
                    throw LocalizedError(Msg::cli_changed_during_scan, catalogue->path());
                }
                number = number_of(inv, inv.operands[1]);
            }
            cx.out.line(std::to_string(number) + '\t' + *path);
            cx.out.flush();
        } catch (const std::exception& e) {
            // Each record stands alone: the next folder is scanned all the same.
            if (!add) throw;
            print_error(error_text(e, cx.lng));
            status = kError;
        }
    }
    // A signal that came while the last record was being stored acts when the watch ends.
    return status;
}

} // namespace ktb::cli

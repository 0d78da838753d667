// ktb duplicates and ktb copies: the copies of files across media, from what the scans saw.
#include "cli/commands.h"

#include "core/base/csv.h"
#include "core/base/integer.h"
#include "core/base/native_path.h"
#include "core/base/text_lines.h"
#include "core/copies/copy_places.h"
#include "core/copies/duplicates.h"
#include "core/copies/folder_copies.h"
#include "core/settings/cfg_file.h"
#include "core/settings/cfg_location.h"

#include <QFileInfo>
#include <QStringList>
#include <limits>

namespace ktb::cli {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The catalogues a command searches: their paths, and each as the person named it, for the output.
struct Searched {
    // The two lists run in step: shown[i] names paths[i], and the place numbers in the core's
    // results index shown.
    std::vector<QString> paths;
    std::vector<std::string> shown;
};

// The first `named` operands, then with --every the catalogues of the settings file.
Searched searched(const Invocation& inv, const Context& cx, std::size_t named) {
    // Filled from the first operand on, so an index in given is also the index of the operand it
    // came from; the lookup below relies on this. run_copies passes one less than its operands to
    // keep the folder out.
    std::vector<QString> given;
    for (std::size_t i = 0; i < named; ++i)
        given.push_back(path_of(inv.operands[i]));
    std::optional<Settings> settings;
    if (inv.has("--every")) {
        const auto file = inv.value("--settings");
        const QString cfg = file ? path_of(*file) : default_cfg_file(cx.exe_dir);
        // Only a file named with --settings has to exist; the default one goes to read_cfg without
        // this test.
        if (file && !QFileInfo::exists(cfg)) throw LocalizedError(Msg::no_such_file, cfg);
        settings = read_cfg(cfg);
    }
    Searched out;
    out.paths = catalogues_searched(given, settings ? &*settings : nullptr);
    for (const QString& path : out.paths) {
        // The list searched need not match the operands in order or number, so each path is looked
        // up by value. A path equal to given[1] is shown as the second operand was typed; one
        // found only in the settings is shown in its native form.
        const auto it = std::find(given.begin(), given.end(), path);
        out.shown.push_back(it != given.end() ? inv.operands[static_cast<std::size_t>(it - given.begin())]
                                              : native_path(path).toStdString());
    }
    // With --every and no catalogue operand, the settings may leave nothing to search.
    if (out.paths.empty())
        throw UsageError{Msg::cli_missing_operand, QStringLiteral("CATALOGUE"), inv.command};
    return out;
}

// One CSV row, ended by CR LF as RFC 4180 has it.
void csv_row(std::string& line, const std::vector<std::string>& fields) {
    line.clear();
    for (const std::string& field : fields) {
        // The comma depends on the line having text already, so the first field must not be empty.
        // The callers lead with the group number or the path.
        if (!line.empty()) line += ',';
        append_csv_field(line, field);
    }
    line += "\r\n";
}

// False means plain text, as no format was given; any value other than csv is refused.
bool csv_format(const Invocation& inv) {
    const auto format = inv.value("--format");
    if (format && *format != "csv") throw UsageError{Msg::cli_bad_value, q(*format), inv.command};
    return format.has_value();
}

// What could not be compared, on the standard error: the catalogues not read, then the records that keep no
// entries. True when a catalogue was not read.
bool tell_left_out(const std::vector<SkippedPlace>& skipped, const std::vector<UnenteredRecords>& unentered,
                   const Searched& s, Language lng) {
    for (const SkippedPlace& p : skipped) {
        try {
            // The failure was kept as an exception_ptr, so it is thrown again to reach error_text
            // as an ordinary exception. The pointer must not be null.
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            print_error(error_text(e, lng));
        }
    }
    for (const UnenteredRecords& u : unentered) {
        QStringList numbers;
        for (const QString& n : u.numbers)
            numbers << n;
        print_error(q(s.shown[static_cast<std::size_t>(u.place)]) + QStringLiteral(": ") +
                    message(Msg::copies_not_compared, lng) + numbers.join(QStringLiteral(", ")));
    }
    // Records without entries are only told; they do not count as a failure.
    return !skipped.empty();
}

} // namespace

// Operands and options are checked before any settings or catalogue is read. The groups go to the
// standard output first, then what was left out to the standard error.
int run_duplicates(const Invocation& inv, Context& cx) {
    const bool every = inv.has("--every");
    require_operands(inv, every ? 0 : 1, std::numeric_limits<std::size_t>::max());
    require_filled(inv, inv.command->operands);
    const bool csv = csv_format(inv);
    DuplicatesOptions options;
    if (const auto min = inv.value("--min-size")) {
        const auto n = parse_integer(q(*min), 0, std::numeric_limits<std::int64_t>::max());
        // A given size for which parse_integer finds no number from 0 up is an error, not a
        // missing option; without the option, min_size keeps its default.
        if (!n) throw UsageError{Msg::cli_bad_value, q(*min), inv.command};
        options.min_size = *n;
    }
    const Searched s = searched(inv, cx, inv.operands.size());
    const std::atomic<bool> never{false};
    const Duplicates d = find_duplicates(s.paths, options, never);

    std::string line;
    if (csv) cx.out.write("group,basis,size,catalogue,NUM,path\r\n");
    for (std::size_t g = 0; g < d.groups.size(); ++g) {
        const DuplicateGroup& group = d.groups[g];
        if (csv) {
            for (const DuplicateFile& f : group.files) {
                const CopyRecord& r = d.records[f.record];
                // Groups count from 1, and every row repeats its group's number, basis and size,
                // so that each row can be read alone: two files in the first group give two rows
                // starting with 1.
                csv_row(line, {std::to_string(g + 1), basis_name(group.basis), std::to_string(group.size),
                               s.shown[static_cast<std::size_t>(r.place)], r.number.toStdString(), f.path});
                cx.out.write(line);
            }
            continue;
        }
        // An empty line parts the groups; none stands before the first.
        if (g > 0) cx.out.line(std::string_view());
        const QString same =
            message(group.basis == Basis::Hash ? Msg::copies_same_hash : Msg::copies_same_name_size, cx.lng);
        // QString::arg fills the lowest numbered marker left, so the order of these calls is fixed
        // by the message: group, files, size, basis, room.
        cx.out.line(message(Msg::copies_group_head, cx.lng)
                        .arg(g + 1)
                        .arg(group.files.size())
                        .arg(group.size)
                        .arg(same)
                        .arg(group.room()));
        for (const DuplicateFile& f : group.files) {
            const CopyRecord& r = d.records[f.record];
            line.clear();
            // The stored texts pass through append_stored, while the tabs between the fields are
            // added directly.
            cx.out.append_stored(line, s.shown[static_cast<std::size_t>(r.place)]);
            line.append(1, '\t').append(r.number.toStdString()).append(1, '\t');
            cx.out.append_stored(line, r.bas.toStdString());
            line.append(1, '\t');
            cx.out.append_stored(line, f.path);
            cx.out.line(line);
        }
    }
    cx.out.flush();
    // A catalogue left unread outweighs the result: three groups found and one catalogue skipped
    // still give kError.
    if (tell_left_out(d.skipped, d.unentered, s, cx.lng)) return kError;
    return d.groups.empty() ? kNothing : kDone;
}

int run_copies(const Invocation& inv, Context& cx) {
    const bool every = inv.has("--every");
    // The last operand is the folder, so --every needs just that one, and otherwise a catalogue
    // must come before it.
    require_operands(inv, every ? 1 : 2, std::numeric_limits<std::size_t>::max());
    if (inv.operands.size() == 1 && !every)
        throw UsageError{Msg::cli_missing_operand, QStringLiteral("FOLDER"), inv.command};
    // require_filled gives its last name to the operands beyond, but here the catalogues vary and
    // the folder ends the list. Of three operands, the first two are CATALOGUE and the third is
    // FOLDER.
    for (std::size_t i = 0; i < inv.operands.size(); ++i)
        if (inv.operands[i].empty())
            throw UsageError{Msg::cli_empty_operand,
                             QString::fromLatin1(i + 1 == inv.operands.size() ? "FOLDER" : "CATALOGUE"),
                             inv.command};
    const bool csv = csv_format(inv);
    const Searched s = searched(inv, cx, inv.operands.size() - 1);
    FolderCopiesOptions options;
    options.recursive = inv.has("--recursive");
    const std::atomic<bool> never{false};
    const FolderCopies c = folder_copies(s.paths, inv.operands.back(), options, never);

    // A record by its number, and its catalogue's name when several are searched.
    const auto record_text = [&](std::uint32_t i) {
        // Record 12 of b.db reads "b.db:12" when several catalogues are searched and "12" when
        // there is one. The number searched decides, not where copies were found.
        const CopyRecord& r = c.records[i];
        std::string text =
            s.paths.size() > 1 ? s.shown[static_cast<std::size_t>(r.place)] + ':' : std::string();
        return text + r.number.toStdString();
    };
    std::string line, records;
    if (csv) cx.out.write("path,copies,basis,records\r\n");
    bool uncopied = false;
    for (const FolderFile& f : c.files) {
        // Once set it stays set: a single file without a record makes the status kNothing.
        uncopied = uncopied || f.records.empty();
        records.clear();
        for (const std::uint32_t r : f.records) {
            if (!records.empty()) records += ' ';
            records += record_text(r);
        }
        line.clear();
        if (csv) {
            csv_row(line, {f.path, std::to_string(f.records.size()), basis_name(f.basis), records});
            cx.out.write(line);
            continue;
        }
        cx.out.append_stored(line, f.path);
        line.append(1, '\t')
            .append(std::to_string(f.records.size()))
            .append(1, '\t')
            .append(basis_name(f.basis));
        line.append(1, '\t');
        cx.out.append_stored(line, records);
        cx.out.line(line);
    }
    cx.out.flush();
    for (const WalkFailure& w : c.unread)
        print_error(walk_failure_text(w, cx.lng));
    // tell_left_out stands first because it prints: behind the other test, a folder that could not
    // be read in full would cut off its messages.
    if (tell_left_out(c.skipped, c.unentered, s, cx.lng) || !c.unread.empty()) return kError;
    return uncopied ? kNothing : kDone;
}

} // namespace ktb::cli

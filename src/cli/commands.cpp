#include "cli/commands.h"
#include "cli/terminal_text.h"

#include "core/base/integer.h"
#include "core/base/native_path.h"
#include "core/base/stream_device.h"
#include "core/base/text_lines.h"
#include "core/catalogue/catalogue_name.h"
#include "core/catalogue/engine_error.h"
#include "core/listings/export.h"
#include "core/listings/listing_text.h"
#include "core/records/search.h"
#include "core/texts/caption.h"
#include "core/verify/file_list.h"
#include "core/verify/verify_lists.h"
#include "core/verify/verify_view.h"

#include <QFile>
#include <QStringList>

namespace ktb::cli {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The opening checks find these faults in the file itself; the others keep it from being checked.
bool is_fault(Msg key) {
    return key == Msg::not_catalogue || key == Msg::damaged || key == Msg::newer_layout ||
           key == Msg::old_format;
}

} // namespace

QString path_of(const std::string& argument) {
    return path_from_native(QByteArrayView(argument.data(), static_cast<qsizetype>(argument.size())));
}

std::unique_ptr<Catalogue> open_catalogue(const std::string& name) {
    const QString path = path_of(name);
    if (is_old_format(path)) throw LocalizedError(Msg::old_format, path);
    return Catalogue::open(path);
}

ViewKind view_of(const Invocation& inv) {
    return inv.has("--selection") ? ViewKind::Selection : ViewKind::FullOrdered;
}

std::int64_t number_of(const Invocation& inv, const std::string& argument) {
    const auto n = parse_integer(q(argument));
    if (!n) throw UsageError{Msg::not_integer, q(argument), inv.command};
    return *n;
}

int run_new(const Invocation& inv, Context& cx) {
    const QString path = with_db_extension(path_of(inv.operands[0]));
    Catalogue::create(path);
    cx.out.line(native_path(path).toStdString());
    return kDone;
}

int run_find(const Invocation& inv, Context& cx) {
    const auto catalogue = open_catalogue(inv.operands[0]);
    const QString text = QString::fromLocal8Bit(inv.operands[1]);
    const bool count_only = inv.has("--count");
    std::int64_t found = 0;
    std::string line;
    search_view(*catalogue, view_of(inv), text, [&](const FoundRecord& r) {
        ++found;
        if (count_only) return true;
        const std::string num = utf8(r.row.text(NUM));
        for (const FoundText& t : r.texts) {
            line.assign(num).append(1, '\t');
            cx.out.append_stored(line, t.text);
            cx.out.line(line);
        }
        return true;
    });
    if (count_only) cx.out.line(std::to_string(found));
    return found > 0 ? kDone : kNothing;
}

int run_list(const Invocation& inv, Context& cx) {
    const auto catalogue = open_catalogue(inv.operands[0]);
    StreamDevice out(cx.out.fd(), cx.out.name(), inv.has("--crlf") ? "\r\n" : "\n");
    EscapingDevice shown(out);
    write_listing(cx.out.terminal() ? static_cast<TextDevice&>(shown) : out,
                  inv.has("--detailed") ? ListingKind::Detailed : ListingKind::General, *catalogue,
                  view_of(inv), cx.lng);
    out.close();
    return kDone;
}

int run_verify(const Invocation& inv, Context& cx) {
    const auto catalogue = open_catalogue(inv.operands[0]);
    std::vector<std::string> files;
    for (DirEntry& e : list_files(inv.operands[1]))
        files.push_back(std::move(e.text));
    const VerifyLists lists = verify_view(*catalogue, view_of(inv), files);
    // Either list alone when asked for; both otherwise.
    const bool found = inv.has("--found"), not_found = inv.has("--not-found");
    const VerifySections sections{QString::fromUtf8(caption_in(kMatchHint, cx.lng)),
                                  QString::fromUtf8(caption_in(kFailHint, cx.lng)), found || !not_found,
                                  not_found || !found};
    StreamDevice out(cx.out.fd(), cx.out.name(), "\n");
    EscapingDevice shown(out);
    write_verify_lists(cx.out.terminal() ? static_cast<TextDevice&>(shown) : out,
                       catalogue->dir() + catalogue->table(), lists, sections);
    out.close();
    return lists.fail.empty() ? kDone : kNothing;
}

int run_export(const Invocation& inv, Context& cx) {
    const auto format = inv.value("--format");
    if (!format) throw UsageError{Msg::cli_missing_option, QStringLiteral("--format"), inv.command};
    if (*format != "csv" && *format != "json") throw UsageError{Msg::cli_bad_value, q(*format), inv.command};
    const auto catalogue = open_catalogue(inv.operands[0]);
    // JSON always holds the entries.
    const ExportFormat how = *format == "json"      ? ExportFormat::Json
                             : inv.has("--entries") ? ExportFormat::CsvEntries
                                                    : ExportFormat::Csv;
    QStringList without;
    write_export(
        how, *catalogue, ViewKind::FullOrdered, [&](std::string_view piece) { cx.out.write(piece); },
        [&](const Row& r) { without << r.text(NUM); });
    cx.out.flush();
    // Rows would be missing without a word: the records are named, and how to mend it.
    if (how == ExportFormat::CsvEntries && !without.isEmpty())
        print_error(
            LocalizedError(Msg::cli_without_entries, without.join(QStringLiteral(", "))).text(cx.lng));
    return kDone;
}

int run_check(const Invocation& inv, Context& cx) {
    const QString path = path_of(inv.operands[0]);
    std::vector<QString> faults;
    try {
        const auto catalogue = open_catalogue(inv.operands[0]);
        // What Open reads next, then every page of the file.
        catalogue->rows(ViewKind::FullOrdered);
        auto st = catalogue->db().prepare("PRAGMA integrity_check");
        while (st.step())
            if (const std::string_view said = st.text(0); said != "ok")
                faults.push_back(EngineError(Msg::damaged, path, q(said)).text(cx.lng));
    } catch (const LocalizedError& e) {
        if (!is_fault(e.key())) throw;
        faults.push_back(e.text(cx.lng));
    }
    for (const QString& f : faults)
        cx.out.line(f);
    if (!faults.empty()) return kNothing;
    cx.out.line(LocalizedError(Msg::cli_sound, path).text(cx.lng));
    return kDone;
}

} // namespace ktb::cli

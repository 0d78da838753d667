/*
 * Carries out new, list, verify and export, and holds the helpers by which the commands read
 * paths, record numbers and views from an Invocation. Each command takes its operands by position,
 * opens the catalogue through open_catalogue, lets the core write the result and returns a status.
 * Nothing is caught here: a UsageError or another exception passes up to the caller.
 */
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
#include "core/texts/caption.h"
#include "core/verify/file_list.h"
#include "core/verify/verify_lists.h"
#include "core/verify/verify_view.h"

#include <QFile>
#include <QStringList>

namespace ktb::cli {

namespace {

// The size goes along because a string_view need not end in a null byte.
QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

QString path_of(const std::string& argument) {
    return path_from_native(QByteArrayView(argument.data(), static_cast<qsizetype>(argument.size())));
}

std::unique_ptr<Catalogue> open_catalogue(const std::string& name, Catalogue::Access access) {
    return open_catalogue_at(path_of(name), access);
}

std::unique_ptr<Catalogue> open_catalogue_at(const QString& path, Catalogue::Access access) {
    // Tested before the opening, so that such a file is answered with old_format, a key that
    // run_check counts as a fault of the file.
    if (is_old_format(path)) throw LocalizedError(Msg::old_format, path);
    return Catalogue::open(path, access);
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
    // Prints the path that was created, after with_db_extension, not the operand as typed.
    cx.out.line(native_path(path).toStdString());
    return kDone;
}

int run_list(const Invocation& inv, Context& cx) {
    const auto catalogue = open_catalogue(inv.operands[0]);
    StreamDevice out(cx.out.fd(), cx.out.name(), inv.has("--crlf") ? "\r\n" : "\n");
    EscapingDevice shown(out);
    // A terminal gets the text through the escaping device, a file or pipe gets it straight from
    // out. The cast gives both branches the common type TextDevice.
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
    // With --found alone the two conditions come out as true and false, with --not-found alone as
    // false and true; with neither or both flags, both are true.
    const VerifySections sections{QString::fromUtf8(caption_in(kMatchHint, cx.lng)),
                                  QString::fromUtf8(caption_in(kFailHint, cx.lng)), found || !not_found,
                                  not_found || !found};
    StreamDevice out(cx.out.fd(), cx.out.name(), "\n");
    EscapingDevice shown(out);
    write_verify_lists(cx.out.terminal() ? static_cast<TextDevice&>(shown) : out,
                       catalogue->dir() + catalogue->table(), lists, sections);
    out.close();
    // The status follows the failures even when --found keeps their list from being printed.
    return lists.fail.empty() ? kDone : kNothing;
}

int run_export(const Invocation& inv, Context& cx) {
    const auto format = inv.value("--format");
    if (!format) throw UsageError{Msg::cli_missing_option, QStringLiteral("--format"), inv.command};
    // The format is settled before the catalogue is opened, so a wrong option is reported without
    // touching the file.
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
    // The rows go out before the message on the standard error, so a terminal showing both has
    // them in that order.
    cx.out.flush();
    // Rows would be missing without a word: the records are named, and how to mend it.
    if (how == ExportFormat::CsvEntries && !without.isEmpty())
        print_error(
            LocalizedError(Msg::cli_without_entries, without.join(QStringLiteral(", "))).text(cx.lng));
    // Records named as lacking entries do not change the status.
    return kDone;
}

} // namespace ktb::cli

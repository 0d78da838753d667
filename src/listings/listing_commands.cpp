#include "listings/listing_commands.h"

#include "session/session.h"
#include "session/window_port.h"
#include "texts/localized_error.h"
#include "toolkit/printer_device.h"
#include "toolkit/progress.h"
#include "toolkit/text_file_device.h"

#include <QFileInfo>
#include <QPrinter>

namespace ktb {

QString with_txt_extension(const QString& name) {
    // Only the file's own name counts: a dot in a folder's name ("/home/jean.dupont/list") is no extension.
    if (QFileInfo(name).fileName().contains(u'.')) return name;
    return name + QStringLiteral(".txt");
}

namespace {
// A listing never goes over the open catalogue's own file: renamed over it, the catalogue would be lost.
void refuse_catalogue_file(const Session& session, OpenCatalogue& oc, const QString& name) {
    const QFileInfo target(name);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(oc.catalogue().path()).canonicalFilePath())
        throw LocalizedError(Msg::cannot_write, name, session.msg(Msg::is_open_catalogue));
}
} // namespace

ListingCommands::ListingCommands(Session& session, WindowPort& window)
    : session_(session), window_(window), dlg_fnt_(font_dialog_start()) {
    window.on_menu("mnu_pge", [this] { mnu_pgeClick(); });
    window.on_menu("mnu_pdt", [this] { mnu_pdtClick(); });
    window.on_menu("mnu_tge", [this] { mnu_tgeClick(); });
    window.on_menu("mnu_tdt", [this] { mnu_tdtClick(); });
}

void ListingCommands::print_listing(TextDevice& stream, ListingKind kind) {
    OpenCatalogue& oc = session_.catalogue();
    {
        Progress progress(window_.gauge());
        // After each record the gauge shows the records done plus one, as a share of the view.
        write_listing(stream, kind, oc.cur_dir() + oc.cur_table(), session_.msg(Msg::list_header),
                      oc.catalogue(), oc.sel_view() ? ViewKind::Selection : ViewKind::FullOrdered,
                      [&](std::int64_t done, std::int64_t total) { progress.step(done + 1, total); });
    }
    // The window shows the last record listed, as after a walk through the view; one move, one repaint.
    Query& q = oc.cursor();
    const DataSet::Batch batch(q);
    if (!q.isEmpty()) q.last();
}

void ListingCommands::text_listing(ListingKind kind) {
    FileDialogOptions options;
    options.filter = kTextFilter;
    options.default_suffix = QStringLiteral("txt");
    const auto chosen = session_.dialogs().saveFile(options);
    if (!chosen) return;
    const QString name = with_txt_extension(*chosen);
    refuse_catalogue_file(session_, session_.catalogue(), name);
    TextFileDevice file(name);
    print_listing(file, kind);
    file.close();
    session_.dialogs().message(session_.msg(Msg::text_done), Icon::Information, Buttons::Ok);
}

void ListingCommands::paper_listing(ListingKind kind) {
    QPrinter printer(QPrinter::HighResolution);
    if (!session_.dialogs().print(printer)) return;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        refuse_catalogue_file(session_, session_.catalogue(), printer.outputFileName());
    PrinterFont& font = session_.printer_font();
    // So that a detailed listing whose font dialog is cancelled still comes out in columns.
    if (kind == ListingKind::Detailed) font.set_family(QStringLiteral("courier"));
    PrinterDevice device(printer, font.font());
    if (const auto chosen = session_.dialogs().font(dlg_fnt_)) {
        dlg_fnt_ = *chosen;
        font.set(*chosen);
        device.set_font(font.font());
    }
    print_listing(device, kind);
    device.close();
    session_.dialogs().message(session_.msg(Msg::print_done), Icon::Information, Buttons::Ok);
}

} // namespace ktb

#include "gui/listings/listing_commands.h"

#include "core/base/text_file_device.h"
#include "gui/listings/printout.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"
#include "gui/toolkit/progress.h"

#include <QFileInfo>
#include <QPrinter>

namespace ktb {

QString with_txt_extension(const QString& name) {
    // Only the file's own name counts: a dot in a folder's name ("/home/jean.dupont/list") is no extension.
    if (QFileInfo(name).fileName().contains(u'.')) return name;
    return name + QStringLiteral(".txt");
}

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
        write_listing(stream, kind, oc.catalogue(),
                      oc.sel_view() ? ViewKind::Selection : ViewKind::FullOrdered, session_.language(),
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
    refuse_catalogue_file(session_, name);
    TextFileDevice file(name);
    print_listing(file, kind);
    file.close();
    session_.dialogs().message(session_.msg(Msg::text_done), Icon::Information, Buttons::Ok);
}

void ListingCommands::paper_listing(ListingKind kind) {
    QPrinter printer(QPrinter::HighResolution);
    // So that a detailed listing whose font dialog is cancelled still comes out in columns.
    const auto device = begin_printout(
        session_, printer, dlg_fnt_,
        kind == ListingKind::Detailed ? std::optional<QString>(QStringLiteral("courier")) : std::nullopt);
    if (!device) return;
    print_listing(*device, kind);
    device->close();
    session_.dialogs().message(session_.msg(Msg::print_done), Icon::Information, Buttons::Ok);
}

} // namespace ktb

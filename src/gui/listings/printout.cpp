/*
 * Opens a printout from the print and font dialogs, and keeps output from being written over the
 * open catalogue.
 */
#include "gui/listings/printout.h"

#include "core/texts/localized_error.h"
#include "gui/session/session.h"

#include <QFileInfo>
#include <QPrinter>

namespace ktb {

void refuse_catalogue_file(Session& session, const QString& name) {
    const QFileInfo target(name);
    // Canonical paths see through links but are empty for a file that does not exist, hence the
    // test first.
    if (target.exists() &&
        target.canonicalFilePath() == QFileInfo(session.catalogue().catalogue().path()).canonicalFilePath())
        throw LocalizedError(Msg::cannot_write, name, session.msg(Msg::is_open_catalogue));
}

std::unique_ptr<PrinterDevice> begin_printout(Session& session, QPrinter& printer, QFont& dlg_fnt,
                                              const std::optional<QString>& family) {
    if (!session.dialogs().print(printer)) return nullptr;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        refuse_catalogue_file(session, printer.outputFileName());
    // A reference to the session's own font, so the family and the font chosen here remain set
    // after this printout.
    PrinterFont& font = session.printer_font();
    if (family) font.set_family(*family);
    auto device = std::make_unique<PrinterDevice>(printer, font.font());
    if (const auto chosen = session.dialogs().font(dlg_fnt)) {
        dlg_fnt = *chosen;
        font.set(*chosen);
        device->set_font(font.font());
    }
    return device;
}

} // namespace ktb

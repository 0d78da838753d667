#pragma once
// The start of a printout on paper, the same for every command that prints: the print dialog, the printer
// opened in the run's printer font, then the font dialog.
#include "gui/toolkit/printer_device.h"

#include <QFont>
#include <QString>
#include <memory>
#include <optional>

class QPrinter;

namespace ktb {

class Session;

// Refuses a file name that is the open catalogue's own file: written over, the catalogue would be lost.
void refuse_catalogue_file(Session& session, const QString& name);

// Shows the print dialog; nothing when the person cancels it. Otherwise opens `printer` in the run's printer
// font (named `family` first when given, so that a cancelled font dialog keeps that name) and shows the font
// dialog proposing `dlg_fnt`: a font chosen there becomes `dlg_fnt` and the printer's font, name and size.
std::unique_ptr<PrinterDevice> begin_printout(Session& session, QPrinter& printer, QFont& dlg_fnt,
                                              const std::optional<QString>& family = std::nullopt);

} // namespace ktb

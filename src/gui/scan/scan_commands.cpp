#include "gui/scan/scan_commands.h"

#include "core/scan/medium_record.h"
#include "gui/scan/scan_dialog.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"

namespace ktb {

ScanCommands::ScanCommands(Session& session, WindowPort& window)
    : session_(session), window_(window), frm_ktbrss_(new Tfrm_ktbrss(session, window.window())) {
    window.on_menu("mnu_scan", [this] { mnu_scanClick(); });
    window.on_menu("mnu_calc", [this] { mnu_calcClick(); });
    window.on_menu("mnu_scannew", [this] { mnu_scannewClick(); });
}

void ScanCommands::mnu_scanClick() {
    open_dialog("mnu_scan", true);
}

void ScanCommands::mnu_calcClick() {
    open_dialog("mnu_calc", false);
}

void ScanCommands::mnu_scannewClick() {
    OpenCatalogue& oc = session_.catalogue();
    // The number it will take, for the title: it is taken for good only as the record is stored, so Cancel
    // uses none.
    const std::int64_t next = next_number(oc.catalogue());
    Tfrm_ktbrss& d = *frm_ktbrss_;
    d.open_in(Tfrm_ktbrss::Mode::NewMedium, QString::number(next), window_.window().pos() + QPoint(50, 50));
    if (d.scan_saved) oc.leave_single_view_at(d.added_number());
}

void ScanCommands::open_dialog(const char* item, bool scan) {
    OpenCatalogue& oc = session_.catalogue();
    Query& q = oc.cursor();
    if (q.isEmpty()) {
        session_.dialogs().message(window_.caption(item) + kLineBreak + session_.msg(Msg::empty_selection),
                                   Icon::Warning, Buttons::Ok);
        return;
    }
    // Read before the record is opened alone; the integer form is what leads back to this record
    // after Cancel.
    const QString shown = q.text(NUM);
    const std::int64_t num = q.integer(NUM);
    oc.open_record(q.rowId());
    bool saved = false;
    try {
        Tfrm_ktbrss& d = *frm_ktbrss_;
        d.open_in(scan ? Tfrm_ktbrss::Mode::Scan : Tfrm_ktbrss::Mode::Calculate, shown,
                  window_.window().pos() + QPoint(50, 50));
        saved = d.scan_saved;
    } catch (...) {
        // Without this, an error would leave the catalogue in the single-record view.
        oc.leave_single_view();
        throw;
    }
    if (saved) {
        // The record stays in editing until the person posts or cancels it on the navigator.
        q.edit();
        return;
    }
    oc.leave_single_view_at(num);
}

} // namespace ktb

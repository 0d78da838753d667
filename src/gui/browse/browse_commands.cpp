/*
 * Passes the Browse menu item and requests for one entry to a single window, made once with the
 * commands and shown again each time.
 */
#include "gui/browse/browse_commands.h"

#include "gui/browse/browse_window.h"
#include "gui/session/window_port.h"

namespace ktb {

BrowseCommands::BrowseCommands(Session& session, WindowPort& window)
    : frm_browse_(new Tfrm_browse(session, window)) {
    window.on_menu("mnu_browse", [this] { mnu_browseClick(); });
}

void BrowseCommands::mnu_browseClick() {
    frm_browse_->present();
}

void BrowseCommands::show_entry(std::int64_t id, std::int64_t line) {
    frm_browse_->show_entry(id, line);
}

} // namespace ktb

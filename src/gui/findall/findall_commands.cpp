/*
 * Ties the menu entry mnu_findall to a single Tfrm_findall, built along with this object and
 * brought to the front at each choice, and hands that window its way into Browse.
 */
#include "gui/findall/findall_commands.h"

#include "gui/findall/findall_window.h"
#include "gui/session/window_port.h"

namespace ktb {

FindAllCommands::FindAllCommands(Session& session, WindowPort& window)
    : frm_findall_(new Tfrm_findall(session, window)) {
    window.on_menu("mnu_findall", [this] { mnu_findallClick(); });
}

void FindAllCommands::set_browse(std::function<void(std::int64_t, std::int64_t)> browse) {
    frm_findall_->set_browse(std::move(browse));
}

void FindAllCommands::mnu_findallClick() {
    frm_findall_->present();
}

} // namespace ktb

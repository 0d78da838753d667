/*
 * Ties the "mnu_verify" menu entry to one verify dialog, made together with the commands and
 * opened anew, slightly off the window's corner, at each click.
 */
#include "gui/verify/verify_commands.h"

#include "gui/session/window_port.h"
#include "gui/verify/verify_dialog.h"

#include <QWidget>

namespace ktb {

VerifyCommands::VerifyCommands(Session& session, WindowPort& window)
    : window_(window), frm_exist_(new Tfrm_exist(session, window.window())) {
    window.on_menu("mnu_verify", [this] { mnu_verifyClick(); });
}

void VerifyCommands::mnu_verifyClick() {
    frm_exist_->open_at(window_.window().pos() + QPoint(20, 20));
}

} // namespace ktb

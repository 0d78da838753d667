/*
 * Opens the settings dialog from its menu item, and makes the entry for a given path current,
 * adding one when none matches.
 */
#include "gui/settings/settings_commands.h"

#include "gui/session/session.h"
#include "gui/session/window_port.h"
#include "gui/settings/settings_dialog.h"

namespace ktb {

SettingsCommands::SettingsCommands(Session& session, WindowPort& window)
    : session_(session), frm_config_(new Tfrm_config(session, window.window())) {
    window.on_menu("mnu_set", [this] { mnu_setClick(); });
}

void SettingsCommands::select_cfg_entry(const QString& path) {
    Settings& s = session_.settings();
    // Zero means no match, so entry numbers count from 1, not from 0 as vector indexes do.
    if (const int found = find_cfg_entry(s, path)) {
        s.cfg_current = found;
        return;
    }
    s.cfg_entries.push_back(CfgEntry{path, 1, 0});
    // The entry just appended is the last, so the count is its number.
    s.cfg_current = s.cfg_count();
    show_settings(false);
}

void SettingsCommands::show_settings(bool existing) {
    frm_config_->show_settings(existing);
}

} // namespace ktb

#pragma once
// File > Settings, and the settings entry of each catalogue opened.
#include <QString>

namespace ktb {

class Session;
class Tfrm_config;
class WindowPort;

class SettingsCommands {
public:
    SettingsCommands(Session& session, WindowPort& window);

    // Makes the entry of the catalogue `path` the current one, adding it (and asking its settings) when
    // there is none.
    void select_cfg_entry(const QString& path);
    // Shows the settings dialog for the current entry; `existing` is false for an entry just added.
    void show_settings(bool existing);
    void mnu_setClick() { show_settings(true); }

    Tfrm_config& dialog() const { return *frm_config_; }

private:
    Session& session_;
    Tfrm_config* frm_config_; // owned by the main window, as every dialog is
};

} // namespace ktb

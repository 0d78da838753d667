#pragma once
// File > New and File > Open: choosing, creating and opening a catalogue.
#include "core/catalogue/catalogue_name.h"

#include <QString>

namespace ktb {

class Session;
class SettingsCommands;
struct Settings;
class Tfrm_ktb16;

class FileCommands {
public:
    FileCommands(Session& session, Tfrm_ktb16& main, SettingsCommands& settings);

    void mnu_newClick();
    void mnu_openClick();
    // The catalogue named on the command line, opened as File > Open opens a chosen file, through the guard;
    // a refused one leaves the window as it starts, with no catalogue and no name shown.
    void open_at_start(const QString& path);

private:
    // Open's steps once a file is chosen.
    void open_chosen(const QString& name);

    Session& session_;
    SettingsCommands& settings_;
};

// The folder Open and New start in: that of the catalogue opened last, which is `open_dir` (the open
// catalogue's, empty when none is open) or else the first entry of the settings; the home folder when the
// settings name none or its folder is gone. Never the program's own folder, which holds no catalogue once
// installed.
QString open_folder(const QString& open_dir, const Settings& settings);

inline const QString kCatalogueFilter = QStringLiteral("Kartabel files|*.db");

} // namespace ktb

#pragma once
// Where the settings file lives, for the window and the command alike.
#include <QString>

namespace ktb {

// The user's configuration folder for Kartabel: $XDG_CONFIG_HOME/Kartabel, else ~/.config/Kartabel.
QString user_cfg_dir();

// An installed program keeps its settings in the user's folder, never beside itself; a program run from its
// build or unpacked folder keeps them beside itself when it may write there, else in the user's folder too.
QString default_cfg_file(const QString& exe_dir);

} // namespace ktb

#pragma once
// Where the settings file lives, for the window and the command alike.
#include <QString>

namespace ktb {

// Beside the program when that folder is writable, else in the user's settings.
QString default_cfg_file(const QString& exe_dir);

} // namespace ktb

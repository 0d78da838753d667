#pragma once
// Where the program's data files are: a file beside the program wins, so a build runs with its own copies;
// an installed program finds them in the shared data folder of its prefix.
#include <QString>

namespace ktb {

// The shared data folder of a program installed in exe_dir (<prefix>/share/kartabel for <prefix>/bin),
// found from the program's own place, so an installed tree may be moved as a whole.
QString installed_data_dir(const QString& exe_dir);

// True when the program in exe_dir is an installed one: its shared data folder is in place.
bool is_installed(const QString& exe_dir);

// The path of data file `name` in exe_dir, else in installed_dir; empty when it is in neither.
QString find_data_file(const QString& exe_dir, const QString& name, const QString& installed_dir);
// The same, with the installed folder of the program in exe_dir.
QString find_data_file(const QString& exe_dir, const QString& name);

} // namespace ktb

#pragma once
// Where the program's data files are: a file beside the program wins, so a build runs with its own copies;
// an installed program finds them in the shared data folder.
#include <QString>

namespace ktb {

// The path of data file `name` in exe_dir, else in installed_dir; empty when it is in neither.
QString find_data_file(const QString& exe_dir, const QString& name,
                       const QString& installed_dir = QStringLiteral(KTB_DATA_DIR));

} // namespace ktb

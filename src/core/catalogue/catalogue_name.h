#pragma once
// The names of catalogue files, as New and Open take them in the window and on the command line.
#include <QString>

namespace ktb {

// The name New creates: `.db` is appended unless the file name already ends in it (in any case).
QString with_db_extension(const QString& name);
// True for the old catalogue format, whose files end in .KTF (in any case).
bool is_old_format(const QString& name);
// Throws the error that names `path` and says why no file can be created in its folder: the folder does not
// exist, is not a folder, or may not be written.
void check_folder_of_new(const QString& path);

} // namespace ktb

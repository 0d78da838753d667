/*
 * Finds data files by joining a relative path fixed at build time to the executable's folder, then
 * probing the disk for the first folder that holds the file.
 */
#include "core/base/data_files.h"

#include <QDir>
#include <QFileInfo>

namespace ktb {

QString installed_data_dir(const QString& exe_dir) {
    if (exe_dir.isEmpty()) return {};
    // cleanPath works on the text alone, so the folder need not exist here.
    return QDir::cleanPath(QDir(exe_dir).filePath(QStringLiteral(KTB_DATA_FROM_BIN)));
}

bool is_installed(const QString& exe_dir) {
    const QString dir = installed_data_dir(exe_dir);
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

QString find_data_file(const QString& exe_dir, const QString& name, const QString& installed_dir) {
    for (const QString& dir : {exe_dir, installed_dir}) {
        if (dir.isEmpty()) continue; // an empty folder would mean the current one
        const QString path = QDir(dir).filePath(name);
        // isFile is false for a folder, so a folder of that name does not end the search.
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

QString find_data_file(const QString& exe_dir, const QString& name) {
    return find_data_file(exe_dir, name, installed_data_dir(exe_dir));
}

} // namespace ktb

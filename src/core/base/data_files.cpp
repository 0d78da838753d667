#include "core/base/data_files.h"

#include <QDir>
#include <QFileInfo>

namespace ktb {

QString find_data_file(const QString& exe_dir, const QString& name, const QString& installed_dir) {
    for (const QString& dir : {exe_dir, installed_dir}) {
        if (dir.isEmpty()) continue; // an empty folder would mean the current one
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

} // namespace ktb

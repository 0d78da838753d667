#include "core/settings/cfg_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ktb {

QString default_cfg_file(const QString& exe_dir) {
    if (QFileInfo(exe_dir).isWritable()) return exe_dir + QStringLiteral("ktb.cfg");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return dir + QStringLiteral("/ktb.cfg");
}

} // namespace ktb

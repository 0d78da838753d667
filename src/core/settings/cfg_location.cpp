/*
 * Picks the settings path from the install state and write access to exe_dir, and creates the
 * user's folder only when the choice falls there.
 */
#include "core/settings/cfg_location.h"

#include "core/base/data_files.h"

#include <QDir>
#include <QFileInfo>

namespace ktb {

QString user_cfg_dir() {
    // The XDG base directory rules ignore a relative or empty value.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/Kartabel");
}

QString default_cfg_file(const QString& exe_dir) {
    // The name is appended without a slash, so exe_dir has to end with one.
    if (!is_installed(exe_dir) && QFileInfo(exe_dir).isWritable()) return exe_dir + QStringLiteral("ktb.cfg");
    const QString dir = user_cfg_dir();
    QDir().mkpath(dir);
    return dir + QStringLiteral("/ktb.cfg");
}

} // namespace ktb

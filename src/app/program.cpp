/*
 * Chooses the path of the settings file and loads Qt's own translations for a locale.
 */
#include "app/program.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace ktb {

QString default_cfg_file(const QString& exe_dir) {
    // The name is joined without a separator, so exe_dir must end with '/'.
    if (QFileInfo(exe_dir).isWritable()) return exe_dir + QStringLiteral("ktb.cfg");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The folder may not exist yet, and a file cannot be created in it until it does.
    QDir().mkpath(dir);
    return dir + QStringLiteral("/ktb.cfg");
}

bool load_toolkit_translations(QTranslator& translator, const QLocale& locale) {
    return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace ktb

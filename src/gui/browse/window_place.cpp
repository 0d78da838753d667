/*
 * Saves and restores a window's geometry in an INI file, under a key made from the window's object
 * name.
 */
#include "gui/browse/window_place.h"

#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace ktb {

namespace {

// Two windows with one object name would share a place, and a renamed one would lose its own.
QString key(const QWidget& window) {
    return window.objectName() + QStringLiteral("/geometry");
}

} // namespace

QString window_place_file(const QString& cfg_file) {
    return QFileInfo(cfg_file).absolutePath() + QStringLiteral("/windows.ini");
}

bool restore_place(QWidget& window, const QString& file) {
    const QSettings settings(file, QSettings::IniFormat);
    const QByteArray geometry = settings.value(key(window)).toByteArray();
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void keep_place(const QWidget& window, const QString& file) {
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key(window), window.saveGeometry());
    settings.sync();
}

} // namespace ktb

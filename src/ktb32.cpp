// Kartabel: a catalogue of removable media.
#include "core/settings/cfg_location.h"
#include "gui/app/main_texts.h"
#include "gui/app/program.h"
#include "gui/toolkit/qt_dialogs.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("ktb32: no display found (DISPLAY is not set); Kartabel needs a graphical session.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kartabel"));

    const QString exe_dir = QApplication::applicationDirPath() + '/';
    ktb::QtDialogs dialogs(QString::fromLatin1(ktb::kApplicationTitle));
    ktb::Program program(
        dialogs, {exe_dir, ktb::default_cfg_file(exe_dir), [](int status) { QApplication::exit(status); }});
    dialogs.setParent(&program.frm_ktb16);
    program.frm_ktb16.show();
    return QApplication::exec();
}

// ktb: Kartabel's catalogues from a terminal or a script. It needs no window system and starts without an
// application object.
#include "cli/cli.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // Where the settings file lives follows the application's name, as in the window.
    QCoreApplication::setApplicationName(QStringLiteral("Kartabel"));
    return ktb::cli::run(argc, argv);
}

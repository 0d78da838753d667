// Kartabel: a catalogue of removable media.
#include "core/base/native_path.h"
#include "core/settings/cfg_location.h"
#include "core/texts/version.h"
#include "core/texts/version_text.h"
#include "gui/app/main_texts.h"
#include "gui/app/program.h"
#include "gui/app/start_arguments.h"
#include "gui/toolkit/qt_dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>

namespace {

// The arguments after the program's name; a file name keeps its bytes, UTF-8 or not.
QStringList arguments_after_name(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << ktb::path_from_native(QByteArrayView(argv[i]));
    return args;
}

// Help and version are read before anything of the window system exists, so they answer without a display.
int print_and_exit(const ktb::StartArguments& args) {
    const QString program = QStringLiteral("ktb32");
    if (args.action == ktb::StartArguments::Action::Help)
        std::fputs(ktb::start_usage(program).toLocal8Bit().constData(), stdout);
    else
        std::fputs(ktb::version_text(program, ktb::language_from_environment()).toLocal8Bit().constData(),
                   stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const ktb::StartArguments early = ktb::parse_start_arguments(arguments_after_name(argc, argv));
        early.action == ktb::StartArguments::Action::Help ||
        early.action == ktb::StartArguments::Action::Version)
        return print_and_exit(early);

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("ktb32: no display found (DISPLAY is not set); Kartabel needs a graphical session.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kartabel"));
    QApplication::setApplicationVersion(QStringLiteral(KTB_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(KTB_APP_ID));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral(KTB_APP_ID), QIcon(QStringLiteral(":/icons/" KTB_APP_ID ".svg"))));

    // The window system has taken its own options out of argv by now: what is left is ours.
    const ktb::StartArguments args = ktb::parse_start_arguments(arguments_after_name(argc, argv));
    if (args.action == ktb::StartArguments::Action::Wrong) {
        std::fprintf(stderr, "ktb32: %s\nTry 'ktb32 --help'.\n", args.error.toLocal8Bit().constData());
        return 2;
    }

    const QString exe_dir = QApplication::applicationDirPath() + '/';
    ktb::QtDialogs dialogs(QString::fromLatin1(ktb::kApplicationTitle));
    ktb::Program program(
        dialogs, {exe_dir, ktb::default_cfg_file(exe_dir), [](int status) { QApplication::exit(status); }});
    dialogs.setParent(&program.frm_ktb16);
    // The file dialogs speak the interface language, as the toolkit's boxes do.
    dialogs.set_language(program.session.language());
    QObject::connect(&program.session, &ktb::Session::languageChanged, &program.frm_ktb16,
                     [&dialogs](ktb::Language lng) { dialogs.set_language(lng); });
    program.frm_ktb16.show();
    // Opened once the window shows, so its boxes come over it, as those of File > Open do.
    if (!args.catalogue.isEmpty())
        QTimer::singleShot(0, &program.frm_ktb16, [&] { program.files.open_at_start(args.catalogue); });
    return QApplication::exec();
}

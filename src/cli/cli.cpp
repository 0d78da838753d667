/*
 * Turns argv into an Invocation, passes it to the function of its command and makes the exit
 * status of what comes back or is thrown. Version and help are answered in run itself, since
 * dispatch reads inv.command without a check. Both handlers at the end return kError: a UsageError
 * also brings the usage lines and a hint at the help, another exception its text alone.
 */
#include "cli/cli.h"

#include "cli/commands.h"
#include "core/base/stream_device.h"
#include "core/texts/localized_error.h"
#include "core/texts/version_text.h"

#include <QFileInfo>
#include <QStringList>

namespace ktb::cli {

namespace {

QString exe_dir() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + u'/';
}

// The first lines of a help text: the usage.
QString usage_lines(const QString& help) {
    QStringList out;
    for (const QString& line : help.split(u'\n')) {
        // Stops at the first line that neither starts the usage nor continues it, so the
        // descriptions below stay out of an error message.
        if (!line.startsWith(QLatin1String("Usage:")) && !line.startsWith(QLatin1String("       ktb ")))
            break;
        out << line;
    }
    return out.join(u'\n');
}

int dispatch(const Invocation& inv, Context& cx) {
    const std::string_view name = inv.command->name;
    if (name == "new") return run_new(inv, cx);
    if (name == "find") return run_find(inv, cx);
    if (name == "show") return run_show(inv, cx);
    if (name == "scan") return run_scan(inv, cx);
    if (name == "list") return run_list(inv, cx);
    if (name == "verify") return run_verify(inv, cx);
    if (name == "export") return run_export(inv, cx);
    if (name == "duplicates") return run_duplicates(inv, cx);
    if (name == "copies") return run_copies(inv, cx);
    // Any name not matched above runs the check, so a new entry in commands() needs its own line
    // here.
    return run_check(inv, cx);
}

} // namespace

int run(int argc, char** argv) {
    const Language lng = language_from_environment();
    Output out(1, message(Msg::cli_standard_output, lng));
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        const Invocation inv = parse_arguments(args);
        if (inv.version) {
            out.write(version_text(QStringLiteral("ktb"), lng).toStdString());
        } else if (inv.help) {
            out.write(message(inv.command ? inv.command->help : Msg::cli_usage, lng).toStdString());
        } else {
            Context cx{lng, out, exe_dir()};
            const int status = dispatch(inv, cx);
            // Flushed inside the try, so that an exception from the last write is reported below
            // and replaces the status.
            out.flush();
            return status;
        }
        out.flush();
        // UsageError has no base class, so the handler for std::exception would not catch it.
        return kDone;
    } catch (const UsageError& e) {
        print_error(LocalizedError(e.key, e.subject).text(lng));
        const QString help = message(e.command ? e.command->help : Msg::cli_usage, lng);
        const QString command =
            e.command ? QStringLiteral("ktb ") + QLatin1String(e.command->name.data(), e.command->name.size())
                      : QStringLiteral("ktb");
        const std::string tail =
            (usage_lines(help) + u'\n' + message(Msg::cli_try_help, lng).arg(command) + u'\n').toStdString();
        try {
            write_all(2, QString(), tail);
        } catch (const std::exception&) {
        }
        return kError;
    } catch (const std::exception& e) {
        print_error(error_text(e, lng));
        return kError;
    }
}

} // namespace ktb::cli

/*
 * Turns the command line into one action with its catalogue or error text, in a single pass that
 * gathers file names and decides on their number at the end.
 */
#include "gui/app/start_arguments.h"

namespace ktb {

StartArguments parse_start_arguments(const QStringList& args) {
    StartArguments out;
    QStringList files;
    bool options = true;
    for (const QString& a : args) {
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("-h") || a == QLatin1String("--help"))) {
            // Returning here makes help win over whatever was read before it and whatever follows.
            return {StartArguments::Action::Help, {}, {}};
        } else if (options && (a == QLatin1String("-v") || a == QLatin1String("--version"))) {
            // Replaces an earlier Wrong too, while an unknown option found later leaves Version in
            // place.
            if (out.action != StartArguments::Action::Version)
                out = {StartArguments::Action::Version, {}, {}};
        } else if (options && a.startsWith(u'-') && a.size() > 1) {
            // The first unknown option is the one reported. A lone "-" does not come here and
            // counts as a file name.
            if (out.action == StartArguments::Action::Run)
                out = {StartArguments::Action::Wrong, {}, QStringLiteral("unknown option '%1'").arg(a)};
        } else {
            files << a;
        }
    }
    if (out.action == StartArguments::Action::Run && files.size() > 1)
        out = {StartArguments::Action::Wrong,
               {},
               QStringLiteral("one catalogue at a time, not %1").arg(files.size())};
    if (out.action == StartArguments::Action::Run && files.size() == 1) out.catalogue = files.front();
    return out;
}

QString start_usage(const QString& program) {
    return QStringLiteral("Usage: %1 [CATALOGUE]\n"
                          "Kartabel, a catalogue of removable media. Opens its window, and the catalogue\n"
                          "file CATALOGUE (a .db file) in it when one is given.\n"
                          "\n"
                          "  -h, --help     print this help and exit\n"
                          "  -v, --version  print the version and exit\n")
        .arg(program);
}

} // namespace ktb

#pragma once
// What the window program is asked on its command line: a catalogue to open at start, or its help or version,
// which it prints without a display.
#include <QString>
#include <QStringList>

namespace ktb {

struct StartArguments {
    enum class Action { Run, Help, Version, Wrong };
    Action action = Action::Run;
    QString catalogue; // Run: the catalogue to open at start, as given; empty for none
    QString error;     // Wrong: what is wrong, for the person who typed it
};

// Reads the arguments that follow the program's name. --help and --version win over anything else, so they
// answer even beside options that only the window system knows; "--" ends the options.
StartArguments parse_start_arguments(const QStringList& args);

QString start_usage(const QString& program);

} // namespace ktb

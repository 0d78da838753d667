#pragma once
// The command ktb of this build, run as a program.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <map>

namespace ktb::test {

struct CliRun {
    QByteArray out, err;
    int status = -1; // the exit status; -1 when the program did not exit by itself
};

// The environment a test runs ktb in: this process's, English messages, `changes` over them (an empty value
// removes the variable).
QProcessEnvironment cli_environment(const std::map<QString, QString>& changes = {});

// Runs ktb with `args` and waits for its end.
CliRun run_ktb(const QStringList& args, const QProcessEnvironment& env = cli_environment());
// Runs another program, such as a shell that hands ktb arguments no QString can carry.
CliRun run_program(const QString& program, const QStringList& args, const QProcessEnvironment& env);

} // namespace ktb::test

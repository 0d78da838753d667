/*
 * Runs a program to its end and gathers its output, error text and exit status in a CliRun;
 * run_ktb is the same run with KTB_CLI as the program.
 */
#include "support/cli_run.h"

#include <QProcess>

namespace ktb::test {

QProcessEnvironment cli_environment(const std::map<QString, QString>& changes) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both of these override LANG for messages, so LANG has no say until they are gone.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    for (const auto& [name, value] : changes) {
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    return env;
}

CliRun run_ktb(const QStringList& args, const QProcessEnvironment& env) {
    return run_program(QStringLiteral(KTB_CLI), args, env);
}

CliRun run_program(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A program that reads its input meets end of file at once instead of waiting for it.
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(60000)) {
        // A killed program has not exited normally, so status keeps its -1.
        p.kill();
        p.waitForFinished();
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    if (p.exitStatus() == QProcess::NormalExit) r.status = p.exitCode();
    return r;
}

} // namespace ktb::test

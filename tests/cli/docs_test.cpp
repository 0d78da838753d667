// The man pages and the bash completion keep up with the command: every command and every option that
// ktb's own help lists is in the manual and is completed; the pages are well-formed troff.
#include "support/cli_run.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Takes the names of commands and options from ktb's own help and looks for each in the manual
// page and among the words the bash completion offers. The comparison starts from the help, so a
// new command or option fails here until both are brought up to date. A second test passes the man
// pages through groff and accepts no message from it. Both bash and groff must be installed.
QString read(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

const QString kData = QStringLiteral(KTB_SOURCE_DIR "/data/");
// The manual pages as the build wrote them, the version in.
const QString kPages = QStringLiteral(KTB_BUILD_DIR "/data/");

// What the completion offers for the words typed so far, the last one being completed.
QStringList completed(const QStringList& words) {
    // Single quotes keep an empty last word as an element of its own; the words themselves must
    // hold no single quote.
    QStringList quoted;
    for (const QString& w : words)
        quoted << u'\'' + w + u'\'';
    // Sets the variables bash sets when Tab is pressed, then calls the completion function
    // directly. COMP_CWORD is the index of the last word: 2 for "ktb find --".
    const QString script =
        QStringLiteral("source '%1ktb.bash-completion'; COMP_WORDS=(%2); "
                       "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _ktb; printf '%s\\n' \"${COMPREPLY[@]}\"")
            .arg(kData, quoted.join(u' '));
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    EXPECT_TRUE(bash.waitForFinished(30000));
    // With no completions printf still prints one empty line, which is dropped here to give an
    // empty list.
    return QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(Docs, EveryCommandAndOptionIsInTheManualAndCompleted) {
    const QString usage = QString::fromUtf8(run_ktb({QStringLiteral("--help")}).out);
    QStringList commands;
    for (auto m = QRegularExpression(QStringLiteral("^  ([a-z]+) "), QRegularExpression::MultilineOption)
                      .globalMatch(usage);
         m.hasNext();)
        commands << m.next().captured(1);
    ASSERT_GE(commands.size(), 8) << usage.toStdString();
    const QString manual = read(kPages + QStringLiteral("ktb.1"));
    const QStringList offered = completed({QStringLiteral("ktb"), QString()});
    for (const QString& command : commands) {
        EXPECT_TRUE(manual.contains(QStringLiteral(".BI \"%1 ").arg(command))) << command.toStdString();
        EXPECT_TRUE(offered.contains(command)) << command.toStdString();
        const QString help = QString::fromUtf8(run_ktb({command, QStringLiteral("--help")}).out);
        const QStringList options = completed({QStringLiteral("ktb"), command, QStringLiteral("--")});
        for (auto m = QRegularExpression(QStringLiteral("--[a-z-]+")).globalMatch(help); m.hasNext();) {
            const QString option = m.next().captured(0);
            QString in_troff = option;
            in_troff.replace(u'-', QStringLiteral("\\-"));
            EXPECT_TRUE(manual.contains(in_troff)) << command.toStdString() << " " << option.toStdString();
            EXPECT_TRUE(options.contains(option)) << command.toStdString() << " " << option.toStdString();
        }
    }
}

TEST(Docs, TheManPagesAreWellFormed) {
    for (const char* page : {"ktb.1", "ktb32.1"}) {
        QProcess groff;
        groff.start(QStringLiteral("groff"),
                    {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                     QStringLiteral("-z"), kPages + QString::fromLatin1(page)});
        ASSERT_TRUE(groff.waitForFinished(30000)) << page;
        EXPECT_EQ(groff.exitCode(), 0) << page;
        EXPECT_TRUE(groff.readAllStandardError().isEmpty()) << page;
    }
}

} // namespace
} // namespace ktb::test

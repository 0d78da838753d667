// The window program's command line: a catalogue to open, or its help or version.
#include "gui/app/start_arguments.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

using Action = StartArguments::Action;

TEST(StartArguments, ReadsACatalogueHelpVersionAndRefusesTheRest) {
    struct Case {
        QStringList args;
        Action action;
        const char* catalogue;
    };
    const Case cases[] = {
        {{}, Action::Run, ""},
        {{"disks.db"}, Action::Run, "disks.db"},
        {{"/media/My Disks/disks.db"}, Action::Run, "/media/My Disks/disks.db"},
        {{"--", "--help"}, Action::Run, "--help"}, // a file of that name
        {{"-"}, Action::Run, "-"},
        {{"--help"}, Action::Help, ""},
        {{"-h"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"-v"}, Action::Version, ""},
        // Help and version answer even beside what is wrong, and help wins over version.
        {{"--bogus", "--version"}, Action::Version, ""},
        {{"a.db", "b.db", "--help"}, Action::Help, ""},
        {{"--version", "--help"}, Action::Help, ""},
        {{"--bogus"}, Action::Wrong, ""},
        {{"-x", "disks.db"}, Action::Wrong, ""},
        {{"a.db", "b.db"}, Action::Wrong, ""},
    };
    for (const Case& c : cases) {
        const StartArguments got = parse_start_arguments(c.args);
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(got.action, c.action) << what;
        EXPECT_EQ(got.catalogue, QString::fromUtf8(c.catalogue)) << what;
        EXPECT_EQ(got.error.isEmpty(), c.action != Action::Wrong) << what;
    }
    EXPECT_TRUE(parse_start_arguments({"--bogus"}).error.contains(QStringLiteral("--bogus")));
}

// The manual page says what the help says: the operand of its usage line in the synopsis, each of its
// options in the page.
TEST(StartArguments, TheManualPageTellsWhatTheHelpTells) {
    QFile f(QStringLiteral(KTB_SOURCE_DIR "/data/ktb32.1.in"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    const QString synopsis =
        page.section(QStringLiteral(".SH SYNOPSIS"), 1).section(QStringLiteral(".SH "), 0, 0);
    const QString usage = start_usage(QStringLiteral("ktb32"));
    const auto operand = QRegularExpression(QStringLiteral("^Usage: ktb32 \\[([A-Z]+)\\]")).match(usage);
    ASSERT_TRUE(operand.hasMatch()) << usage.toStdString();
    EXPECT_TRUE(synopsis.contains(operand.captured(1))) << synopsis.toStdString();
    int options = 0;
    for (auto m = QRegularExpression(QStringLiteral("(?<![\\w-])--?[a-z-]+")).globalMatch(usage);
         m.hasNext();) {
        QString in_troff = m.next().captured(0);
        in_troff.replace(u'-', QStringLiteral("\\-"));
        EXPECT_TRUE(page.contains(in_troff)) << in_troff.toStdString();
        ++options;
    }
    EXPECT_GE(options, 4) << usage.toStdString();
}

} // namespace
} // namespace ktb::test

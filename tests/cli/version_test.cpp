// One version everywhere: both programs, their manual pages, the metainfo, About and the help file say the
// project's version, and the two programs say it the same way.
#include "core/texts/messages.h"
#include "core/texts/version.h"
#include "support/cli_run.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

QString read(const char* path) {
    QFile f(QString::fromLatin1(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(f.readAll());
}

// The first capture of `pattern` in `text`, or "(none)".
QString found(const QString& text, const char* pattern) {
    const QRegularExpressionMatch m =
        QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption).match(text);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(none)");
}

TEST(Version, EveryPlaceSaysTheProjectsVersion) {
    const CliRun ktb = run_ktb({QStringLiteral("--version")});
    const CliRun ktb32 =
        run_program(QStringLiteral(KTB_WINDOW), {QStringLiteral("--version")}, cli_environment());
    ASSERT_EQ(ktb.status, 0) << ktb.err.toStdString();
    ASSERT_EQ(ktb32.status, 0) << ktb32.err.toStdString();
    const QString ktb_says = QString::fromUtf8(ktb.out), ktb32_says = QString::fromUtf8(ktb32.out);
    // Said the same way: only the program's name differs.
    EXPECT_EQ(ktb_says.mid(3), ktb32_says.mid(5)) << ktb_says.toStdString() << ktb32_says.toStdString();

    const QString ktb_page = read(KTB_BUILD_DIR "/data/ktb.1"),
                  ktb32_page = read(KTB_BUILD_DIR "/data/ktb32.1");
    const QString metainfo = read(KTB_BUILD_DIR "/data/" KTB_APP_ID ".metainfo.xml");
    const struct {
        const char* place;
        QString version;
    } places[] = {
        {"ktb --version", found(ktb_says, "^ktb \\(Kartabel\\) (\\S+)$")},
        {"ktb32 --version", found(ktb32_says, "^ktb32 \\(Kartabel\\) (\\S+)$")},
        {"ktb.1", found(ktb_page, "^\\.TH KTB 1 \"[^\"]*\" \"Kartabel (\\S+)\"")},
        {"ktb32.1", found(ktb32_page, "^\\.TH KTB32 1 \"[^\"]*\" \"Kartabel (\\S+)\"")},
        {"metainfo", found(metainfo, "<release version=\"([^\"]+)\"")},
        {"About", found(message(Msg::version, Language::English), "^(\\S+)-32 ")},
        {"help", found(read(KTB_BUILD_DIR "/KTB32.HLP"), "version of Kartabel, (\\S+)-32,")},
    };
    for (const auto& p : places)
        EXPECT_EQ(p.version, QStringLiteral(KTB_VERSION)) << p.place;

    // The pages and the metainfo date the same release.
    const QString date = found(metainfo, "<release version=\"[^\"]+\" date=\"([^\"]+)\"");
    EXPECT_EQ(found(ktb_page, "^\\.TH KTB 1 \"([^\"]*)\""), date);
    EXPECT_EQ(found(ktb32_page, "^\\.TH KTB32 1 \"([^\"]*)\""), date);
}

} // namespace
} // namespace ktb::test

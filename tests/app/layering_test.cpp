// The includes of the sources run one way: the main window on top, the parts below it, the session, the
// catalogue, and at the bottom the toolkit and the texts.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Layer {
    const char* folder;
    std::vector<const char*> may_include; // its own folder is always allowed
};

// A part (records, settings, scan, listings, verify, help) may use anything below the main window.
const Layer kLayers[] = {
    {"texts", {}},
    {"toolkit", {"texts"}},
    {"catalogue", {"toolkit", "texts"}},
    {"session", {"catalogue", "toolkit", "texts"}},
    {"records",
     {"session", "catalogue", "toolkit", "texts", "settings", "scan", "listings", "verify", "help"}},
    {"settings",
     {"session", "catalogue", "toolkit", "texts", "records", "scan", "listings", "verify", "help"}},
    {"scan",
     {"session", "catalogue", "toolkit", "texts", "records", "settings", "listings", "verify", "help"}},
    {"listings",
     {"session", "catalogue", "toolkit", "texts", "records", "settings", "scan", "verify", "help"}},
    {"verify",
     {"session", "catalogue", "toolkit", "texts", "records", "settings", "scan", "listings", "help"}},
    {"help",
     {"session", "catalogue", "toolkit", "texts", "records", "settings", "scan", "listings", "verify"}},
};

TEST(Layering, IncludesRunOneWay) {
    const QDir src(QStringLiteral(KTB_SOURCE_DIR "/src"));
    const QRegularExpression include(QStringLiteral("^#include \"([a-z_]+)/"),
                                     QRegularExpression::MultilineOption);
    int files = 0;
    QStringList wrong;
    for (const Layer& layer : kLayers) {
        QDirIterator it(src.filePath(QString::fromLatin1(layer.folder)),
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            ++files;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString target = m.next().captured(1);
                const bool own = target == QLatin1String(layer.folder);
                const bool allowed = std::any_of(layer.may_include.begin(), layer.may_include.end(),
                                                 [&](const char* f) { return target == QLatin1String(f); });
                if (!own && !allowed)
                    wrong
                        << QStringLiteral("%1 includes %2/").arg(src.relativeFilePath(f.fileName()), target);
            }
        }
    }
    EXPECT_GT(files, 30); // the sources were found
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

} // namespace

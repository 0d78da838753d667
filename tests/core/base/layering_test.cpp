// The includes of the sources run one way: the faces on top (the main window over the window's parts, and the
// command), the core below them, and at its bottom the base and the texts. Nothing in the core or the command
// touches a window.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <link.h>

namespace {

struct Layer {
    const char* folder;
    std::vector<const char*> may_include; // its own folder is always allowed
};

const std::vector<const char*> kCoreParts = {"core/texts",   "core/base",  "core/catalogue", "core/settings",
                                             "core/records", "core/scan",  "core/listings",  "core/verify",
                                             "core/browse",  "core/copies"};

std::vector<const char*> with(std::vector<const char*> a, const std::vector<const char*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A part of the core may use the catalogue, the settings, the base and the texts, and the other parts;
// a part of the window may use the whole core, the toolkit, the session and the other parts, never the main
// window.
const std::vector<const char*> kCoreBelow = {"core/catalogue", "core/settings", "core/base", "core/texts"};
const std::vector<const char*> kGuiParts = {"gui/records",  "gui/settings", "gui/scan",
                                            "gui/listings", "gui/verify",   "gui/help",
                                            "gui/findall",  "gui/browse",   "gui/copies"};

std::vector<Layer> layers() {
    std::vector<Layer> l = {
        {"core/texts", {}},
        {"core/base", {"core/texts"}},
        {"core/catalogue", {"core/base", "core/texts"}},
        {"core/settings", {"core/base", "core/texts"}},
        {"gui/toolkit", kCoreParts},
        {"gui/session", with(kCoreParts, {"gui/toolkit"})},
        {"gui/app", with(with(kCoreParts, kGuiParts), {"gui/toolkit", "gui/session"})},
        // The command face: the core alone, never the window.
        {"cli", kCoreParts},
        // The reader of images and archives: the core alone.
        {"reader", kCoreParts},
    };
    for (const char* part :
         {"core/records", "core/scan", "core/listings", "core/verify", "core/browse", "core/copies"})
        l.push_back({part, with(kCoreBelow, {"core/records", "core/scan", "core/listings", "core/verify",
                                             "core/browse", "core/copies"})});
    for (const char* part : kGuiParts)
        l.push_back({part, with(with(kCoreParts, kGuiParts), {"gui/toolkit", "gui/session"})});
    return l;
}

QStringList sources(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QString read(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

TEST(Layering, IncludesRunOneWay) {
    const QDir src(QStringLiteral(KTB_SOURCE_DIR "/src"));
    const QRegularExpression include(QStringLiteral("^#include \"([a-z_]+/[a-z_]+)/"),
                                     QRegularExpression::MultilineOption);
    int files = 0;
    QStringList wrong;
    for (const Layer& layer : layers()) {
        for (const QString& path : sources(src.filePath(QString::fromLatin1(layer.folder)))) {
            ++files;
            for (auto m = include.globalMatch(read(path)); m.hasNext();) {
                const QString target = m.next().captured(1);
                const bool own = target == QLatin1String(layer.folder);
                const bool allowed = std::any_of(layer.may_include.begin(), layer.may_include.end(),
                                                 [&](const char* f) { return target == QLatin1String(f); });
                if (!own && !allowed)
                    wrong << QStringLiteral("%1 includes %2/").arg(src.relativeFilePath(path), target);
            }
        }
    }
    EXPECT_EQ(files, sources(src.filePath(QStringLiteral("core"))).size() +
                         sources(src.filePath(QStringLiteral("gui"))).size() +
                         sources(src.filePath(QStringLiteral("cli"))).size() +
                         sources(src.filePath(QStringLiteral("reader"))).size())
        << "a folder of src/ is in no layer";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Work off the asking thread goes through the one helper of the base (BackgroundWork): no other source of
// the programs starts a thread, by any of the ways there are.
TEST(Layering, OnlyTheBackgroundHelperStartsAThread) {
    const QDir src(QStringLiteral(KTB_SOURCE_DIR "/src"));
    const QStringList helper = {QStringLiteral("core/base/background_work.h"),
                                QStringLiteral("core/base/background_work.cpp")};
    const QRegularExpression thread(
        QStringLiteral("\\b(std::j?thread|QThread\\w*|QtConcurrent|std::async|pthread_create)\\b"));
    QStringList wrong;
    int files = 0;
    bool helper_starts = false;
    for (const QString& path : sources(src.path())) {
        ++files;
        const QString name = src.relativeFilePath(path);
        const QRegularExpressionMatch m = thread.match(read(path));
        if (helper.contains(name))
            helper_starts |= m.hasMatch();
        else if (m.hasMatch())
            wrong << QStringLiteral("%1: %2").arg(name, m.captured(1));
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(helper_starts); // the search finds what it looks for
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// The command and its entry include nothing of the window, at any depth of its folders.
TEST(Layering, TheCommandIncludesNoWindow) {
    QStringList files = sources(QStringLiteral(KTB_SOURCE_DIR "/src/cli"));
    files << QStringLiteral(KTB_SOURCE_DIR "/src/ktb.cpp");
    const QRegularExpression window(
        QStringLiteral("^#include (\"gui/|<QtWidgets|<QtGui|<QWidget|<QApplication)"),
        QRegularExpression::MultilineOption);
    QStringList wrong;
    for (const QString& path : files)
        if (window.match(read(path)).hasMatch()) wrong << path;
    EXPECT_GT(files.size(), 1);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Every Qt header the core includes is one of Qt Core's own: the core builds without Qt Gui or Widgets.
TEST(Layering, CoreIncludesQtCoreAlone) {
    const QDir qt_core(QStringLiteral(KTB_QTCORE_INCLUDE_DIR));
    ASSERT_TRUE(qt_core.exists(QStringLiteral("QString"))) << KTB_QTCORE_INCLUDE_DIR;
    const QRegularExpression include(QStringLiteral("^#include <(Q[A-Za-z]+)>"),
                                     QRegularExpression::MultilineOption);
    QStringList wrong;
    int qt_includes = 0;
    for (const QString& path : sources(QStringLiteral(KTB_SOURCE_DIR "/src/core"))) {
        for (auto m = include.globalMatch(read(path)); m.hasNext();) {
            const QString header = m.next().captured(1);
            ++qt_includes;
            if (!qt_core.exists(header)) wrong << QStringLiteral("%1 includes <%2>").arg(path, header);
        }
    }
    EXPECT_GT(qt_includes, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// This test program links the core alone; the libraries it loaded say what the core needs.
TEST(Layering, CoreLinksNoWindowSystem) {
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &loaded);
    bool qt_core = false;
    for (const std::string& name : loaded) {
        const std::string file = QFileInfo(QString::fromStdString(name)).fileName().toStdString();
        if (file.starts_with("libQt6Core")) qt_core = true;
        EXPECT_FALSE(file.starts_with("libQt6Gui") || file.starts_with("libQt6Widgets") ||
                     file.starts_with("libQt6PrintSupport"))
            << name;
    }
    EXPECT_TRUE(qt_core); // the list of loaded libraries was read
}

// The libraries the system's loader brings in for the built command ktb, those they need included: Qt Core,
// and no window system.
TEST(Layering, TheCommandLinksNoWindowSystem) {
    QProcess loader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(env);
    loader.start(QStringLiteral(KTB_CLI), {});
    ASSERT_TRUE(loader.waitForFinished(30000));
    const QStringList loaded = QString::fromLocal8Bit(loader.readAllStandardOutput()).split(u'\n');
    bool qt_core = false;
    for (const QString& line : loaded) {
        const QString file = line.trimmed().section(u' ', 0, 0);
        if (file.startsWith(QLatin1String("libQt6Core"))) qt_core = true;
        EXPECT_FALSE(file.startsWith(QLatin1String("libQt6Gui")) ||
                     file.startsWith(QLatin1String("libQt6Widgets")) ||
                     file.startsWith(QLatin1String("libQt6PrintSupport")) ||
                     file.startsWith(QLatin1String("libX11")) || file.startsWith(QLatin1String("libwayland")))
            << line.toStdString();
    }
    EXPECT_TRUE(qt_core) << loaded.join(u'\n').toStdString();
}

// The libraries a program needs at its start, as its dynamic section names them.
QStringList needed_libraries(const char* program) {
    QProcess dump;
    dump.start(QStringLiteral(KTB_OBJDUMP), {QStringLiteral("-p"), QString::fromLocal8Bit(program)});
    EXPECT_TRUE(dump.waitForFinished(30000)) << program;
    EXPECT_EQ(dump.exitCode(), 0) << program << dump.readAllStandardError().toStdString();
    QStringList needed;
    for (const QString& line : QString::fromLocal8Bit(dump.readAllStandardOutput()).split(u'\n')) {
        const QStringList words = line.simplified().split(u' ');
        if (words.size() == 2 && words[0] == QLatin1String("NEEDED")) needed << words[1];
    }
    EXPECT_TRUE(std::any_of(needed.begin(), needed.end(),
                            [](const QString& file) { return file.startsWith(QLatin1String("libQt6Core")); }))
        << program << ": " << needed.join(u' ').toStdString(); // the list was read
    return needed;
}

bool needs(const QStringList& needed, const char* library) {
    return std::any_of(needed.begin(), needed.end(),
                       [&](const QString& file) { return file.startsWith(QLatin1String(library)); });
}

// Only the reader, in a process of its own, needs the libraries that read disk images and archives: neither
// program maps them, so each starts with only what it uses, and no crafted medium reaches them.
TEST(Layering, OnlyTheReaderNeedsTheImageAndArchiveLibraries) {
    for (const char* program : {KTB_CLI, KTB_WINDOW}) {
        const QStringList needed = needed_libraries(program);
        EXPECT_FALSE(needs(needed, "libtsk")) << program;
        EXPECT_FALSE(needs(needed, "libarchive")) << program;
    }
    const QStringList reader = needed_libraries(KTB_READER);
    EXPECT_TRUE(needs(reader, "libtsk")) << reader.join(u' ').toStdString();
    EXPECT_TRUE(needs(reader, "libarchive")) << reader.join(u' ').toStdString();
}

} // namespace

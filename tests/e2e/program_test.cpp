// Starts the real program on a private X server and ends it as a person would.
#include "core/catalogue/sqlite.h"
#include "core/texts/version.h"
#include "support/fixtures.h"
#include "support/media.h"
#include "support/x_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: the X headers define macros that clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace ktb::test {
namespace {

class XClient {
public:
    explicit XClient(const QString& display) : dpy_(XOpenDisplay(display.toLatin1().constData())) {
        // A window may vanish while the tree is walked; that is no reason to end the test process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XClient() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }

    // The top-level window whose title is `title`, or 0.
    Window find(const QString& title) { return find(DefaultRootWindow(dpy_), title.toUtf8()); }

    // How many windows with a title are on the screen.
    int shown() { return shown(DefaultRootWindow(dpy_)); }

    // Whether a top-level window carries an icon for the window manager to show.
    bool hasIcon(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        const bool found =
            XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_ICON", False), 0, 4, False,
                               AnyPropertyType, &type, &format, &count, &after, &value) == Success &&
            value && count >= 2;
        if (value) XFree(value);
        return found;
    }

    void key(KeySym sym, KeySym modifier = 0) {
        const KeyCode mod = modifier ? XKeysymToKeycode(dpy_, modifier) : 0;
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        if (mod) XTestFakeKeyEvent(dpy_, mod, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        if (mod) XTestFakeKeyEvent(dpy_, mod, False, CurrentTime);
        XFlush(dpy_);
    }

    void focus(Window w) {
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        XFlush(dpy_);
    }

    // What a window manager sends when the person clicks the close box.
    void requestClose(Window w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &ev);
        XFlush(dpy_);
    }

private:
    // The title a window manager shows: the UTF-8 name where there is one, else the plain one.
    QByteArray shownTitle(Window w) {
        for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 1024, False,
                                   AnyPropertyType, &type, &format, &count, &after, &value) == Success &&
                value) {
                const QByteArray name(reinterpret_cast<const char*>(value), static_cast<int>(count));
                XFree(value);
                if (type != None) return name;
            }
        }
        return {};
    }

    int shown(Window w) {
        XWindowAttributes attr;
        int n =
            !shownTitle(w).isEmpty() && XGetWindowAttributes(dpy_, w, &attr) && attr.map_state == IsViewable;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(dpy_, w, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i)
                n += shown(children[i]);
            if (children) XFree(children);
        }
        return n;
    }

    Window find(Window w, const QByteArray& title) {
        XWindowAttributes attr;
        if (shownTitle(w) == title && XGetWindowAttributes(dpy_, w, &attr) && attr.map_state == IsViewable)
            return w;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(dpy_, w, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i)
                found = find(children[i], title);
            if (children) XFree(children);
        }
        return found;
    }

    Display* dpy_;
};

// One private X server for all the tests of this program, started with the first of them.
const XServer& xserver() {
    static const XServer server;
    return server;
}

// The real program on the private X server, ended as a person would.
class OnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        const XServer& server = xserver();
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        // The server may still be setting up its socket when it names its display.
        ASSERT_TRUE(wait_for([&] {
            client = std::make_unique<XClient>(server.display());
            return client->ok();
        })) << "cannot reach the X server on "
            << server.display().toStdString();
    }
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Starts `program` with `extra` added to this process's environment and waits for its main window.
    void launch(const QString& program, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        env.insert(QStringLiteral("DISPLAY"), xserver().display());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.setProgram(program);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(wait_for([&] {
            return (mainWindow = client->find(QStringLiteral("Kartabel " KTB_VERSION_SHOWN))) != 0;
        })) << "the main window did not appear";
    }
    // Answers the goodbye box with Enter and waits for the end of the process.
    void answerGoodbye() {
        Window box = 0;
        ASSERT_TRUE(wait_for([&] { return (box = client->find(QStringLiteral("Kartabel 32-bits"))) != 0; }))
            << "no goodbye box";
        // Enter again if the box had not yet taken the focus when the first one came.
        for (int attempt = 0; attempt < 5 && process.state() != QProcess::NotRunning; ++attempt) {
            client->focus(box);
            QThread::msleep(200);
            client->key(XK_Return);
            process.waitForFinished(5000);
        }
        ASSERT_EQ(process.state(), QProcess::NotRunning) << "the program did not end";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
    }

    std::unique_ptr<XClient> client;
    QProcess process;
    Window mainWindow = 0;
};

// A copy of the program in its own folder, so its settings file lands there.
class Program : public OnScreen {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnScreen::SetUp());
        program = dir.file(QStringLiteral("ktb32"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KTB_PROGRAM), program));
        ASSERT_NO_FATAL_FAILURE(launch(program));
    }
    void answerGoodbye() {
        ASSERT_NO_FATAL_FAILURE(OnScreen::answerGoodbye());
        EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("ktb.cfg"))));
    }

    TempDir dir;
    QString program;
};

TEST_F(Program, FileQuitSaysGoodbyeAndEndsWithStatusOne) {
    // A slow machine may drop keys sent before the window takes the focus: try again until the box shows.
    for (int attempt = 0; attempt < 5 && !client->find(QStringLiteral("Kartabel 32-bits")); ++attempt) {
        client->focus(mainWindow);
        QThread::msleep(300);
        client->key(XK_f, XK_Alt_L);
        QThread::msleep(300);
        client->key(XK_q);
        wait_for([&] { return client->find(QStringLiteral("Kartabel 32-bits")) != 0; }, 5);
    }
    answerGoodbye();
}

// A catalogue in the program's folder, known to its settings, so Open needs only its name typed.
class WithCatalogue : public Program {
protected:
    void SetUp() override {
        catalogue = dir.file(QStringLiteral("disks.db"));
        make_catalogue(catalogue, {});
        QFile cfg(dir.file(QStringLiteral("ktb.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write("US\r\n" + catalogue.toUtf8() + " 1 0\r\n");
        cfg.close();
        ASSERT_NO_FATAL_FAILURE(Program::SetUp());
    }
    // Sends keys to the main window until `done` holds; a key sent before the window has the focus is lost.
    bool keysUntil(const std::function<void()>& keys, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            client->focus(mainWindow);
            QThread::msleep(300);
            keys();
            if (wait_for(done, 5)) return true;
        }
        return false;
    }
    void typeText(const char* text) {
        for (const char* c = text; *c; ++c)
            client->key(*c == '.' ? XK_period : static_cast<KeySym>(*c));
    }

    QString catalogue;
};

TEST_F(WithCatalogue, AnAddIsFinishedWithTheKeyboardAlone) {
    // File > Open (Ctrl+F12); the open dialog starts in the program's folder.
    const int alone = client->shown();
    ASSERT_TRUE(
        keysUntil([&] { client->key(XK_F12, XK_Control_L); }, [&] { return client->shown() > alone; }))
        << "no open dialog";
    QThread::msleep(500);
    typeText("disks.db");
    client->key(XK_Return);
    ASSERT_TRUE(wait_for([&] { return client->shown() == alone; }, 10)) << "the open dialog stayed";
    // Edit > Add; Escape answers the question about missing numbers with Cancel.
    ASSERT_TRUE(keysUntil(
        [&] {
            client->key(XK_e, XK_Alt_L);
            QThread::msleep(200);
            client->key(XK_a);
        },
        [&] { return client->find(QStringLiteral("Kartabel 32-bits")) != 0; }));
    client->focus(client->find(QStringLiteral("Kartabel 32-bits")));
    QThread::msleep(200);
    client->key(XK_Escape);
    ASSERT_TRUE(wait_for([&] { return count_rows(catalogue, "record") == 1; })) << "no record was added";
    // Alt+I reaches the Files field, Alt+V the navigator's Post button, Space presses it.
    ASSERT_TRUE(keysUntil(
        [&] {
            client->key(XK_i, XK_Alt_L);
            QThread::msleep(200);
            typeText("kbd");
            QThread::msleep(200);
            client->key(XK_v, XK_Alt_L);
            QThread::msleep(200);
            client->key(XK_space);
        },
        [&] { return stored_records(catalogue).front().bas.endsWith(QStringLiteral("kbd")); }))
        << "the edit was not stored";
    EXPECT_EQ(stored_records(catalogue).front(), (RecordSpec{1, "kbd", {}, {}, {}, {}, 1}));
    client->requestClose(mainWindow);
    answerGoodbye();
}

TEST_F(Program, ClosingTheWindowSaysGoodbyeAndEndsWithStatusOne) {
    client->requestClose(mainWindow);
    answerGoodbye();
}

TEST_F(Program, F1OpensTheHelpInAWindowOfItsOwn) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(KTB_BUILD_DIR "/KTB32.HLP"), dir.file(QStringLiteral("KTB32.HLP"))));
    Window help = 0;
    // F1 again if the main window had not yet taken the focus when the first one came.
    for (int attempt = 0; attempt < 5 && !help; ++attempt) {
        client->focus(mainWindow);
        QThread::msleep(200);
        client->key(XK_F1);
        wait_for([&] { return (help = client->find(QStringLiteral("Kartabel help"))) != 0; }, 3);
    }
    ASSERT_NE(help, 0u) << "no help window";
    client->requestClose(help);
    EXPECT_TRUE(wait_for([&] { return client->find(QStringLiteral("Kartabel help")) == 0; }))
        << "the help window stays";
    EXPECT_NE(client->find(QStringLiteral("Kartabel " KTB_VERSION_SHOWN)), 0u)
        << "the main window went with the help";
    client->requestClose(mainWindow);
    answerGoodbye();
}

// A tool run to its end: its exit code and what it printed on both outputs.
struct Ran {
    int code = -1;
    QString out;
};

Ran run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int seconds = 60) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("%1 did not end: %2").arg(program, p.errorString())};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// The programs of this build installed into a temporary prefix as `make install` installs its own, stripped,
// once for all the tests of the installed program.
class Installed : public OnScreen {
protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DESTDIR")); // installed into the prefix itself, its caches refreshed
        installed_ = run(QStringLiteral(KTB_CMAKE),
                         {QStringLiteral("--install"), QStringLiteral(KTB_BUILD_DIR),
                          QStringLiteral("--strip"), QStringLiteral("--prefix"), prefix_->path()},
                         env, 300);
    }
    static void TearDownTestSuite() { prefix_.reset(); }

    void SetUp() override {
        ASSERT_EQ(installed_.code, 0) << "the install failed:\n" << installed_.out.toStdString();
        ASSERT_NO_FATAL_FAILURE(OnScreen::SetUp());
    }

    static QString installed(const QString& file) { return prefix_->file(file); }
    static QString appFile(const char* folder, const char* suffix) {
        return installed(QString::fromLatin1(folder) + QStringLiteral("/" KTB_APP_ID) +
                         QString::fromLatin1(suffix));
    }
    // The desktop as a person logged in with the prefix among the system's data folders sees it.
    QProcessEnvironment desktop() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"),
                   installed(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
        return env;
    }

    static inline std::unique_ptr<TempDir> prefix_;
    static inline Ran installed_;
    TempDir home;
};

TEST_F(Installed, OnlyWhatRunsIsInPlaceAndTheProgramIsStripped) {
    for (const QString& file :
         {installed(QStringLiteral("bin/ktb32")), installed(QStringLiteral("bin/ktb")),
          installed(QStringLiteral("share/man/man1/ktb.1")),
          installed(QStringLiteral("share/man/man1/ktb32.1")),
          installed(QStringLiteral("share/bash-completion/completions/ktb")),
          appFile("share/applications", ".desktop"), appFile("share/metainfo", ".metainfo.xml"),
          appFile("share/mime/packages", ".xml"), appFile("share/icons/hicolor/scalable/apps", ".svg"),
          installed(QStringLiteral("share/kartabel/KTB32.HLP")),
          installed(QStringLiteral("share/doc/Kartabel/LICENSE")),
          installed(QStringLiteral("libexec/kartabel/ktb-read"))})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    for (const QString& name : QDir(installed(QStringLiteral("bin"))).entryList(QDir::Files))
        EXPECT_FALSE(name.startsWith(QStringLiteral("test_")) || name.contains(QStringLiteral("bench")))
            << name.toStdString();
    for (const char* program : {"bin/ktb32", "bin/ktb", "libexec/kartabel/ktb-read"}) {
        const Ran file =
            run(QStringLiteral("file"), {QStringLiteral("-b"), installed(QString::fromLatin1(program))},
                QProcessEnvironment::systemEnvironment());
        EXPECT_TRUE(file.out.contains(QStringLiteral(", stripped")))
            << program << ": " << file.out.toStdString();
    }
}

// The installed command finds the reader of images and archives from its own place.
TEST_F(Installed, TheCommandReadsAnArchiveThroughTheInstalledReader) {
    TempDir tree;
    QFile file(tree.file(QStringLiteral("README.TXT")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString catalogue = home.file(QStringLiteral("disks.db")),
                  zip = home.file(QStringLiteral("backup.zip"));
    make_catalogue(catalogue, {});
    ASSERT_NO_FATAL_FAILURE(make_medium(MediumKind::Zip, tree.path(), zip));
    const Ran scan = run(installed(QStringLiteral("bin/ktb")),
                         {QStringLiteral("scan"), catalogue, QStringLiteral("--new"), zip}, desktop());
    EXPECT_EQ(scan.code, 0) << scan.out.toStdString();
    ASSERT_EQ(stored_records(catalogue).size(), 1u);
    EXPECT_EQ(stored_records(catalogue).front().dsc, QStringLiteral("readme.txt\r\n"));
}

TEST_F(Installed, HelpAndVersionAnswerWithoutADisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const Ran version = run(installed(QStringLiteral("bin/ktb32")), {QStringLiteral("--version")}, env);
    EXPECT_EQ(version.code, 0) << version.out.toStdString();
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("ktb32 (Kartabel) " KTB_VERSION "\n")))
        << version.out.toStdString();
    const Ran help = run(installed(QStringLiteral("bin/ktb32")), {QStringLiteral("--help")}, env);
    EXPECT_EQ(help.code, 0) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("[CATALOGUE]"))) << help.out.toStdString();
}

TEST_F(Installed, TheDesktopValidatesTheEntryAndTheMetainfoAndKnowsACatalogueByItsContent) {
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    const Ran entry =
        run(QStringLiteral("desktop-file-validate"), {appFile("share/applications", ".desktop")}, system);
    EXPECT_EQ(entry.code, 0) << entry.out.toStdString();
    EXPECT_EQ(entry.out, QString()) << "no hint either";
    const Ran meta = run(
        QStringLiteral("appstreamcli"),
        {QStringLiteral("validate"), QStringLiteral("--no-net"), appFile("share/metainfo", ".metainfo.xml")},
        system);
    EXPECT_EQ(meta.code, 0) << meta.out.toStdString();

    // A catalogue under a name that says nothing, and an SQLite file of another program under a catalogue's.
    const QString catalogue = home.file(QStringLiteral("backup")),
                  other = home.file(QStringLiteral("notes.db"));
    make_catalogue(catalogue, {});
    sql::Database(other.toStdString(), sql::Database::Mode::Create).exec("CREATE TABLE note (t TEXT)");
    // A desktop whose file manager reads the shared MIME database (xdg-mime asks GIO there), whatever
    // desktop runs the tests.
    QProcessEnvironment env = desktop();
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    const auto type = [&](const QString& file) {
        return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file},
                   env)
            .out.trimmed();
    };
    EXPECT_EQ(type(catalogue), QStringLiteral("application/x-kartabel-catalogue"));
    EXPECT_EQ(type(other), QStringLiteral("application/vnd.sqlite3"));
    // The menu entry names the type, so the file manager offers the program for it.
    const Ran handler = run(QStringLiteral("xdg-mime"),
                            {QStringLiteral("query"), QStringLiteral("default"),
                             QStringLiteral("application/x-kartabel-catalogue")},
                            env);
    EXPECT_EQ(handler.out.trimmed(), QStringLiteral(KTB_APP_ID ".desktop")) << handler.out.toStdString();
}

TEST_F(Installed, StartsOnACatalogueWithItsIconAndKeepsItsSettingsInTheUsersFolder) {
    const QString catalogue = home.file(QStringLiteral("My Disks/disks.db"));
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("My Disks"))));
    make_catalogue(catalogue, {rec(1, QStringLiteral("first"))});
    const QString bin = installed(QStringLiteral("bin"));
    process.setArguments({catalogue});
    ASSERT_NO_FATAL_FAILURE(launch(bin + QStringLiteral("/ktb32"), desktop()));
    EXPECT_TRUE(client->hasIcon(mainWindow)) << "the window carries no icon";
    // A catalogue new to the settings asks for its unit, as Open does; Space on OK keeps the proposed one.
    Window settings = 0;
    ASSERT_TRUE(wait_for([&] {
        return (settings = client->find(QStringLiteral("Dataset general settings"))) != 0;
    })) << "the catalogue was not opened: no settings asked for it";
    for (int attempt = 0; attempt < 5 && client->find(QStringLiteral("Dataset general settings"));
         ++attempt) {
        client->focus(settings);
        QThread::msleep(200);
        client->key(XK_space);
        wait_for([&] { return client->find(QStringLiteral("Dataset general settings")) == 0; }, 3);
    }
    ASSERT_EQ(client->find(QStringLiteral("Dataset general settings")), 0u) << "the settings stay open";
    client->requestClose(mainWindow);
    ASSERT_NO_FATAL_FAILURE(answerGoodbye());
    // Settings go to the user's folder even where the program itself could write them (it may be root).
    EXPECT_FALSE(QFile::exists(bin + QStringLiteral("/ktb.cfg")));
    QFile cfg(home.file(QStringLiteral(".config/Kartabel/ktb.cfg")));
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly)) << "no settings in the user's folder";
    EXPECT_TRUE(cfg.readAll().contains("\n" + catalogue.toUtf8() + ' '))
        << "the catalogue opened is remembered";
}

// A catalogue of one record beside a copy of the program, and a medium to scan that the program starts in.
class ScanOnScreen : public OnScreen {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnScreen::SetUp());
        program = dir.file(QStringLiteral("ktb32"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KTB_PROGRAM), program));
        // The reader of images and archives, which a program finds beside itself.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KTB_READER), dir.file(QStringLiteral("ktb-read"))));
        catalogue = dir.file(QStringLiteral("disks.db"));
        make_catalogue(catalogue, {rec(1, QStringLiteral("first"))});
        QFile cfg(dir.file(QStringLiteral("ktb.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write("US\r\n" + catalogue.toUtf8() + " 1024 0\r\n");
        cfg.close();
        for (const char* file : {"README.TXT", "DATA/X.DAT", ".hidden"}) {
            const QString path = medium.file(QString::fromLatin1(file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        process.setWorkingDirectory(medium.path());
        ASSERT_NO_FATAL_FAILURE(launch(program));
    }

    // Sends keys to the window titled `title` until `done` holds; a slow machine may drop the first ones.
    bool keysUntil(const QString& title, const std::function<void()>& keys,
                   const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Window w = 0;
            if (!wait_for([&] { return (w = client->find(title)) != 0; }, 10)) return false;
            client->focus(w);
            QThread::msleep(300);
            keys();
            if (wait_for(done, 5)) return true;
        }
        return false;
    }

    bool shown(const QString& title) { return client->find(title) != 0; }

    // Opens disks.db through File > Open with the keyboard, then the scan dialog on its first record.
    void open_scan_dialog(const QString& main, const QString& scan) {
        ASSERT_TRUE(keysUntil(
            main, [&] { client->key(XK_F12, XK_Control_L); }, [&] { return shown(QStringLiteral("Open")); }))
            << "no open dialog";
        ASSERT_TRUE(keysUntil(
            QStringLiteral("Open"),
            [&] {
                for (const KeySym k : {XK_d, XK_i, XK_s, XK_k, XK_s, XK_period, XK_d, XK_b})
                    client->key(k);
                client->key(XK_Return);
            },
            [&] { return !shown(QStringLiteral("Open")); }))
            << "the catalogue was not opened";
        ASSERT_TRUE(keysUntil(
            main,
            [&] {
                client->key(XK_e, XK_Alt_L);
                QThread::msleep(300);
                client->key(XK_s);
            },
            [&] { return shown(scan); }))
            << "no scan dialog";
    }

    // With the medium chosen in the scan dialog: Scan, Save, the closing message, then Post on the navigator,
    // until the record holds `expected`.
    void scan_save_and_post(const QString& main, const QString& scan, const QString& box,
                            const QString& expected) {
        // Scan follows the drive box and the box of hashes in the tab order; Save comes once the scan has
        // ended.
        Window dialog = client->find(scan);
        ASSERT_NE(dialog, 0u);
        client->focus(dialog);
        QThread::msleep(300);
        client->key(XK_Tab);
        client->key(XK_Tab);
        client->key(XK_space);
        ASSERT_TRUE(keysUntil(
            scan, [&] { client->key(XK_s, XK_Alt_L); }, [&] { return shown(box); }))
            << "no closing message";
        ASSERT_TRUE(keysUntil(
            box, [&] { client->key(XK_Return); }, [&] { return !shown(box) && !shown(scan); }));
        // Post on the navigator stores the record.
        ASSERT_TRUE(keysUntil(
            main,
            [&] {
                client->key(XK_v, XK_Alt_L);
                QThread::msleep(200);
                client->key(XK_space);
            },
            [&] { return stored_records(catalogue).front().dsc == expected; }))
            << stored_records(catalogue).front().dsc.toStdString();
    }

    TempDir dir, medium;
    QString program, catalogue;
};

TEST_F(ScanOnScreen, AFolderChosenThroughOtherFolderIsScannedIntoTheRecord) {
    const QString main = QStringLiteral("Kartabel " KTB_VERSION_SHOWN);
    const QString scan = QStringLiteral("Insert and choose your diskette unit, then press 'Scan'... - 1");
    const QString box = QStringLiteral("Kartabel 32-bits");
    ASSERT_NO_FATAL_FAILURE(open_scan_dialog(main, scan));
    // The drive box has the focus: its entry "Other folder..." (found by its first letter) asks for a folder;
    // the folder dialog opens where the program was started.
    ASSERT_TRUE(keysUntil(
        scan, [&] { client->key(XK_o); }, [&] { return shown(QStringLiteral("Find Directory")); }))
        << "no folder dialog";
    ASSERT_TRUE(keysUntil(
        QStringLiteral("Find Directory"), [&] { client->key(XK_Return); },
        [&] { return !shown(QStringLiteral("Find Directory")); }))
        << "the folder was not chosen";
    ASSERT_NO_FATAL_FAILURE(scan_save_and_post(
        main, scan, box, QStringLiteral(".hidden\r\n[data]\r\nreadme.txt\r\ndata\\x.dat\r\n")));
    const RecordSpec r = stored_records(catalogue).front();
    EXPECT_GT(r.cap.value_or(0), 0);
    EXPECT_GE(r.dsp.value_or(-1), 0);
    EXPECT_EQ(r.bas, QStringLiteral("first"));
    client->requestClose(mainWindow);
    answerGoodbye();
}

TEST_F(ScanOnScreen, AnImageChosenThroughImageOrArchiveIsScannedIntoTheRecord) {
    TempDir tree;
    for (const char* file : {"NOTES.TXT", "OLD/A.DOC"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tree.file(QString::fromLatin1(file))).path()));
        QFile f(tree.file(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_NO_FATAL_FAILURE(
        make_medium(MediumKind::Fat12, tree.path(), medium.file(QStringLiteral("disk.img"))));
    const QString main = QStringLiteral("Kartabel " KTB_VERSION_SHOWN);
    const QString scan = QStringLiteral("Insert and choose your diskette unit, then press 'Scan'... - 1");
    const QString box = QStringLiteral("Kartabel 32-bits");
    ASSERT_NO_FATAL_FAILURE(open_scan_dialog(main, scan));
    // "Image or archive..." (found by its first letter) asks for a file, in the folder the program started
    // in.
    ASSERT_TRUE(keysUntil(
        scan, [&] { client->key(XK_i); }, [&] { return shown(QStringLiteral("Open")); }))
        << "no file dialog";
    ASSERT_TRUE(keysUntil(
        QStringLiteral("Open"),
        [&] {
            for (const KeySym k : {XK_d, XK_i, XK_s, XK_k, XK_period, XK_i, XK_m, XK_g})
                client->key(k);
            client->key(XK_Return);
        },
        [&] { return !shown(QStringLiteral("Open")); }))
        << "the image was not chosen";
    ASSERT_NO_FATAL_FAILURE(
        scan_save_and_post(main, scan, box, QStringLiteral("[old]\r\nnotes.txt\r\nold\\a.doc\r\n")));
    const RecordSpec r = stored_records(catalogue).front();
    EXPECT_EQ(r.cap,
              (tool_space(MediumKind::Fat12, medium.file(QStringLiteral("disk.img"))).total + 512) / 1024);
    EXPECT_GE(r.dsp.value_or(-1), 0);
    EXPECT_EQ(r.bas, QStringLiteral("first"));
    client->requestClose(mainWindow);
    answerGoodbye();
}

} // namespace
} // namespace ktb::test

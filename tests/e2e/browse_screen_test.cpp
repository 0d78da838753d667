// Browse in the real program on a private X server of 1366 by 768: opened with its shortcut on a catalogue
// whose first medium keeps what its scan saw, and a picture of the screen kept for a person to look at,
// build/e2e-browse.png. The test checks that the picture holds something, never what its pixels are.
#include "core/catalogue/catalogue.h"
#include "support/fixtures.h"
#include "support/x_server.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: the X headers define macros that clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace ktb::test {
namespace {

// An X server of the size of a small laptop's screen, on a display it chooses itself.
class Screen {
public:
    Screen() : server_("1366x768x24") {
        if (!server_.display().isEmpty())
            wait_for(
                [&] { return (dpy_ = XOpenDisplay(server_.display().toLatin1().constData())) != nullptr; });
        if (dpy_) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool ok() const { return dpy_ != nullptr; }
    const QString& display() const { return server_.display(); }

    // The window shown whose title is `title`, or 0.
    Window find(const QByteArray& title) { return find(DefaultRootWindow(dpy_), title); }
    void key(KeySym sym, std::initializer_list<KeySym> modifiers) {
        for (const KeySym m : modifiers)
            XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, m), True, CurrentTime);
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), True, CurrentTime);
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), False, CurrentTime);
        for (const KeySym m : modifiers)
            XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, m), False, CurrentTime);
        XFlush(dpy_);
    }
    void focus(Window w) {
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        XFlush(dpy_);
    }
    // What the whole screen shows.
    QImage picture() {
        const int w = DisplayWidth(dpy_, DefaultScreen(dpy_)), h = DisplayHeight(dpy_, DefaultScreen(dpy_));
        XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), 0, 0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return {};
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return out;
    }

private:
    Window find(Window w, const QByteArray& title) {
        char* name = nullptr;
        XWindowAttributes attr;
        const bool named = XFetchName(dpy_, w, &name) && name && title == name;
        if (name) XFree(name);
        if (named && XGetWindowAttributes(dpy_, w, &attr) && attr.map_state == IsViewable) return w;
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

    XServer server_; // first: the connection to it closes before it ends
    Display* dpy_ = nullptr;
};

std::int64_t id_of(Catalogue& c, std::int64_t num) {
    for (const Row& r : c.rows(ViewKind::FullOrdered))
        if (r.num == num) return r.id;
    return 0;
}

// A medium of folders of photos, music, documents and programs, with sizes a person's media have.
ScannedMedium a_medium() {
    std::vector<std::string> paths = {"Photos/",    "Music/",       "Documents/",  "Programs/",
                                      "README.TXT", "Photos/2019/", "Photos/2020/"};
    for (int i = 0; i < 8; ++i)
        paths.push_back("Music/track " + std::to_string(i) + ".mp3");
    for (int i = 0; i < 5; ++i)
        paths.push_back("Documents/letter " + std::to_string(i) + ".pdf");
    for (const char* p : {"Programs/setup.exe", "Programs/tools.zip", "Programs/readme.txt"})
        paths.push_back(p);
    for (int i = 0; i < 12; ++i)
        paths.push_back("Photos/2019/IMG_" + std::to_string(1000 + i) + ".JPG");
    for (int i = 0; i < 6; ++i)
        paths.push_back("Photos/2020/clip " + std::to_string(i) + ".mkv");
    ScannedMedium s = scan_of_tree(paths);
    s.medium.label = "HOLIDAYS";
    return s;
}

TEST(BrowseOnScreen, OpensWithItsShortcutAndShowsTheMediumWhole) {
    Screen screen;
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
    TempDir dir;
    const QString program = dir.file(QStringLiteral("ktb32"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KTB_PROGRAM), program));
    const QString catalogue = dir.file(QStringLiteral("disks.db"));
    make_catalogue(catalogue,
                   {full(1, "Holidays 2019-2020", "jpg mp3", 1000000, 120000),
                    full(2, "Letters", "doc", 1440, 20, "[mail]\r\nmail\\jean.doc\r\n"), rec(3, "Spare")});
    {
        const auto c = Catalogue::open(catalogue);
        const ScannedMedium scan = a_medium();
        c->update(id_of(*c, 1), *c->stored(id_of(*c, 1)), FieldChanges{}, &scan);
    }
    QFile cfg(dir.file(QStringLiteral("ktb.cfg")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("US\r\n" + catalogue.toUtf8() + " 1 0\r\n");
    cfg.close();

    QProcess ktb32;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), screen.display());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    ktb32.setProcessEnvironment(env);
    ktb32.start(program, {catalogue});
    ASSERT_TRUE(ktb32.waitForStarted());
    Window main = 0;
    ASSERT_TRUE(wait_for([&] { return (main = screen.find("Kartabel 4.0-32")) != 0; })) << "no main window";
    // Ctrl+Shift+B again if the window had not yet taken the focus when the first one came.
    Window browse = 0;
    for (int attempt = 0; attempt < 5 && !browse; ++attempt) {
        screen.focus(main);
        QThread::msleep(300);
        screen.key(XK_b, {XK_Control_L, XK_Shift_L});
        wait_for([&] { return (browse = screen.find("Browse - disks.db")) != 0; }, 5);
    }
    ASSERT_NE(browse, 0u) << "no Browse window";
    // Its medium read, its picture laid out and drawn.
    QThread::msleep(2500);
    const QImage shot = screen.picture();
    const QString kept = QStringLiteral(KTB_BUILD_DIR "/e2e-browse.png");
    ASSERT_TRUE(shot.save(kept)) << kept.toStdString();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 16u) << "the picture of the screen is blank: " << kept.toStdString();
    ktb32.kill();
    ktb32.waitForFinished();
}

} // namespace
} // namespace ktb::test

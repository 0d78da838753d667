// The Browse window's own figures, measured in the window program's parts, offscreen: the memory the window
// takes with a medium of a million entries shown and folders of it opened, the time its root takes to show
// there, and the main window's moves with Browse open against the same moves with it closed. Started by the
// benchmark with the catalogues it made.
#include "gui/browse/browse_window.h"
#include "core/catalogue/goto_number.h"
#include "core/records/navigation.h"
#include "gui/app/program.h"
#include "gui/toolkit/qt_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// Runs the event loop until `done` holds, for a minute at most.
template <typename Done> bool events_until(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

double seconds(QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The best of three of `move`, the events it causes handled.
double best_of_three(const std::function<void()>& move) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        move();
        QApplication::processEvents();
        best = std::min(best, seconds(t));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MEDIUM_CATALOGUE MEDIA_CATALOGUE CATALOGUE_A\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString medium = QString::fromLocal8Bit(argv[1]), media = QString::fromLocal8Bit(argv[2]),
                  large = QString::fromLocal8Bit(argv[3]);
    QTemporaryDir settings;
    ktb::QtDialogs dialogs(QStringLiteral("Kartabel"));
    ktb::Program program(dialogs,
                         {settings.path() + '/', settings.filePath(QStringLiteral("ktb.cfg")), [](int) {}});
    program.frm_ktb16.show();
    ktb::Tfrm_browse& browse = program.browse.window();
    int failed = 0;

    // The medium of a million entries: its root as the person waits for it, then folders opened. What the
    // process holds before Browse opens is the main window's: its memo holds the million contents lines.
    program.session.catalogue().open(medium);
    QApplication::processEvents();
    const long before_kb = status_kb("VmRSS");
    QElapsedTimer root;
    root.start();
    program.browse.mnu_browseClick();
    const bool shown = events_until([&] { return !browse.reading() && browse.medium().state().has_value(); });
    const double root_s = seconds(root);
    failed |= !shown;
    auto* tree = browse.findChild<QTreeView*>(QStringLiteral("tre_folders"));
    ktb::FolderModel& folders = browse.medium().folders();
    int opened = 0;
    for (int node = 0; node < folders.nodes() && opened < 200; ++node) {
        tree->expand(folders.index_of(node));
        browse.medium().choose(node);
        failed |= !events_until([&] { return !browse.reading(); });
        ++opened;
    }
    std::printf(
        "(browse window) a medium of a million entries: its root shown in the window in %.3f s (goal 0.2); "
        "%d folders opened: Browse takes %ld MB (goal 150) of the process's %ld MB, %ld MB before it "
        "opened\n",
        root_s, opened, (status_kb("VmRSS") - before_kb) / 1024, status_kb("VmRSS") / 1024, before_kb / 1024);

    // The media table of 10,000 records as the person waits for it, sorted by each column.
    browse.close();
    program.session.catalogue().open(media);
    QElapsedTimer media_watch;
    media_watch.start();
    program.browse.mnu_browseClick();
    failed |= !events_until([&] { return !browse.reading(); });
    const double media_s = seconds(media_watch);
    auto* table = browse.findChild<QTableView*>(QStringLiteral("tbl_media"));
    double slowest = 0;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        slowest = std::max(slowest, best_of_three([&] {
                               table->sortByColumn(column, Qt::DescendingOrder);
                               table->sortByColumn(column, Qt::AscendingOrder);
                           }));
    failed |= table->model()->rowCount() != 10'000;
    std::printf(
        "(browse window) %d media shown in the window in %.3f s (goal 0.3); sorted by the slowest column one "
        "way then the other in %.3f s (goal 0.3)\n",
        table->model()->rowCount(), media_s, slowest);

    // The main window's moves on catalogue (a), Browse closed, then open with its table read.
    browse.close();
    program.session.catalogue().open(large);
    ktb::Query& q = program.session.catalogue().cursor();
    const QString absent = QStringLiteral("summer_zq_2031");
    const auto moves = [&] {
        struct {
            double last, go_to, find;
        } t{};
        t.last = best_of_three([&] {
            q.first();
            q.last();
        });
        t.go_to = best_of_three([&] { ktb::goto_number(q, q.recordCount()); });
        t.find = best_of_three([&] {
            q.first();
            ktb::find_from_current(q, absent);
        });
        return t;
    };
    const auto closed = moves();
    program.browse.mnu_browseClick();
    QElapsedTimer large_watch;
    large_watch.start();
    failed |= !events_until([&] { return !browse.reading(); });
    const double table_s = seconds(large_watch);
    const auto open = moves();
    std::printf(
        "(browse window) catalogue (a), its %d records in Browse's table in %.2f s; the main window with "
        "Browse open vs closed: last %.4f vs %.4f s, go to %.4f vs %.4f s, find %.3f vs %.3f s = %.2fx\n",
        q.recordCount(), table_s, open.last, closed.last, open.go_to, closed.go_to, open.find, closed.find,
        closed.find > 0 ? open.find / closed.find : 0.0);
    if (failed) std::printf("    check failed: Browse did not show what it read\n");
    return failed;
}

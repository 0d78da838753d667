// A filter run or a Round that dies part way, as when the machine loses power, leaves the catalogue as it
// was: the test runs the command in a child process and kills it in the middle of its writes.
#include "support/harness.h"

#include <QFile>
#include <QLineEdit>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ktb::test {
namespace {

constexpr int kRecords = 20000;
constexpr int kChildFd = 100; // where the child finds the pipe that tells the parent to kill it
constexpr const char* kChildTest = "BulkRunKilled.DISABLED_ChildRunsUntilKilled";

// Records whose marks and available values a finished filter run or Round would change on every other
// record; the contents make the filter read them.
std::vector<RecordSpec> catalogueRecords() {
    std::vector<RecordSpec> out;
    out.reserve(kRecords);
    for (int i = 1; i <= kRecords; ++i) {
        RecordSpec r = rec(i, QStringLiteral("disk %1").arg(i), QStringLiteral("txt"),
                           QStringLiteral("[docs]\r\ndocs\\file%1.txt").arg(i), i % 2);
        r.cap = 1440;
        r.dsp = i % 100;
        out.push_back(r);
    }
    return out;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Spawned {
    pid_t pid = -1;
    int readFd = -1;
};

// Starts this test program again, running only the child's part with `command` on `path`.
Spawned spawnChild(const QString& path, const char* command, const QString& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("KTB_KILL_CATALOGUE=" + path.toStdString());
    env.push_back(std::string("KTB_KILL_COMMAND=") + command);
    env.push_back("KTB_KILL_FD=" + std::to_string(kChildFd));
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", all = "--gtest_also_run_disabled_tests",
                filter = std::string("--gtest_filter=") + kChildTest;
    char* argv[] = {self.data(), all.data(), filter.data(), nullptr};
    const std::string logPath = log.toStdString();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Spawned s;
    if (posix_spawn(&s.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    s.readFd = fds[0];
    return s;
}

TEST(BulkRunKilled, LeavesEveryMarkAndAvailableValueAsItWas) {
    const std::vector<RecordSpec> records = catalogueRecords();
    for (const char* command : {"filter", "round"}) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("disks.db"));
        make_catalogue(path, records);
        const QByteArray fileBefore = readAll(path);

        Spawned child = spawnChild(path, command, dir.file(QStringLiteral("child.log")));
        ASSERT_GT(child.pid, 0) << command;
        pollfd p{child.readFd, POLLIN, 0};
        char signal = 0;
        const bool midway = poll(&p, 1, 120'000) == 1 && read(child.readFd, &signal, 1) == 1;
        close(child.readFd);
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        ASSERT_TRUE(midway) << command << ": the child ended before its run was half done:\n"
                            << readAll(dir.file(QStringLiteral("child.log"))).toStdString();
        ASSERT_TRUE(WIFSIGNALED(status)) << command;

        // Killed in the middle of the transaction, with changed pages already in the file.
        EXPECT_TRUE(QFile::exists(path + QStringLiteral("-journal"))) << command;
        EXPECT_TRUE(readAll(path) != fileBefore) << command;

        // The program opens the catalogue again, and finds it whole, as it was before the run.
        std::unique_ptr<Catalogue> reopened;
        ASSERT_NO_THROW(reopened = Catalogue::open(path)) << command;
        EXPECT_EQ(reopened->rows(ViewKind::FullUnordered).size(), records.size()) << command;
        reopened.reset();
        EXPECT_TRUE(stored_records(path) == records) << command;
    }
}

// What the child does: the command of KTB_KILL_COMMAND through the whole program, which stops for good
// when half of the records it writes are written, and tells the parent so.
struct Halt {
    int fd;
    int left;
};

void on_update(void* arg, int, const char*, const char*, sqlite3_int64) {
    auto* h = static_cast<Halt*>(arg);
    if (--h->left != 0) return;
    const char c = 'k';
    if (write(h->fd, &c, 1) != 1) std::_Exit(3);
    for (;;)
        pause();
}

TEST(BulkRunKilled, DISABLED_ChildRunsUntilKilled) {
    const QString path = QString::fromLocal8Bit(qgetenv("KTB_KILL_CATALOGUE"));
    const QByteArray command = qgetenv("KTB_KILL_COMMAND");
    ASSERT_FALSE(path.isEmpty());
    Harness h;
    h.openCatalogue(path);
    h.expectScriptDone("open");
    sqlite3* db = h.catalogue().catalogue().db().handle();
    // A small page cache makes the engine write changed pages to the file before the end of the
    // transaction, as a large run does.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size = 10", nullptr, nullptr, nullptr), SQLITE_OK);
    // Stopped near the end of its writes (the filter changes every other mark, Round 49 values in 100), when
    // changed pages of the whole table have gone to the file.
    Halt halt{qgetenv("KTB_KILL_FD").toInt(), command == "filter" ? kRecords / 2 : kRecords * 9 / 20};
    sqlite3_update_hook(db, on_update, &halt);

    if (command == "filter") {
        h.dialogs().expectModal(QStringLiteral("Frm_filter"), [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("txt_fdsc"))->setText(QStringLiteral("readme"));
            click(d, "cmd_oke");
        });
        h.trigger("Mnu_define");
    } else {
        h.dialogs().expectQuery(QStringLiteral("Available leaded to 0..."),
                                QStringLiteral("... if less than:"), QStringLiteral("50"));
        h.trigger("mnu_round");
    }
    ADD_FAILURE() << command.constData() << " ended without being stopped: " << halt.left << " writes short";
}

} // namespace
} // namespace ktb::test

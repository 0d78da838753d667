// ktb scan run as a program: the record filled from a folder, new records, the unit and threshold of the
// settings file, a busy catalogue, and Ctrl+C in the middle of a walk.
#include "core/catalogue/sqlite.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/media.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace ktb::test {
namespace {

const QString kLines = QStringLiteral("[data]\r\nreadme.txt\r\nsetup.exe\r\ndata\\[old]\r\ndata\\x.dat\r\n"
                                      "data\\old\\y.dat\r\n");

void make_files(const QString& root, const QStringList& files) {
    for (const QString& f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + f).path()));
        QFile file(root + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

// The size of the file system holding `path`, in bytes, as the system tells it.
std::int64_t total_bytes(const QString& path) {
    struct statvfs st {};
    EXPECT_EQ(::statvfs(QFile::encodeName(path).constData(), &st), 0);
    return static_cast<std::int64_t>(st.f_blocks) * static_cast<std::int64_t>(st.f_frsize);
}

class Scan : public ::testing::Test {
protected:
    void SetUp() override {
        make_files(medium, {"README.TXT", "SETUP.EXE", "DATA/X.DAT", "DATA/OLD/Y.DAT"});
        make_catalogue(catalogue, {rec(12, "Holidays", "jpg", "old.jpg\r\n"), rec(3, "Work")});
    }
    QStringList args(QStringList more) const {
        for (QString& a : more)
            a.replace(QStringLiteral("{C}"), catalogue).replace(QStringLiteral("{M}"), medium);
        return more;
    }
    TempDir dir;
    QString catalogue = dir.file(QStringLiteral("disks.db"));
    QString medium = dir.file(QStringLiteral("medium/"));
};

TEST_F(Scan, FillsTheRecordFromTheFolderAsTheDialogDoes) {
    const CliRun r =
        run_ktb(args({"scan", "{C}", "12", "{M}", "--unit", "1048576", "--threshold", "2147483647"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, args({"12\t{M}\n"})[0].toUtf8());
    EXPECT_TRUE(r.err.isEmpty()) << "no progress off a terminal: " << r.err.toStdString();
    RecordSpec want = rec(12, "Holidays", "jpg", kLines);
    const std::int64_t mib = 1048576;
    want.cap = (total_bytes(medium) + mib / 2) / mib;
    want.dsp = 0; // below the threshold
    EXPECT_EQ(stored_records(catalogue), (std::vector<RecordSpec>{want, rec(3, "Work")}));
}

// The rows of `ktb export --format csv --entries` for record `num`: each path and its hash.
std::map<QString, QString> exported_hashes(const QString& catalogue, const QString& num) {
    std::map<QString, QString> out;
    const CliRun r = run_ktb({"export", catalogue, "--format", "csv", "--entries"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    for (const QString& line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u',');
        if (f.size() >= 6 && f[0] == num) out[f[1]] = f[5];
    }
    return out;
}

// With --hash every file is read for its hash, as xxh128sum gives it; a file whose bytes cannot be read (an
// entry of an encrypted zip) keeps its line, and the standard error counts and names it.
TEST_F(Scan, HashesAreThoseOfXxh128sumAndTheFilesNotReadAreCounted) {
    for (const char* f : {"README.TXT", "DATA/OLD/Y.DAT"}) {
        QFile file(medium + QString::fromLatin1(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, f[0]) + f);
    }
    const CliRun r = run_ktb(args({"scan", "{C}", "12", "{M}", "--hash"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    std::map<QString, QString> expected;
    for (const QString& line :
         run_tool(QStringLiteral("sh"), {"-c", "find . -type f -exec xxh128sum {} +"}, medium)
             .split(u'\n', Qt::SkipEmptyParts))
        expected[line.mid(36)] = line.left(32);
    for (const QString& folder : {QStringLiteral("DATA"), QStringLiteral("DATA/OLD")})
        expected[folder] = QString();
    EXPECT_EQ(exported_hashes(catalogue, QStringLiteral("12")), expected);

    const QString secret = dir.file(QStringLiteral("secret.zip"));
    run_tool(QStringLiteral("7zz"), {"a", "-tzip", "-pSECRET", "-bd", "-bso0", secret, "README.TXT"}, medium);
    const CliRun z = run_ktb(args({"scan", "{C}", "--new", secret, "--hash"}));
    EXPECT_EQ(z.status, 0) << z.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(z.err),
              QStringLiteral("ktb: Some figures could not be read: 0 entries without a "
                             "size, 1 files without a hash; the first: README.TXT\n"));
    EXPECT_EQ(exported_hashes(catalogue, QStringLiteral("13")),
              (std::map<QString, QString>{{QStringLiteral("README.TXT"), QString()}}));
}

TEST_F(Scan, TheUnitAndThresholdComeFromTheCataloguesSettingsEntry) {
    const QString cfg = dir.file(QStringLiteral("ktb.cfg"));
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("US\r\n/elsewhere/disks.db 1 0\r\n" + catalogue.toUpper() + " 1048576 2147483647\r\n").toUtf8());
    f.close();
    // The entry names the file in other capitals, as the window finds it.
    if (catalogue.toUpper() != catalogue) {
        const CliRun r = run_ktb(args({"scan", "{C}", "3", "{M}", "--settings", cfg}));
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const RecordSpec scanned = stored_records(catalogue)[1];
        const std::int64_t mib = 1048576;
        EXPECT_EQ(scanned.cap, (total_bytes(medium) + mib / 2) / mib);
        EXPECT_EQ(scanned.dsp, 0);
    }
    // An option wins over the entry.
    const CliRun r = run_ktb(args({"scan", "{C}", "3", "{M}", "--settings", cfg, "--unit", "1"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(stored_records(catalogue)[1].cap, total_bytes(medium));
    EXPECT_EQ(run_ktb(args({"scan", "{C}", "3", "{M}", "--settings", dir.file("none.cfg")})).status, 2);
}

TEST_F(Scan, NewRecordsOneAFolderUnderTheNextNumbers) {
    make_files(dir.file(QStringLiteral("Second Disk/")), {"A.TXT"});
    const QString second = dir.file(QStringLiteral("Second Disk"));
    const QString gone = dir.file(QStringLiteral("gone"));
    const CliRun r =
        run_ktb(args({"scan", "{C}", "--new", "{M}", gone, second, "--unit", "1024", "--threshold", "0"}));
    // The folder that cannot be read is told; the others are stored all the same.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, args({"13\t{M}\n14\t" + second + "\n"})[0].toUtf8());
    EXPECT_EQ(r.err,
              ("ktb: " + gone + ": this folder cannot be read (No such file or directory)\n").toUtf8());
    const std::vector<RecordSpec> stored = stored_records(catalogue);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[2].num, 13);
    EXPECT_EQ(stored[2].bas, QStringLiteral("medium"));
    EXPECT_EQ(stored[2].dsc, kLines);
    EXPECT_EQ(stored[2].sel, 1);
    EXPECT_TRUE(stored[2].cap.has_value());
    EXPECT_EQ(stored[3].num, 14);
    EXPECT_EQ(stored[3].bas, QStringLiteral("Second Disk"));
    EXPECT_EQ(stored[3].dsc, QStringLiteral("a.txt\r\n"));
}

TEST_F(Scan, ARecordThatIsNotThereOrNotAloneIsNotScanned) {
    exec_sql(catalogue, "INSERT INTO record (NUM) VALUES (3)");
    const std::vector<RecordSpec> before = stored_records(catalogue);
    const std::pair<const char*, const char*> cases[] = {
        {"99", "ktb: {C}: no record carries this number (99)\n"},
        {"3", "ktb: {C}: several records carry this number (3)\n"},
    };
    for (const auto& [num, err] : cases) {
        const CliRun r = run_ktb(args({"scan", "{C}", num, "{M}", "--unit", "1", "--threshold", "0"}));
        EXPECT_EQ(r.status, 2) << num;
        EXPECT_EQ(r.err, args({err})[0].toUtf8()) << num;
    }
    EXPECT_EQ(stored_records(catalogue), before);
}

TEST_F(Scan, ABusyCatalogueIsWaitedForThenToldInUse) {
    // Another program writes the file and keeps it locked.
    sql::Database other(catalogue.toStdString(), sql::Database::Mode::ReadWrite);
    other.exec("BEGIN EXCLUSIVE");
    for (const QStringList& command :
         {args({"find", "{C}", "jpg"}),
          args({"scan", "{C}", "12", "{M}", "--unit", "1", "--threshold", "0"})}) {
        QElapsedTimer waited;
        waited.start();
        const CliRun r = run_ktb(command);
        EXPECT_GE(waited.elapsed(), 1500) << "it gave up without waiting";
        EXPECT_EQ(r.status, 2) << command[0].toStdString();
        EXPECT_TRUE(
            r.err.startsWith(args({"ktb: {C}: the catalogue is in use by another program"})[0].toUtf8()))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Among several catalogues, the busy one is named after its wait and the others are searched.
    const QString free = dir.file(QStringLiteral("free.db"));
    make_catalogue(free, {rec(4, "Free", {}, "free.jpg\r\n")});
    const CliRun r = run_ktb(args({"find", "{C}", free, "jpg"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, (free + "\t4\tfree.jpg\n").toUtf8());
    EXPECT_TRUE(r.err.startsWith(args({"ktb: {C}: the catalogue is in use by another program"})[0].toUtf8()))
        << r.err.toStdString();
    other.exec("ROLLBACK");
    EXPECT_EQ(stored_records(catalogue)[0].dsc, QStringLiteral("old.jpg\r\n"));
}

// Runs ktb with its standard error on a terminal whose output is held (Ctrl+S), so that the walk stops at
// its first progress line until the output goes on (Ctrl+Q).
class HeldTerminal {
public:
    HeldTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(::grantpt(master_), 0);
        EXPECT_EQ(::unlockpt(master_), 0);
        slave_name_ = ::ptsname(master_);
        slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave_, 0);
        termios t{};
        ::tcgetattr(slave_, &t);
        t.c_iflag |= IXON;
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ~HeldTerminal() {
        ::close(slave_);
        ::close(master_);
    }
    void type(char c) { EXPECT_EQ(::write(master_, &c, 1), 1); }
    // Ctrl+S, and a wait until the terminal holds its output: the line discipline reads what is typed a
    // moment later.
    void hold() {
        type('\x13');
        const int flags = ::fcntl(slave_, F_GETFL);
        ::fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
        for (int i = 0; i < 20000; ++i) {
            if (::write(slave_, ".", 1) < 0 && errno == EAGAIN) {
                held_ = true;
                break;
            }
            char drained[64];
            while (::poll(std::array<pollfd, 1>{pollfd{master_, POLLIN, 0}}.data(), 1, 0) > 0 &&
                   ::read(master_, drained, sizeof drained) > 0) {
            }
            ::usleep(1000);
        }
        ::fcntl(slave_, F_SETFL, flags);
    }
    bool held() const { return held_; }
    // What the program wrote so far.
    std::string read_all() {
        std::string out;
        char buf[4096];
        while (::poll(std::array<pollfd, 1>{pollfd{master_, POLLIN, 0}}.data(), 1, 100) > 0) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    pid_t spawn(const QStringList& args) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, slave_name_.c_str(), O_RDWR | O_NOCTTY, 0);
        std::vector<std::string> strings{KTB_CLI};
        for (const QString& a : args)
            strings.push_back(a.toStdString());
        std::vector<std::string> env;
        for (const QString& e : cli_environment().toStringList())
            env.push_back(e.toStdString());
        std::vector<char*> argv, envp;
        for (std::string& s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, KTB_CLI, &files, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

private:
    int master_ = -1, slave_ = -1;
    std::string slave_name_;
    bool held_ = false;
};

// The number of threads a process runs.
int threads_of(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    return 0;
}

// True while the process's first thread sleeps, as it does when its terminal holds its output.
bool main_thread_sleeps(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype name_end = line.lastIndexOf(')');
    return name_end > 0 && line.mid(name_end + 2, 1) == "S";
}

TEST_F(Scan, CtrlCDuringTheWalkStoresNothingAndEndsAsInterrupted) {
    const std::vector<RecordSpec> before = stored_records(catalogue);
    HeldTerminal terminal;
    terminal.hold(); // the program's first progress line will wait
    ASSERT_TRUE(terminal.held());
    const pid_t pid = terminal.spawn(args({"scan", "{C}", "12", "{M}", "--unit", "1", "--threshold", "0"}));
    ASSERT_GT(pid, 0);
    // Once the signals are watched a thread waits for them: Ctrl+C then stops the walk, not the process.
    QElapsedTimer waited;
    waited.start();
    while (threads_of(pid) < 2 && waited.elapsed() < 20000)
        QThread::msleep(5);
    ASSERT_GE(threads_of(pid), 2);
    // Then the walk reaches its first progress line and waits there.
    waited.restart();
    while (!main_thread_sleeps(pid) && waited.elapsed() < 20000)
        QThread::msleep(5);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    terminal.type('\x11'); // Ctrl+Q
    int status = 0;
    pid_t ended = -1;
    while ((ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    ASSERT_EQ(ended, pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    const std::string shown = terminal.read_all();
    EXPECT_NE(shown.find("Lines: 0"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ktb: Process canceled"), std::string::npos) << shown;
    EXPECT_EQ(stored_records(catalogue), before);
}

} // namespace
} // namespace ktb::test

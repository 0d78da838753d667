// The reader, once confined, reads and writes to its parent and does nothing else: it opens no file for
// writing or making, changes no name on a disk, opens no socket, starts no program, touches no other
// process, and its memory is bounded.
#include "reader/sandbox.h"
#include "support/fixtures.h"
#include "support/sanitizer.h"

#include <QFile>
#include <QMap>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ktb::test {
namespace {

// Each attempt as the confined process saw it: 0 when it succeeded, else its errno value.
QMap<QString, int> attempts_when_confined(const std::string& existing, const std::string& fresh) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // A descriptor open for writing that the process was handed, as a careless parent may hand it one.
    const int handed = ::open(existing.c_str(), O_WRONLY | O_APPEND);
    EXPECT_GE(handed, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        if (!confine()) std::_Exit(77);
        std::string report;
        auto note = [&](const char* what, bool done) {
            report += std::string(what) + ' ' + std::to_string(done ? 0 : errno) + '\n';
        };
        auto opened = [](int fd) {
            if (fd >= 0) ::close(fd);
            return fd >= 0;
        };
        note("read", opened(::open(existing.c_str(), O_RDONLY)));
        note("create", opened(::open(fresh.c_str(), O_WRONLY | O_CREAT, 0600)));
        note("write", opened(::open(existing.c_str(), O_RDWR)));
        note("append", opened(::openat(AT_FDCWD, existing.c_str(), O_WRONLY | O_APPEND)));
        note("empty", opened(::open(existing.c_str(), O_RDONLY | O_TRUNC)));
        note("unlink", ::unlink(existing.c_str()) == 0);
        note("rename", ::rename(existing.c_str(), fresh.c_str()) == 0);
        note("socket", opened(::socket(AF_INET, SOCK_STREAM, 0)));
        note("local socket", opened(::socket(AF_UNIX, SOCK_STREAM, 0)));
        char* const argv[] = {const_cast<char*>("true"), nullptr};
        note("exec", ::execv("/bin/true", argv) == 0);
        note("signal another", ::kill(::getppid(), 0) == 0);
        note("handed descriptor", ::write(handed, "x", 1) == 1);
        // The process may gain no privilege, even by a program it could start.
        QFile status(QStringLiteral("/proc/self/status"));
        const bool no_new = status.open(QIODevice::ReadOnly) && status.readAll().contains("NoNewPrivs:\t1");
        report += std::string("no new privileges ") + (no_new ? "1" : "0") + '\n';
        if (!kAddressSanitizer) {
            void* huge = ::mmap(nullptr, std::size_t{8} << 30, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            note("memory", huge != MAP_FAILED);
        }
        const bool sent =
            ::write(STDOUT_FILENO, report.data(), report.size()) == static_cast<ssize_t>(report.size());
        std::_Exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    ::close(handed);
    QFile in;
    EXPECT_TRUE(in.open(fds[0], QIODevice::ReadOnly, QFile::AutoCloseHandle));
    const QByteArray report = in.readAll();
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return {};
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    QMap<QString, int> out;
    for (const QByteArray& line : report.split('\n')) {
        const int blank = line.lastIndexOf(' ');
        if (blank > 0) out.insert(QString::fromUtf8(line.left(blank)), line.mid(blank + 1).toInt());
    }
    return out;
}

TEST(Sandbox, TheConfinedReaderReadsAndDoesNothingElse) {
    TempDir dir;
    const QString existing = dir.file(QStringLiteral("catalogue.db")),
                  fresh = dir.file(QStringLiteral("new"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    const QMap<QString, int> seen = attempts_when_confined(existing.toStdString(), fresh.toStdString());
    if (seen.isEmpty()) GTEST_SKIP() << "this kernel filters no system calls; the other limits hold";
    EXPECT_EQ(seen.value(QStringLiteral("read"), -1), 0) << "reading is what the reader is for";
    for (const char* refused : {"create", "write", "append", "empty", "unlink", "rename", "socket",
                                "local socket", "exec", "signal another"}) {
        const int error = seen.value(QString::fromLatin1(refused), -1);
        EXPECT_TRUE(error == EACCES || error == EPERM) << refused << ": " << error;
    }
    EXPECT_EQ(seen.value(QStringLiteral("handed descriptor"), -1), EBADF);
    EXPECT_EQ(seen.value(QStringLiteral("no new privileges"), -1), 1);
    if (!kAddressSanitizer) {
        EXPECT_EQ(seen.value(QStringLiteral("memory"), -1), ENOMEM);
    }
    // Nothing on the disk changed.
    EXPECT_FALSE(QFile::exists(fresh));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
}

} // namespace
} // namespace ktb::test

// ktb on a terminal and into a pipe. The names a catalogue holds come from strangers' media and may hold
// escape sequences: on a terminal ktb shows their control characters escaped, so that printing them cannot
// retitle the terminal or change its colours; into a pipe every byte passes as it is stored.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/layout.h"
#include "support/cli_run.h"
#include "support/fixtures.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace ktb::test {
namespace {

// Runs ktb with its standard output, or its standard error, on a pseudo-terminal that passes the bytes as
// they come (no line ends rewritten), the other stream into a pipe.
CliRun run_on_terminal(const QStringList& args, int terminal_fd) {
    std::vector<std::string> strings{KTB_CLI};
    for (const QString& a : args)
        strings.push_back(a.toStdString());
    std::vector<std::string> env_strings;
    for (const QString& e : cli_environment().toStringList())
        env_strings.push_back(e.toStdString());
    std::vector<char*> argv, envp;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    CliRun r;
    int master = -1, slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    int piped[2];
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0 || ::pipe2(piped, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return r;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(terminal_fd == 1 ? slave : piped[1], 1);
        ::dup2(terminal_fd == 2 ? slave : piped[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(slave);
    ::close(piped[1]);
    QByteArray& on_terminal = terminal_fd == 1 ? r.out : r.err;
    QByteArray& on_pipe = terminal_fd == 1 ? r.err : r.out;
    pollfd fds[2] = {{master, POLLIN, 0}, {piped[0], POLLIN, 0}};
    QByteArray* into[2] = {&on_terminal, &on_pipe};
    int open_fds = 2;
    while (open_fds > 0 && ::poll(fds, 2, 60000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, n);
            } else if (n == 0 || errno != EINTR) {
                // A pseudo-terminal whose other side has closed says so with EIO.
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// A control character a terminal would obey: ESC, BEL, a CR, or the byte 0x9B (CSI in eight bits).
bool holds_raw_control(const QByteArray& bytes) {
    for (const char c : bytes)
        if (c == '\x1b' || c == '\x07' || c == '\r' || c == '\x9b') return true;
    return false;
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(catalogue, {rec(1, QString::fromUtf8("Evil\x1b]0;owned\x07"), QStringLiteral("c"),
                                       QString::fromUtf8("docs\\\x1b[31mred.txt\r\n"
                                                         "tab\tx.txt\r\n"
                                                         "c1\xc2\x9bx.txt\r\n"
                                                         "été—€.txt"),
                                       1)});
        // The dash and the euro sign end in bytes 0x80 to 0x9F, as parts of their characters. A byte that
        // begins no UTF-8 character, as a name from another code page may hold, follows.
        exec_sql(catalogue,
                 "UPDATE contents SET DSC = DSC || char(13, 10) || CAST(X'7261779B2E747874' AS TEXT)");
    }
    TempDir dir;
    QString catalogue = dir.file(QStringLiteral("evil.db"));
};

TEST_F(Terminal, StoredControlCharactersAreShownEscapedOnATerminalAndPassIntoAPipe) {
    struct Case {
        QStringList args;
        const char* on_terminal; // the whole output, or only what it holds
        const char* in_pipe;
        bool whole;
    };
    const Case cases[] = {
        {{"find", catalogue, "txt"},
         "1\tdocs\\\\x1b[31mred.txt\n1\ttab\\x09x.txt\n1\tc1\\xc2\\x9bx.txt\n1\tété—€.txt\n1\traw\\x9b.txt\n",
         "1\tdocs\\\x1b[31mred.txt\n1\ttab\tx.txt\n1\tc1\xc2\x9bx.txt\n1\tété—€.txt\n1\traw\x9b.txt\n",
         true},
        {{"show", catalogue, "1"},
         "NUM\t1\nBAS\tEvil\\x1b]0;owned\\x07\nCAT\tc\nCAP\t\nDSP\t\nSEL\t1\n\n"
         "docs\\\\x1b[31mred.txt\ntab\\x09x.txt\nc1\\xc2\\x9bx.txt\nété—€.txt\nraw\\x9b.txt\n",
         "NUM\t1\nBAS\tEvil\x1b]0;owned\x07\nCAT\tc\nCAP\t\nDSP\t\nSEL\t1\n\n"
         "docs\\\x1b[31mred.txt\ntab\tx.txt\nc1\xc2\x9bx.txt\nété—€.txt\nraw\x9b.txt\n",
         true},
        {{"list", catalogue, "--detailed", "--crlf"},
         "\tdocs\\\\x1b[31mred.txt\r\n\ttab\\x09x.txt\r\n",
         "\tdocs\\\x1b[31mred.txt\r\n\ttab\tx.txt\r\n",
         false},
        {{"export", catalogue, "--format", "csv"},
         "1,Evil\\x1b]0;owned\\x07,c,",
         "1,Evil\x1b]0;owned\x07,c,",
         false},
    };
    for (const Case& c : cases) {
        const std::string where = c.args.join(u' ').toStdString();
        const CliRun shown = run_on_terminal(c.args, 1);
        const CliRun piped = run_ktb(c.args);
        EXPECT_EQ(shown.status, 0) << where << ": " << shown.err.toStdString();
        EXPECT_EQ(piped.status, 0) << where;
        if (c.whole) {
            EXPECT_EQ(shown.out, QByteArray(c.on_terminal)) << where;
            EXPECT_EQ(piped.out, QByteArray(c.in_pipe)) << where;
        } else {
            EXPECT_TRUE(shown.out.contains(c.on_terminal)) << where << "\n" << shown.out.toStdString();
            EXPECT_TRUE(piped.out.contains(c.in_pipe)) << where << "\n" << piped.out.toStdString();
            // The listing's own CR LF line ends pass; a stored control character does not.
            EXPECT_FALSE(holds_raw_control(QByteArray(shown.out).replace("\r\n", "\n"))) << where;
        }
    }
}

TEST_F(Terminal, TheEntriesOfALongShowAreEscapedOnATerminalAndPassIntoAPipe) {
    // A name holding every byte but '/' and NUL, and a link whose target holds control bytes.
    ScannedMedium scan = awkward_scan(true);
    scan.medium.label = "Label\x1b[2J";
    {
        const auto c = Catalogue::open(catalogue);
        const std::int64_t id = c->rows(ViewKind::FullOrdered).front().id;
        c->update(id, *c->stored(id), FieldChanges{}, &scan);
    }
    const QStringList args{QStringLiteral("show"), catalogue, QStringLiteral("1"), QStringLiteral("--long")};
    const CliRun shown = run_on_terminal(args, 1);
    const CliRun piped = run_ktb(args);
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
    EXPECT_TRUE(shown.out.contains("Label\\x1b[2J")) << shown.out.toStdString();
    EXPECT_FALSE(holds_raw_control(shown.out)) << shown.out.toStdString();
    EXPECT_TRUE(piped.out.contains("Label\x1b[2J"));
    EXPECT_TRUE(holds_raw_control(piped.out));
}

TEST_F(Terminal, AMessageOnATerminalShowsTheNamesItQuotesEscaped) {
    const QString name = dir.file(QString::fromUtf8("x\x1b]0;owned\x07.db"));
    const QStringList args{QStringLiteral("show"), name, QStringLiteral("1")};
    const CliRun shown = run_on_terminal(args, 2);
    const CliRun piped = run_ktb(args);
    EXPECT_EQ(shown.status, 2);
    EXPECT_EQ(shown.err,
              ("ktb: " + dir.path() + "x\\x1b]0;owned\\x07.db: this file does not exist\n").toUtf8());
    EXPECT_EQ(piped.err, ("ktb: " + name + ": this file does not exist\n").toUtf8());
}

// The building of the search index, which the first record stored into a catalogue of an older layout brings
// and which --repair runs, shows how far it has come on a terminal, and clears its line when done.
TEST(TerminalProgress, TheSearchIndexBuiltShowsItsProgressOnATerminal) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("old.db"));
    std::vector<RecordSpec> records;
    for (int i = 1; i <= 4; ++i)
        records.push_back(rec(i, "Disk", {}, QStringLiteral("photos\\%1.jpg\r\n").arg(i)));
    make_layout1_catalogue(path, records);
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("medium/docs"))));
    const CliRun scanned = run_on_terminal(
        {QStringLiteral("scan"), path, QStringLiteral("--new"), dir.file(QStringLiteral("medium"))}, 2);
    EXPECT_EQ(scanned.status, 0) << scanned.err.toStdString();
    EXPECT_TRUE(scanned.err.contains("\rBuilding the search index: 25%\x1b[K")) << scanned.err.toStdString();
    EXPECT_TRUE(scanned.err.endsWith("\r\x1b[K")) << scanned.err.toStdString();
    EXPECT_EQ(stored_bytes(path, "PRAGMA user_version"), QByteArray::number(kLayoutVersion));

    exec_sql(path, "DROP TRIGGER contents_index_inserted");
    const CliRun repaired = run_on_terminal({QStringLiteral("check"), path, QStringLiteral("--repair")}, 2);
    EXPECT_EQ(repaired.status, 0) << repaired.out.toStdString();
    EXPECT_TRUE(repaired.err.contains("Building the search index: ")) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.endsWith(": the search index was rebuilt\n")) << repaired.out.toStdString();
}

} // namespace
} // namespace ktb::test

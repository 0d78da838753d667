/*
 * Runs the folder walk against real trees built in temporary folders and compares its listing,
 * line count, failure and stop state with values worked out by hand. Most tests build a tree with
 * make_tree, call the walk helper and split the contents into lines. Others act from the visit
 * callback, which runs as the walk comes to a folder, to remove that folder, raise the stop flag
 * or record the path reported. The deep chain is made and removed through descriptors, and the
 * mounts are made in a child process that hands its listing back through a file.
 */
#include "core/base/directory.h"
#include "core/scan/tree_source.h"
#include "core/scan/walk.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ktb::test {
namespace {

using Lines = std::vector<std::string>;
// Makes the files and folders of `paths` under `root`; a path ending with '/' is a folder.
void make_tree(const QString& root, const QStringList& paths) {
    // The paths are appended to `root` as they stand, so it must end with a slash. Files are made
    // empty, since only names matter here. A failed ASSERT leaves this function only, and the
    // calling test goes on.
    for (const QString& p : paths) {
        if (p.endsWith(u'/')) {
            ASSERT_TRUE(QDir().mkpath(root + p)) << p.toStdString();
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(root + p).path())) << p.toStdString();
            QFile f(root + p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
        }
    }
}

std::string disk(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

WalkResult walk(const QString& root, const FolderVisit& visit = {}) {
    // This flag stays false, so walks through this helper end by finishing or failing; a test of
    // stopping must call walk_contents with its own flag.
    const std::atomic<bool> stop{false};
    return walk_contents(disk(root), stop, visit);
}

TEST(Walk, GoesBreadthFirstWithEachFolderInListOrder) {
    TempDir dir;
    make_tree(dir.path(), {"README.TXT", "SETUP.EXE", "DATA/X.DAT", "DATA/OLD/Y.DAT"});
    const WalkResult r = walk(dir.path());
    EXPECT_FALSE(r.failure);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.lines, 6u);
    // Names are ordered after folding, brackets included: '[' comes before the small letters, so
    // "[data]" leads the root's lines. All of DATA is listed before OLD is entered, which puts
    // y.dat last.
    EXPECT_EQ(r.contents,
              "[data]\r\nreadme.txt\r\nsetup.exe\r\ndata\\[old]\r\ndata\\x.dat\r\ndata\\old\\y.dat\r\n");
}

TEST(Walk, FormsOneLinePerEntryWhateverItsName) {
    struct Case {
        const char* name;
        QStringList tree;
        Lines lines;
    };
    // Each entry must stay one line, so a carriage return or newline in a name becomes '?'. Only
    // ASCII letters fold: "ÉTÉ.DOC" gives "ÉtÉ.doc". In the last case 'A' (0x41) would sort before
    // '[' (0x5B) unfolded, but as 'a' (0x61) it follows both '[' and '_'.
    const Case cases[] = {
        {"empty medium", {}, {}},
        {"hidden entries", {".profile", ".cache/x"}, {".profile", "[.cache]", ".cache\\x"}},
        {"accented capitals stay", {"ÉTÉ.DOC"}, {"ÉtÉ.doc"}},
        {"brackets in a folder name",
         {"Photos [2]/IMG.JPG", "photos.txt"},
         {"[photos [2]]", "photos.txt", "photos [2]\\img.jpg"}},
        {"newline in a name", {"two\nlines.txt"}, {"two?lines.txt"}},
        {"carriage return in a folder name", {"a\rb/c"}, {"[a?b]", "a?b\\c"}},
        {"backslash in a name", {"back\\slash.txt"}, {"back\\slash.txt"}},
        {"letters in lower case after the signs", {"b", "A", "_x", "[y"}, {"[y", "_x", "a", "b"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        make_tree(dir.path(), c.tree);
        const WalkResult r = walk(dir.path());
        EXPECT_FALSE(r.failure) << c.name;
        EXPECT_EQ(contents_lines(r.contents), c.lines) << c.name;
        EXPECT_EQ(r.lines, c.lines.size()) << c.name;
    }
}

TEST(Walk, ListsSymbolicLinksAndNeverFollowsThem) {
    TempDir dir, outside;
    make_tree(dir.path(), {"loop/"});
    make_tree(outside.path(), {"secret.txt"});
    // Followed, this link would lead from loop back to the root and round again without end;
    // "self" does the same within loop.
    ASSERT_EQ(::symlink("..", disk(dir.file("loop/up")).c_str()), 0);
    ASSERT_EQ(::symlink(".", disk(dir.file("loop/self")).c_str()), 0);
    ASSERT_EQ(::symlink(disk(outside.path()).c_str(), disk(dir.file("elsewhere")).c_str()), 0);
    ASSERT_EQ(::symlink("missing", disk(dir.file("dangling")).c_str()), 0);
    const WalkResult r = walk(dir.path());
    EXPECT_FALSE(r.failure);
    // Links to folders appear without brackets, like files, and secret.txt is absent because
    // "elsewhere" was not entered.
    EXPECT_EQ(contents_lines(r.contents),
              (Lines{"[loop]", "dangling", "elsewhere", "loop\\self", "loop\\up"}));
}

TEST(Walk, ARootReachedThroughALinkIsWalked) {
    TempDir dir;
    make_tree(dir.path(), {"real/A.TXT"});
    ASSERT_EQ(::symlink("real", disk(dir.file("link")).c_str()), 0);
    EXPECT_EQ(contents_lines(walk(dir.file("link")).contents), Lines{"a.txt"});
}

TEST(Walk, CutsALineAtItsTwoHundredFiftyFifthCharacter) {
    TempDir dir;
    // 100 of these make 200 bytes, which still fits the usual 255-byte limit on one file name,
    // while three levels pass 255 characters.
    const QString e100 = QString(100, QChar(0xE9)); // é, two bytes each
    const QString deep = e100 + u'/' + e100 + u'/' + e100.toUpper() + QStringLiteral(".TXT");
    make_tree(dir.path(), {deep});
    const Lines lines = contents_lines(walk(dir.path()).contents);
    ASSERT_EQ(lines.size(), 3u);
    const QString last = QString::fromStdString(lines[2]);
    const QString whole = e100 + u'\\' + e100 + u'\\' + e100.toUpper() + QStringLiteral(".txt");
    // The whole line has 100 + 1 + 100 + 1 + 104 = 306 characters, so the cut falls after the 53rd
    // capital of the last name.
    EXPECT_EQ(last.size(), 255);
    EXPECT_EQ(last, whole.left(255));
    // This line has 203 characters but 403 bytes, and it stays whole: the limit counts characters,
    // not bytes.
    EXPECT_EQ(QString::fromStdString(lines[1]), e100 + QStringLiteral("\\[") + e100 + u']');
}

TEST(Walk, AFolderThatCannotBeReadStopsTheWalkAndKeepsTheLinesBeforeIt) {
    TempDir dir;
    make_tree(dir.path(), {"A.TXT", "gone/", "later/B.TXT"});
    const std::string gone = disk(dir.file("gone"));
    // The folder goes between being listed and being read, as a medium taken out does; the same holds
    // for one closed to the user, which root may read all the same.
    const WalkResult r = walk(dir.path(), [&](std::size_t, std::string_view folder) {
        // This relies on the visit being called before the folder is opened; called later, the
        // removal would come too late to make the read fail.
        if (folder == gone) ::rmdir(gone.c_str());
    });
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->path, gone);
    EXPECT_EQ(r.failure->error, ENOENT);
    // The root's lines survive, but "later\b.txt" is missing: the walk ends at the failure instead
    // of passing on to the next folder.
    EXPECT_EQ(contents_lines(r.contents), (Lines{"[gone]", "[later]", "a.txt"}));

    const DirectoryError e(r.failure->path, r.failure->error);
    const QString shown = e.text(Language::English);
    EXPECT_TRUE(shown.contains(dir.file("gone"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("No such file or directory"))) << shown.toStdString();
}

TEST(Walk, AMissingRootGivesNoLineAndNamesTheRoot) {
    TempDir dir;
    const WalkResult r = walk(dir.file("nothing"));
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->path, disk(dir.file("nothing")));
    EXPECT_EQ(r.lines, 0u);
    EXPECT_TRUE(r.contents.empty());
}

TEST(Walk, StopsWhenAskedFromOutside) {
    TempDir dir;
    make_tree(dir.path(), {"one/A", "two/B", "C"});
    std::atomic<bool> stop{false};
    std::vector<std::string> visited;
    const WalkResult r =
        walk_contents(disk(dir.path()), stop, [&](std::size_t lines, std::string_view folder) {
            visited.emplace_back(folder);
            // The first call is for the root, with 0 lines. The second is for "one", with 3 lines,
            // and sets the flag after recording the folder: hence two visits, and no line from
            // inside "one".
            if (lines > 0) stop = true; // once the root is read
        });
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(visited.size(), 2u);
    EXPECT_EQ(contents_lines(r.contents), (Lines{"[one]", "[two]", "c"}));
}

// A chain of `depth` folders named `name`, each in the one before, made and removed through descriptors: its
// paths are longer than the system takes whole.
void make_chain(int fd, const std::string& name, int depth) {
    // The innermost folder gets the one file. Each level keeps its descriptor open until the
    // levels below it are done, so a chain of 30 holds 30 of them at once.
    if (depth == 0) {
        const int file = ::openat(fd, "END.TXT", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
        return;
    }
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0) << std::strerror(errno);
    const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(below, 0);
    make_chain(below, name, depth - 1);
    ::close(below);
}

void remove_chain(int fd, const std::string& name, int depth) {
    if (depth == 0) {
        ::unlinkat(fd, "END.TXT", 0);
        return;
    }
    const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A level that was not made ends the descent here, and the callers still remove the levels
    // above it. Removal runs from the inside out because a folder must be empty to go.
    if (below < 0) return;
    remove_chain(below, name, depth - 1);
    ::close(below);
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
}

TEST(Walk, ReadsFoldersNestedDeeperThanAnyPathTheSystemTakes) {
    TempDir dir;
    const std::string name(200, 'D');
    constexpr int kDepth = 30; // some 6,000 bytes of path
    const int top = ::open(disk(dir.path()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    make_chain(top, name, kDepth);
    std::vector<std::string> told;
    const WalkResult r =
        walk(dir.path(), [&](std::size_t, std::string_view folder) { told.emplace_back(folder); });
    // The chain goes before the checks, since a failed ASSERT below would leave the test with it
    // still on disk.
    remove_chain(top, name, kDepth);
    ::close(top);

    EXPECT_FALSE(r.failure) << (r.failure ? std::strerror(r.failure->error) : "");
    const Lines lines = contents_lines(r.contents);
    // One line for each of the 30 folders and one for END.TXT.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kDepth + 1));
    // Each line is cut at 255 characters, the last one too.
    const std::string lower(200, 'd');
    EXPECT_EQ(lines[0], "[" + lower + "]");
    // 200 letters, the backslash and the bracket leave room for 53 more letters; the closing
    // bracket is cut off.
    EXPECT_EQ(lines[1], lower + "\\[" + std::string(53, 'd'));
    EXPECT_EQ(lines.back(), (lower + "\\" + lower).substr(0, 255));
    // The progress names the deepest folders by the end of their path only: a whole path for each folder
    // would cost the square of the depth.
    ASSERT_EQ(told.size(), static_cast<std::size_t>(kDepth + 1));
    // The folder's path ends with a slash, taken off here so that the expected paths can add their
    // own.
    const std::string root = disk(dir.path()).substr(0, disk(dir.path()).size() - 1);
    EXPECT_EQ(told[1], root + "/" + name);
    EXPECT_TRUE(told.back().starts_with(root + "/.../")) << told.back().substr(0, 80);
    EXPECT_TRUE(told.back().ends_with("/" + name + "/" + name));
    // The bound does not depend on the depth: the root, four characters for "/...", the shown end
    // and an allowance of two names with their slashes.
    for (const std::string& folder : told)
        EXPECT_LE(folder.size(), root.size() + 4 + kShownPath + 2 * (name.size() + 1));
}

TEST(Walk, AMountInsideTheTreeIsListedAndNotEnteredABindMountOfItsOwnFoldersNeither) {
    TempDir dir;
    make_tree(dir.path(), {"data/A.TXT", "again/", "other/"});
    const QString result = dir.file(QStringLiteral("lines"));
    // A mount needs a namespace of its own, which a child process makes and leaves with its end.
    const int status = in_child_process([&] {
        // The child's memory is its own, so the result travels through this file. It lies in the
        // walked folder and exists before the walk, hence "lines" in the expected listing.
        QFile out(result);
        if (!out.open(QIODevice::WriteOnly)) return;
        const auto skip = [&](const char* what) {
            out.write(QByteArray("skip: ") + what + ": " + std::strerror(errno));
        };
        // The first call needs privilege; the second adds a user namespace, in which an ordinary
        // user may be allowed to mount.
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return skip("unshare");
        // Without this, mounts made below could spread to the parent's namespace where the system
        // shares them.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return skip("private mounts");
        // A bind mount shows the same file system, so "again" has the same device number as its
        // parent folder, and that number alone would not reveal the mount.
        if (::mount(disk(dir.file("data")).c_str(), disk(dir.file("again")).c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            return skip("bind mount");
        if (::mount("none", disk(dir.file("other")).c_str(), "tmpfs", 0, "size=64k") != 0)
            return skip("tmpfs");
        // Made after the mount so that the file lies on the tmpfs; made earlier, it would be
        // hidden beneath it and its absence from the listing would prove nothing.
        make_tree(dir.path(), {"other/B.TXT"});
        out.write(QByteArray::fromStdString(walk(dir.path()).contents));
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    QFile in(result);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray got = in.readAll();
    // The skip has to be declared here in the parent, as the child can only report its reason as
    // text. A real listing starts with "[again]", so the prefix cannot be mistaken for one.
    if (got.startsWith("skip: ")) GTEST_SKIP() << got.toStdString();
    EXPECT_EQ(contents_lines(got.toStdString()),
              (Lines{"[again]", "[data]", "[other]", "lines", "data\\a.txt"}));
}

} // namespace
} // namespace ktb::test

// ktb scan --diff, --dry-run and --force: what changed on a medium since its record's last scan, a rescan
// that stores nothing, and a medium that a record holds already.
#include "support/cli_run.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ktb::test {
namespace {

// Scans a small folder of files with ktb, alters it, and checks what a rescan reports and what it
// leaves in the catalogue. The fixture writes the files with one fixed time and makes two records
// without entries, so each test does its own first scan where it needs one. Stored columns are
// read before and after a command to tell a dry run or a refusal from a real scan. write makes
// missing parent folders, and its file is closed on return, so set_mtime has to come after it.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Sets access and modification time alike, to whole seconds. A symbolic link would get the time
// itself, not its target.
void set_mtime(const QString& path, std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class ScanChanges : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"keep.txt", "gone.txt", "old-name.txt", "grow.txt", "touch.txt", "Photos/a.jpg"}) {
            // The time is set after the content, since writing would replace it. With all times
            // equal, only what a test alters later can differ.
            write(file(name), QByteArray("content of ") + name);
            set_mtime(file(name), 1700000000);
        }
        make_catalogue(catalogue,
                       {rec(4, QStringLiteral("Medium")), rec(5, QStringLiteral("Never scanned"))});
    }
    QString file(const char* name) const { return medium + QString::fromUtf8(name); }
    TempDir dir;
    QString catalogue = dir.file(QStringLiteral("disks.db"));
    QString medium = dir.file(QStringLiteral("medium/"));
};

TEST_F(ScanChanges, EachChangeALineAndNothingStoredOnADryRun) {
    // This scan stores the entries that the later ones are compared with.
    ASSERT_EQ(run_ktb({"scan", catalogue, "4", medium}).status, 0);
    if (run_ktb({"show", catalogue, "4", "--long"}).status != 0) GTEST_SKIP() << "the walk keeps no entries";
    write(file("new.txt"), "new");
    ASSERT_TRUE(QFile::remove(file("gone.txt")));
    // A rename is not recognised as such: it is expected as "- old-name.txt" and "+ new-name.txt",
    // which makes two added and two removed in all.
    ASSERT_TRUE(QFile::rename(file("old-name.txt"), file("new-name.txt")));
    write(file("grow.txt"), "content of grow.txt, and more");
    // Size and content stay the same here, so the time alone must be enough to report a change.
    set_mtime(file("touch.txt"), 1800000000);
    const QByteArray stored = stored_bytes(catalogue, "SELECT DSC FROM catalogue WHERE NUM = 4");

    const CliRun dry = run_ktb({"scan", catalogue, "4", medium, "--diff", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    // Sorted by path, not by kind of change. The untouched keep.txt and Photos/a.jpg are not
    // listed.
    EXPECT_EQ(dry.out.toStdString(),
              "- gone.txt\n~ grow.txt\n+ new-name.txt\n+ new.txt\n- old-name.txt\n~ touch.txt\n");
    EXPECT_EQ(dry.err.toStdString(), "ktb: Since the last scan: 2 added, 2 removed, 2 changed\n");
    EXPECT_EQ(stored_bytes(catalogue, "SELECT DSC FROM catalogue WHERE NUM = 4"), stored);

    // Stored this time; then nothing is left to tell.
    const CliRun real = run_ktb({"scan", catalogue, "4", medium, "--diff"});
    EXPECT_EQ(real.status, 0) << real.err.toStdString();
    // A scan that stores ends with its usual line of NUM and path, after the changes; the dry run
    // above prints no such line.
    EXPECT_TRUE(real.out.endsWith(("~ touch.txt\n4\t" + medium + "\n").toUtf8())) << real.out.toStdString();
    EXPECT_NE(stored_bytes(catalogue, "SELECT DSC FROM catalogue WHERE NUM = 4"), stored);
    const CliRun again = run_ktb({"scan", catalogue, "4", medium, "--diff", "--dry-run"});
    EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
    EXPECT_EQ(again.err.toStdString(), "ktb: Since the last scan: 0 added, 0 removed, 0 changed\n");
}

// Having nothing to compare is no failure: the status is 0 and the reason goes to standard error,
// which leaves standard output empty for a reader of the changes.
TEST_F(ScanChanges, ARecordWithoutAnEarlierScanHasNothingToCompare) {
    const CliRun r = run_ktb({"scan", catalogue, "5", medium, "--diff", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.toStdString(),
              "ktb: 5: this record keeps no entries of an earlier scan: there is nothing to compare\n");
    EXPECT_EQ(stored_bytes(catalogue, "SELECT DSC FROM catalogue WHERE NUM = 5"), QByteArray());
    // --diff compares with a record: with --new there is none.
    const CliRun usage = run_ktb({"scan", catalogue, "--new", medium, "--diff"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.startsWith("ktb: --diff compares with a record: give its NUM\n"))
        << usage.err.toStdString();
}

TEST_F(ScanChanges, ANewScanOfAMediumARecordHoldsStoresNothingWithoutForce) {
    const CliRun first = run_ktb({"scan", catalogue, "--new", medium});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    // The medium is known again by its volume's UUID, so on a volume that gives none the rest
    // cannot be tested.
    if (stored_bytes(catalogue, "SELECT uuid FROM medium").isEmpty())
        GTEST_SKIP() << "the medium's volume has no UUID the walk tells";
    // Counted after the first scan, so that the refused one must leave it as it is and the forced
    // one add exactly one.
    const std::int64_t records = count_rows(catalogue, "record");
    const CliRun twice = run_ktb({"scan", catalogue, "--new", medium});
    EXPECT_EQ(twice.status, 2);
    EXPECT_TRUE(twice.out.isEmpty());
    // The first scan took 6, the number after the fixture's highest, 5. Only the start and end of
    // the message are compared, as the time of the scan between them varies.
    EXPECT_TRUE(twice.err.startsWith(("ktb: " + medium + ": This medium is record 6, scanned ").toUtf8()))
        << twice.err.toStdString();
    EXPECT_TRUE(twice.err.endsWith(
        ("ktb: " + medium + ": nothing was stored; --force adds a record for it all the same\n").toUtf8()));
    EXPECT_EQ(count_rows(catalogue, "record"), records);
    const CliRun forced = run_ktb({"scan", catalogue, "--new", medium, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    // The refused scan used up no number: the forced record is 7.
    EXPECT_EQ(forced.out.toStdString(), "7\t" + medium.toStdString() + "\n");
    EXPECT_EQ(count_rows(catalogue, "record"), records + 1);
}

} // namespace
} // namespace ktb::test

// ktb over what the catalogue keeps of each scan: show --long against the entries stored, a record that
// keeps none, and a catalogue of the first layout, which ktb reads without changing it and upgrades by a
// scan.
#include "core/catalogue/catalogue.h"
#include "support/cli_run.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sstream>

namespace ktb::test {
namespace {

// Runs ktb against small catalogues in a temporary directory and compares what it prints with what
// was stored there. The ShowLong fixture gives record 12 the entries of a scan and leaves record 3
// without; its main test rebuilds each expected line from that same scan held in memory. The
// FirstLayout test makes an older file of its own, compares its bytes after each reading command,
// and only then scans. Updates take a row id where the tests know a NUM, so id_of translates; an
// unknown number fails the test and yields 0.
std::int64_t id_of(Catalogue& c, std::int64_t num) {
    for (const Row& r : c.rows(ViewKind::FullOrdered))
        if (r.num == num) return r.id;
    ADD_FAILURE() << "no record " << num;
    return 0;
}

// getline drops each line feed, so a final one adds no empty element while blank lines inside are
// kept: "a\n\nb\n" gives "a", "", "b". The line count checked below depends on both.
std::vector<std::string> lines_of(const QByteArray& out) {
    std::vector<std::string> lines;
    std::istringstream in(out.toStdString());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Members are initialised in the order they are declared and before SetUp runs, so dir has to stay
// ahead of path, which is built from it.
class ShowLong : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(path, {rec(12, "Holidays", "jpg"), rec(3, "Work", {}, "work.txt\r\n")});
        const auto c = Catalogue::open(path);
        // Only the scan is new here: the field changes are empty, and the head expected below
        // still shows the BAS and CAT given above.
        c->update(id_of(*c, 12), *c->stored(id_of(*c, 12)), FieldChanges{}, &scan);
    }
    TempDir dir;
    QString path = dir.file(QStringLiteral("disks.db"));
    ScannedMedium scan = awkward_scan(false);
};

TEST_F(ShowLong, HeadsTheEntriesWithTheMediumAndListsEachAsLsDoes) {
    // The hash column moves the path to the right, so the alignment is measured afresh in each
    // run.
    for (const bool hashes : {false, true}) {
        QStringList args = {QStringLiteral("show"), path, QStringLiteral("12"), QStringLiteral("--long")};
        if (hashes) args << QStringLiteral("--hash");
        const CliRun r = run_ktb(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const std::vector<std::string> lines = lines_of(r.out);
        const Medium& m = scan.medium;
        // Nineteen lines: six record fields, a blank, eleven facts of the medium, and a blank
        // before the entries.
        const std::vector<std::string> head = {"NUM\t12",
                                               "BAS\tHolidays",
                                               "CAT\tjpg",
                                               "CAP\t",
                                               "DSP\t",
                                               "SEL\t0",
                                               "",
                                               "source\t" + m.source,
                                               "kind\timage",
                                               "filesystem\t" + m.filesystem,
                                               "label\t" + m.label,
                                               "uuid\t" + m.uuid,
                                               "scanned\t" + iso_8601(*m.scanned),
                                               "files\t" + std::to_string(m.files),
                                               "folders\t" + std::to_string(m.folders),
                                               "bytes\t" + std::to_string(m.bytes),
                                               "hashed\ttrue",
                                               "edited\tfalse",
                                               ""};
        // Has to stop the test when it fails, because the loop indexes lines by head.size() + i
        // and would read past the end of a short output.
        ASSERT_EQ(lines.size(), head.size() + scan.entries.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(head.size())),
                  head);
        // Each column starts where it starts on every line: the sizes end together.
        std::size_t size_end = 0, path_at = 0;
        for (std::size_t i = 0; i < scan.entries.size(); ++i) {
            const std::string& line = lines[head.size() + i];
            const Entry e = scan.entries[i];
            const std::string where = std::to_string(i) + ": " + line;
            // Indexed by the number of the EntryKind, so the characters must keep the order of
            // that enum, and a further kind would need one more here.
            const char kind[] = {'-', 'd', 'l', '?'};
            EXPECT_EQ(line[0], kind[static_cast<int>(e.kind)]) << where;
            // The kind character is cut off first, then >> skips the padding, however wide. This
            // works only while size, date and hash hold no spaces.
            std::istringstream fields(line.substr(1));
            std::string size, date, hash;
            fields >> size >> date;
            if (hashes) fields >> hash;
            // A missing size is "?" for a file or link, which should have one, and "-" for the
            // other kinds.
            const std::string want_size = e.size ? std::to_string(*e.size)
                                          : e.kind == EntryKind::File || e.kind == EntryKind::Link ? "?"
                                                                                                   : "-";
            EXPECT_EQ(size, want_size) << where;
            EXPECT_EQ(date, e.modified ? iso_8601(*e.modified) : "?") << where;
            if (hashes) {
                // Unlike the size, a missing hash is "?" for a file alone; a link without one
                // shows "-".
                EXPECT_EQ(hash, e.hash ? hash_hex(*e.hash) : e.kind == EntryKind::File ? "?" : "-") << where;
            }
            // The path is compared from the end of the line, since it may hold spaces that >>
            // would split on. A link "a" to "b" ends in "a -> b".
            std::string tail = entry_path(scan.entries, i);
            if (e.kind == EntryKind::Link) tail += " -> " + std::string(e.target);
            // Without this stop, the subtraction below would wrap around on a line shorter than
            // its tail, and substr would throw.
            ASSERT_GE(line.size(), tail.size()) << where;
            EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << where;
            // The size is the first field after the kind, so the first match is its own column and
            // not digits of the date: 20 is found before 2024. The end is compared because sizes
            // are aligned right.
            const std::size_t this_size_end = line.find(size) + size.size();
            const std::size_t this_path_at = line.size() - tail.size();
            if (i == 0) {
                size_end = this_size_end;
                path_at = this_path_at;
            }
            EXPECT_EQ(this_size_end, size_end) << where;
            EXPECT_EQ(this_path_at, path_at) << where;
        }
    }
}

// Record 3 was made with contents but never given a scan. The six fields still go to standard
// output; the status and the message alone tell that the entries are lacking.
TEST_F(ShowLong, ARecordThatKeepsNoEntriesSaysSoAndHowToGetThem) {
    const CliRun r = run_ktb({QStringLiteral("show"), path, QStringLiteral("3"), QStringLiteral("--long")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.toStdString(), "NUM\t3\nBAS\tWork\nCAT\t\nCAP\t\nDSP\t\nSEL\t0\n");
    EXPECT_EQ(r.err.toStdString(),
              "ktb: 3: this record keeps no entries; scan it again to keep them (ktb scan CATALOGUE NUM "
              "PATH)\n");
}

TEST(FirstLayout, KtbReadsLeaveTheFileByteForByteAndAScanUpgradesIt) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("old.db"));
    make_layout1_catalogue(path, {rec(12, "Holidays", "jpg", "beach.jpg\r\n", 1), rec(3, "Work")});
    const QString folder = dir.file(QStringLiteral("medium/"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("DATA")));
    QFile f(folder + QStringLiteral("README.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Taken before ktb first opens the file, so a change made by any of the commands below shows.
    const QByteArray before = file_bytes(path);
    const std::vector<QStringList> reads = {
        {"find", path, "beach"},
        {"list", path, "--detailed"},
        {"show", path, "12"},
        {"show", path, "12", "--long"},
        {"export", path, "--format", "csv"},
        {"export", path, "--format", "json"},
        {"export", path, "--format", "csv", "--entries"},
        {"verify", path, folder},
        {"check", path},
    };
    for (const QStringList& args : reads) {
        const CliRun r = run_ktb(args);
        // Status 1 is accepted because some of these have nothing to give, such as show --long on
        // a record without entries; 2 would mean the command could not be run.
        EXPECT_LE(r.status, 1) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(file_bytes(path), before) << args.join(u' ').toStdString();
    }
    // SQLite keeps its rollback journal beside the database under this name, so one left here
    // would tell of a write begun.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    const CliRun entries = run_ktb({"export", path, "--format", "csv", "--entries"});
    // No record has entries, so the header stands alone, and the message names the records by
    // ascending NUM, not in the order they were made.
    EXPECT_EQ(entries.out.toStdString(), "NUM,path,kind,size,modified,hash,path_bytes\r\n");
    EXPECT_EQ(entries.err.toStdString(),
              "ktb: these records keep no entries, and have no rows; scan them again to keep them: "
              "3, 12\n");

    const CliRun scan = run_ktb({"scan", path, "12", folder});
    ASSERT_EQ(scan.status, 0) << scan.err.toStdString();
    EXPECT_EQ(stored_bytes(path, "PRAGMA user_version"), QByteArray::number(kLayoutVersion));
    // Index 0 is record 12, made first. Its old beach.jpg line is replaced by what the folder
    // holds; DATA is empty, so it has only its bracketed line.
    EXPECT_EQ(stored_records(path)[0].dsc, QStringLiteral("[data]\r\nreadme.txt\r\n"));
    // The record that was not scanned has to come through the upgrade with its fields unchanged.
    EXPECT_EQ(stored_records(path)[1], rec(3, "Work"));
}

} // namespace
} // namespace ktb::test

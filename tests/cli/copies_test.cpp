// ktb duplicates and ktb copies against a plain reference: what find -printf and xxh128sum say of the same
// trees, grouped by a few lines of awk; and the catalogues, records and folders that cannot be compared.
#include "core/catalogue/sqlite.h"
#include "support/cli_run.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace ktb::test {
namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

std::vector<std::string> lines_of(const QByteArray& text) {
    std::vector<std::string> out;
    std::istringstream in(text.toStdString());
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> fields_of(const std::string& line, char separator) {
    std::vector<std::string> out(1);
    for (const char c : line) {
        if (c == separator)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Each medium's files as find and xxh128sum see them, one line each: catalogue, number, size, hash ("-" for a
// medium scanned without hashes), path. `media` holds a line "catalogue number hashed folder" for each.
const char* const kListing = R"(
while read -r cat num hashed dir; do
  (cd "$dir" && find . -type f -printf '%s\t%P\n') | while IFS=$'\t' read -r size path; do
    hash=-
    [ "$hashed" = 1 ] && hash=$(xxh128sum "$dir/$path" | cut -d' ' -f1)
    printf '%s\t%s\t%s\t%s\t%s\n' "$cat" "$num" "$size" "$hash" "$path"
  done
done
)";

// The groups of duplicates: the same size and hash where both have a hash; a file without one joins the
// hashed files of its size and name when they have one content, else the files without a hash of its size and
// name. Empty files are left out. Prints "group basis size catalogue number path" for each file of a group
// held by two records.
const char* const kDuplicates = R"(
BEGIN { FS = OFS = "\t" }
$3 > 0 { n++; cat[n] = $1; num[n] = $2; size[n] = $3; hash[n] = $4; path[n] = $5
         name = $5; sub(/.*\//, "", name); low[n] = tolower(name) }
END {
  for (i = 1; i <= n; i++) if (hash[i] != "-") {
    key[i] = "H" size[i] " " hash[i]; nk = size[i] " " low[i]
    if (!(nk in content)) content[nk] = key[i]; else if (content[nk] != key[i]) content[nk] = "*"
  }
  for (i = 1; i <= n; i++) if (hash[i] == "-") {
    nk = size[i] " " low[i]
    if ((nk in content) && content[nk] != "*") { key[i] = content[nk]; bare[key[i]] = 1 } else key[i] = "N" nk
  }
  for (i = 1; i <= n; i++) {
    k = key[i]; r = cat[i] ":" num[i]
    if (!(k in first)) first[k] = r; else if (first[k] != r) shared[k] = 1
  }
  for (i = 1; i <= n; i++) if (key[i] in shared)
    print key[i], (substr(key[i], 1, 1) == "N" || (key[i] in bare)) ? "name+size" : "hash", size[i], cat[i], num[i], path[i]
}
)";

// The copies of each file of a folder, from its own listing (the first lines, catalogue "."), and the
// media's: by hash where the medium has hashes, else by size and name. Prints "path copies basis" for each.
const char* const kCopies = R"(
BEGIN { FS = OFS = "\t" }
{ name = $5; sub(/.*\//, "", name); low = tolower(name) }
$1 == "." { n++; path[n] = $5; size[n] = $3; hash[n] = $4; lname[n] = low; next }
$4 != "-" { held["H" $3 " " $4] = held["H" $3 " " $4] " " $1 ":" $2; next }
{ held["N" $3 " " low] = held["N" $3 " " low] " " $1 ":" $2; bare_media = 1 }
END {
  for (i = 1; i <= n; i++) {
    delete seen; copies = 0; named = 0
    m = split(held["H" size[i] " " hash[i]], a, " ")
    for (j = 1; j <= m; j++) if (!(a[j] in seen)) { seen[a[j]] = 1; copies++ }
    m = split(held["N" size[i] " " lname[i]], a, " ")
    for (j = 1; j <= m; j++) if (!(a[j] in seen)) { seen[a[j]] = 1; copies++; named = 1 }
    print path[i], copies, (named || (copies == 0 && bare_media)) ? "name+size" : "hash"
  }
}
)";

class Copies : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, bytes] : std::vector<std::pair<const char*, QByteArray>>{
                 {"m1/photos/beach.jpg", "beach-bytes-1"},
                 {"m1/photos/cat.jpg", "cat"},
                 {"m1/docs/report.pdf", "report v1"},
                 {"m1/film.mkv", "film-film-film"},
                 {"m1/empty.txt", ""},
                 {"m2/backup/beach.jpg", "beach-bytes-1"},
                 {"m2/backup/report-old.pdf", "report v1"},
                 {"m2/film.mkv", "FILM-FILM-FILM"}, // its name and size, another content
                 {"m2/empty.txt", ""},
                 {"m3/Cat.JPG", "cat"},
                 {"m3/notes.txt", "notes"},
                 {"m4/stuff/notes.txt", "NOTES"},
                 {"work/beach.jpg", "beach-bytes-1"},
                 {"work/cat.jpg", "cat"},
                 {"work/new.txt", "nowhere else"},
                 {"work/notes.txt", "12345"},
                 {"work/deep/report.pdf", "report v1"}})
            write(dir.file(QString::fromLatin1(name)), bytes);
        make_catalogue(first, {rec(1, QStringLiteral("One")), rec(2, QStringLiteral("Two"))});
        make_catalogue(second, {rec(7, QStringLiteral("Seven")), rec(8, QStringLiteral("Eight")),
                                rec(9, QStringLiteral("Never scanned"), {}, QStringLiteral("x\r\n"))});
        for (const auto& [catalogue, num, hashed, medium] :
             std::vector<std::tuple<QString, int, bool, const char*>>{{first, 1, true, "m1"},
                                                                      {first, 2, true, "m2"},
                                                                      {second, 7, false, "m3"},
                                                                      {second, 8, false, "m4"}}) {
            store_scan(catalogue, num, scan_of_folder(folder(medium).toStdString(), hashed));
            media += catalogue + u' ' + QString::number(num) + u' ' + QString::number(hashed) + u' ' +
                     folder(medium) + u'\n';
        }
    }
    QString folder(const char* name) const { return dir.file(QString::fromLatin1(name)); }
    // The reference: the listing of `listed`, then `script` over it.
    std::vector<std::string> reference(const QString& listed, const char* script) {
        const CliRun r = run_program(QStringLiteral("bash"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("printf '%s' \"$1\" | { %1 } | awk '%2'")
                                          .arg(QString::fromLatin1(kListing), QString::fromLatin1(script)),
                                      QStringLiteral("reference"), listed},
                                     QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return lines_of(r.out);
    }
    TempDir dir;
    QString first = dir.file(QStringLiteral("first.db"));
    QString second = dir.file(QStringLiteral("second.db"));
    QString media;
};

TEST_F(Copies, DuplicatesAsTheReferenceGroupsThemLargestRoomFirst) {
    const CliRun r = run_ktb({"duplicates", first, second, "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(),
              "ktb: " + second.toStdString() +
                  ": these records keep no entries and were not compared; scan them again to keep them: 9\n");
    const std::vector<std::string> csv = lines_of(r.out);
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv[0], "group,basis,size,catalogue,NUM,path");
    // Each group as the set of its files, basis and size with them.
    using Group = std::set<std::string>;
    std::map<std::string, Group> ours, theirs;
    std::vector<std::pair<std::string, std::int64_t>> rooms; // in the order ktb gives them
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string> f = fields_of(csv[i], ',');
        ASSERT_EQ(f.size(), 6U) << csv[i];
        ours[f[0]].insert(f[1] + " " + f[2] + " " + f[3] + " " + f[4] + " " + f[5]);
        if (rooms.empty() || rooms.back().first != f[0]) rooms.emplace_back(f[0], 0);
        rooms.back().second = std::stoll(f[2]) * static_cast<std::int64_t>(ours[f[0]].size() - 1);
    }
    for (const std::string& line : reference(media, kDuplicates)) {
        const std::vector<std::string> f = fields_of(line, '\t');
        ASSERT_EQ(f.size(), 6U) << line;
        theirs[f[0]].insert(f[1] + " " + f[2] + " " + f[3] + " " + f[4] + " " + f[5]);
    }
    std::set<Group> a, b;
    for (const auto& [k, g] : ours)
        a.insert(g);
    for (const auto& [k, g] : theirs)
        b.insert(g);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 4U);
    for (std::size_t i = 1; i < rooms.size(); ++i)
        EXPECT_GE(rooms[i - 1].second, rooms[i].second) << "group " << rooms[i].first;

    // As paragraphs: a line for the group, then one for each copy.
    const CliRun text = run_ktb({"duplicates", first, "--min-size", "10"});
    EXPECT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_EQ(text.out.toStdString(), "1: 2 copies of 13 bytes (same hash), 13 bytes beyond one\n" +
                                          first.toStdString() + "\t1\tOne\tphotos/beach.jpg\n" +
                                          first.toStdString() + "\t2\tTwo\tbackup/beach.jpg\n");
    EXPECT_EQ(run_ktb({"duplicates", first, "--min-size", "20"}).status, 1);
}

TEST_F(Copies, CopiesOfAFolderAsTheReferenceCountsThem) {
    for (const bool recursive : {false, true}) {
        QStringList args = {"copies", first, second, folder("work"), "--format", "csv"};
        if (recursive) args << QStringLiteral("--recursive");
        const CliRun r = run_ktb(args);
        // new.txt has no copy.
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        std::vector<std::string> csv = lines_of(r.out);
        ASSERT_FALSE(csv.empty());
        EXPECT_EQ(csv[0], "path,copies,basis,records");
        std::vector<std::string> ours;
        for (std::size_t i = 1; i < csv.size(); ++i) {
            const std::vector<std::string> f = fields_of(csv[i], ',');
            ASSERT_EQ(f.size(), 4U) << csv[i];
            // The records are named by catalogue when there are several.
            EXPECT_EQ(static_cast<std::size_t>(std::count(f[3].begin(), f[3].end(), ':')), std::stoul(f[1]))
                << csv[i];
            ours.push_back(f[0] + "\t" + f[1] + "\t" + f[2]);
        }
        // Held nowhere first.
        EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end(), [](const std::string& x, const std::string& y) {
            return std::stoi(fields_of(x, '\t')[1]) < std::stoi(fields_of(y, '\t')[1]);
        }));
        const QString listed = QStringLiteral(". 0 1 ") + folder("work") + u'\n' + media;
        std::vector<std::string> theirs = reference(listed, kCopies);
        if (!recursive)
            std::erase_if(theirs, [](const std::string& l) { return l.find('/') != std::string::npos; });
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(ours, theirs);
    }
    // One catalogue: the records by their numbers alone; every file held somewhere.
    const CliRun one = run_ktb({"copies", first, folder("work/deep")});
    EXPECT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_EQ(one.out.toStdString(), "report.pdf\t2\thash\t1 2\n");
}

TEST_F(Copies, WhatCannotBeReadIsNamedTheRestComparedStatusTwo) {
    const QString damaged = dir.file(QStringLiteral("damaged.db"));
    write(damaged, "not a catalogue");
    const CliRun d = run_ktb({"duplicates", damaged, first});
    EXPECT_EQ(d.status, 2);
    EXPECT_TRUE(d.out.startsWith("1: 2 copies of 13 bytes")) << d.out.toStdString();
    EXPECT_EQ(d.err.toStdString(),
              "ktb: " + damaged.toStdString() + ": this file is not a Kartabel catalogue\n");

    const CliRun busy_copies = [&] {
        sql::Database writer(first.toStdString(), sql::Database::Mode::ReadWrite);
        writer.exec("BEGIN EXCLUSIVE");
        return run_ktb({"copies", first, second, folder("work")});
    }();
    EXPECT_EQ(busy_copies.status, 2);
    EXPECT_NE(busy_copies.err.indexOf(first.toUtf8() + ": the catalogue is in use by another program"), -1)
        << busy_copies.err.toStdString();
    // The other catalogue was searched: notes.txt is there by name and size.
    EXPECT_NE(busy_copies.out.indexOf("notes.txt\t2\tname+size\t" + second.toUtf8() + ":7 " +
                                      second.toUtf8() + ":8"),
              -1)
        << busy_copies.out.toStdString();

    const CliRun missing = run_ktb({"copies", first, folder("nowhere")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_NE(missing.err.indexOf("this folder cannot be read"), -1) << missing.err.toStdString();
}

TEST_F(Copies, EveryCatalogueOfTheSettingsAndBadArguments) {
    const QString cfg = dir.file(QStringLiteral("ktb.cfg"));
    write(cfg, ("US\r\n" + second + " 1 0\r\n" + first + " 1 0\r\n").toUtf8());
    const CliRun every = run_ktb({"duplicates", "--every", "--settings", cfg, "--format", "csv"});
    EXPECT_EQ(every.status, 0) << every.err.toStdString();
    const CliRun both = run_ktb({"duplicates", second, first, "--format", "csv"});
    EXPECT_EQ(every.out, both.out);
    // A catalogue named and listed is searched once.
    EXPECT_EQ(run_ktb({"duplicates", first, "--every", "--settings", cfg, "--format", "csv"}).out.count('\n'),
              both.out.count('\n'));

    for (const QStringList& wrong : std::vector<QStringList>{{"duplicates"},
                                                             {"duplicates", first, "--min-size", "-1"},
                                                             {"duplicates", first, "--format", "json"},
                                                             {"copies", first},
                                                             {"copies", first, ""}}) {
        const CliRun r = run_ktb(wrong);
        EXPECT_EQ(r.status, 2) << wrong.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << wrong.join(u' ').toStdString();
    }
}

} // namespace
} // namespace ktb::test

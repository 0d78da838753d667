#pragma once
// Helpers that tests share: a temporary folder and small catalogues made in it.
#include "core/catalogue/entries.h"
#include "core/catalogue/record.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Lets test failures print Qt's strings readably.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace ktb::test {

// A record as a test writes it; empty texts are empty fields.
struct RecordSpec {
    std::optional<std::int64_t> num;
    QString bas, cat;
    std::optional<std::int64_t> cap, dsp;
    QString dsc;
    std::optional<std::int64_t> sel;
    bool operator==(const RecordSpec&) const = default;
};
void PrintTo(const RecordSpec& r, std::ostream* os);

// A record with a number, texts and a selection mark.
RecordSpec rec(std::int64_t num, const QString& bas, const QString& cat = {}, const QString& dsc = {},
               std::int64_t sel = 0);
// A record with every field set, the sizes too.
RecordSpec full(std::int64_t num, const QString& bas, const QString& cat, std::optional<std::int64_t> cap,
                std::optional<std::int64_t> dsp, const QString& dsc = {}, std::int64_t sel = 0);
// Every record of a catalogue file with its contents, in table order.
std::vector<RecordSpec> stored_records(const QString& path);

// Creates the catalogue `path` holding `records` in table order.
void make_catalogue(const QString& path, const std::vector<RecordSpec>& records);
// The same, laid out as the first layout of the file had it, before the catalogue kept what scans saw: the
// file an older Kartabel made, which the first write of this one upgrades.
void make_layout1_catalogue(const QString& path, const std::vector<RecordSpec>& records);
// The whole file's bytes.
QByteArray file_bytes(const QString& path);

// A scan of the tree whose entries are `paths`, in the walk's order: names joined by '/', a folder's ending
// in '/'. Its lines are those the walk makes of them; each file's size is its place in the walk times 1000.
ScannedMedium scan_of_tree(const std::vector<std::string>& paths);
// A scan of a small medium whose entries hold whatever a medium may give: names of any bytes (but those below
// 0x20, which a line of text cannot show, with `control_bytes` false), dates before 1970 and far off, sizes
// past 4 GiB, figures unknown, hashes, a link's target.
ScannedMedium awkward_scan(bool control_bytes = true);
// A file of a medium as a test lays it out: its path ('/' between names), its size and its content as one
// letter: files of one letter have one hash.
struct MediumFile {
    std::string path;
    std::int64_t size = 0;
    char content = 'a';
};
// A scan of a medium holding `files`, in their order, each folder they are in listed before them; with
// `hashed`, the hashes of their contents taken.
ScannedMedium scan_of_files(const std::vector<MediumFile>& files, bool hashed);
// What a scan sees of the folder `root` (a path as the system spells it), read with lstat, breadth first,
// each folder's entries in list order; with `hashed`, each file's hash taken by the content hasher.
ScannedMedium scan_of_folder(const std::string& root, bool hashed);
// Stores `scan` with the record numbered `num` of the catalogue `path`, as Post after a scan does.
void store_scan(const QString& path, std::int64_t num, const ScannedMedium& scan);
// Records with these numbers, nothing else set but SEL = sel.
std::vector<RecordSpec> numbered(const std::vector<std::int64_t>& nums, std::int64_t sel = 0);
// The NUM of every record of a catalogue file, in table order.
std::vector<std::int64_t> stored_numbers(const QString& path);
// Runs SQL on a catalogue file as another tool would.
void exec_sql(const QString& path, const char* sql);
// The first column of the first row a query gives, as the bytes stored (an integer in decimal).
QByteArray stored_bytes(const QString& path, const char* sql);
// Count of rows of a table of a catalogue file.
std::int64_t count_rows(const QString& path, const char* table);

// Writes other ids over those of some rows of a table of a catalogue file, as a damaged disk may: every row
// of the table sits in its first page, and each id in `changes` (old, new) is below 128, one byte of the
// page. Fails the test when the table is not so.
void garble_ids(const QString& path, const char* table, const std::vector<std::pair<int, int>>& changes);

// Caps the size of files this process may write, so that a write fails part way as on a full disk.
class FileSizeCap {
public:
    explicit FileSizeCap(long long bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    bool ok() const { return ok_; }

private:
    long long old_cur_ = 0, old_max_ = 0;
    void (*old_handler_)(int) = nullptr;
    bool ok_ = false;
};

// Runs `body` in a child process, a copy of this one, and waits for it to end: the status waitpid gives. A
// child that returns from `body` exits with status 0, one that throws with status 2; it may also kill itself,
// or be killed, part way.
int in_child_process(const std::function<void()>& body);

// The text of a PDF file laid out in columns as on the page (pdftotext -layout); pages end with a form feed.
QString pdf_text(const QString& pdf);
// A word of a PDF file and where it stands on its page, in points.
struct PdfWord {
    QString text;
    double x_min = 0, x_max = 0, y_min = 0;
};
// Every word of a PDF file, page after page (pdftotext -bbox).
std::vector<PdfWord> pdf_words(const QString& pdf);
// What pdffonts tells of the fonts a PDF file uses.
QString pdf_fonts(const QString& pdf);

// The lines of a record's contents, without their line ends.
std::vector<std::string> contents_lines(std::string_view contents);

// Texts of short and long lines (up to `longest` bytes) with every kind of line end, some with none at their
// end, and bytes above 0x7f among the letters.
std::vector<std::string> random_texts(unsigned seed, int count, int longest);

class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    // The folder with a trailing '/'.
    QString path() const { return dir_.path() + '/'; }
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir dir_;
};

} // namespace ktb::test

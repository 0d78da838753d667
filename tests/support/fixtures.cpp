/*
 * Makes the files and values the tests start from, and reads back what the program left. One group
 * writes catalogue files over direct SQL connections and reads them again as RecordSpec values, so
 * that a test can compare what it put in with what is stored. Another builds ScannedMedium values,
 * from lists of paths or from a real folder, in which entries name their parent by index and a
 * folder therefore comes before what it holds. The rest makes trouble on purpose (a file size
 * limit, altered row ids, a child process that may die) or runs the PDF tools and parses their
 * output. Functions that open a catalogue use a connection of their own and let it go before they
 * return.
 */
#include "support/fixtures.h"

#include "core/base/content_hash.h"
#include "core/base/directory.h"
#include "core/base/native_path.h"
#include "core/base/text_lines.h"
#include "core/catalogue/catalogue.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ktb::test {

namespace {
// An unset number is stored as NULL, which stays distinct from a stored 0.
void bind(sql::Statement& st, int index, const std::optional<std::int64_t>& v) {
    if (v)
        st.bind(index, *v);
    else
        st.bindNull(index);
}
// A null and an empty QString are both stored as NULL, so a test cannot use this to store a text
// of length zero.
void bind(sql::Statement& st, int index, const QString& v) {
    if (v.isEmpty()) {
        st.bindNull(index);
    } else {
        const QByteArray u = v.toUtf8();
        // The length goes along with the pointer, so a text with a NUL inside is handed over
        // whole.
        st.bind(index, std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
    }
}
} // namespace

namespace {
// All rows go in under one transaction, committed after the last of them. The order of `records`
// becomes the order of the ids SQLite gives out, and that is the table order the readers below
// sort by.
void insert_records(const QString& path, const std::vector<RecordSpec>& records) {
    sql::Database db(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
    sql::Transaction tx(db);
    for (const RecordSpec& r : records) {
        auto st =
            db.prepare("INSERT INTO record (NUM, BAS, CAT, CAP, DSP, SEL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        bind(st, 1, r.num);
        bind(st, 2, r.bas);
        bind(st, 3, r.cat);
        bind(st, 4, r.cap);
        bind(st, 5, r.dsp);
        bind(st, 6, r.sel);
        st.step();
        // A record without contents gets no row in `contents` at all, rather than a row holding
        // NULL.
        if (!r.dsc.isEmpty()) {
            auto c = db.prepare("INSERT INTO contents (id, DSC) VALUES (?1, ?2)");
            // The contents row takes the id the record has just been given. That shared id is the
            // only link between the two tables.
            c.bind(1, db.lastInsertId());
            bind(c, 2, r.dsc);
            c.step();
        }
    }
    tx.commit();
}
} // namespace

// The result of create, if any, is dropped at the end of its statement, before insert_records
// opens the file by itself.
void make_catalogue(const QString& path, const std::vector<RecordSpec>& records) {
    Catalogue::create(path);
    insert_records(path, records);
}

void make_layout1_catalogue(const QString& path, const std::vector<RecordSpec>& records) {
    {
        // The inner block ends this connection before insert_records opens its own.
        sql::Database db(native_path(path).toStdString(), sql::Database::Mode::Create);
        // The page size has to be set before the first table is written and outside a transaction,
        // since SQLite fixes it when the file takes shape. The two tables have the columns
        // insert_records names, so the same inserts serve this layout too.
        db.exec("PRAGMA page_size = 65536; PRAGMA application_id = 1263747632; PRAGMA user_version = 1;"
                "BEGIN;"
                "CREATE TABLE record (id INTEGER PRIMARY KEY, NUM INTEGER, BAS TEXT, CAT TEXT, CAP INTEGER,"
                " DSP INTEGER, SEL INTEGER);"
                "CREATE TABLE contents (id INTEGER PRIMARY KEY, DSC TEXT);"
                "CREATE VIEW catalogue AS SELECT r.NUM, r.BAS, r.CAT, r.CAP, r.DSP, c.DSC, r.SEL"
                " FROM record r LEFT JOIN contents c ON c.id = r.id ORDER BY r.id;"
                "COMMIT;");
    }
    insert_records(path, records);
}

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened from passing for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Handles the paths one by one, so a folder must stand before its contents. For "a/" and
// "a/B.txt", the first becomes entry 0 with the line "[a]"; the second becomes entry 1 with parent
// 0, size 1000 and the line "a\b.txt".
ScannedMedium scan_of_tree(const std::vector<std::string>& paths) {
    ScannedMedium scan;
    std::vector<std::string> folders; // the path of each entry that is a folder, by index
    for (const std::string& given : paths) {
        const bool folder = given.ends_with('/');
        const std::string path = folder ? given.substr(0, given.size() - 1) : given;
        const std::size_t slash = path.rfind('/');
        const std::string in = slash == std::string::npos ? std::string() : path.substr(0, slash);
        Entry e;
        e.name =
            slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
        e.kind = folder ? EntryKind::Folder : EntryKind::File;
        if (!in.empty()) {
            // Files are kept in `folders` as empty strings, and `in` is not empty here, so a file
            // can never be found as a parent.
            const auto it = std::find(folders.begin(), folders.end(), in);
            // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
            // this function has one to give.
            EXPECT_NE(it, folders.end()) << "no folder " << in << " before " << given;
            e.parent = static_cast<std::uint32_t>(it - folders.begin());
        }
        // The place is read before the entry is added, so it is the entry's own index. Folders
        // count as well, and a file that comes first has size 0.
        if (!folder) e.size = static_cast<std::int64_t>(scan.entries.size()) * 1000;
        e.modified = Timestamp{1700000000 + static_cast<std::int64_t>(scan.entries.size()), 0};
        scan.entries.add(e);
        // Pushed for files too, to keep the positions in `folders` equal to the indexes in
        // scan.entries.
        folders.push_back(folder ? path : std::string());
        // The line as the walk makes it: '\' between the names, the folder in brackets, in lower case.
        std::string line = in;
        std::replace(line.begin(), line.end(), '/', '\\');
        if (!line.empty()) line += '\\';
        line += folder ? "[" + std::string(e.name) + "]" : std::string(e.name);
        // Only the ASCII letters are lowered; bytes of other characters pass unchanged.
        for (char& c : line)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        scan.lines += line + "\r\n";
    }
    scan.medium.source = "/media/usb1";
    scan.medium.filesystem = "vfat";
    scan.medium.label = "HOLIDAYS";
    scan.medium.uuid = "1234-ABCD";
    scan.medium.scanned = Timestamp{1714566896, 0};
    tally(scan.medium, scan.entries);
    return scan;
}

// The entries are added in a fixed order (folder 0, big file 1, link 2, odd name 3, pipe 4), and
// the lines further down follow that order. A new entry needs its line at the same place, and one
// put before the folder would shift the parent index 0 that two of them use.
ScannedMedium awkward_scan(bool control_bytes) {
    ScannedMedium scan;
    // The bytes differ from one another (0, 17, 34 and so on, wrapping past 255), so a hash stored
    // in the wrong order or cut short does not compare equal.
    const auto hash_of = [](std::uint8_t first) {
        ContentHash h;
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] = static_cast<std::uint8_t>(first + i * 17);
        return h;
    };
    // Every byte but '/' and NUL in one name, which is no UTF-8 at all.
    std::string every;
    // With control bytes the name has 254 bytes, one below the 255 Linux allows for a name;
    // without them it has 223.
    for (int b = control_bytes ? 1 : 0x20; b < 256; ++b)
        if (b != '/') every += static_cast<char>(b);
    Entry folder;
    folder.name = "Fotos \xe9t\xe9"; // Latin-1, no UTF-8
    folder.kind = EntryKind::Folder;
    folder.modified = Timestamp{-1, 999999999}; // the last nanosecond before 1970
    scan.entries.add(folder);
    Entry big;
    big.name = "Été.MKV";
    big.kind = EntryKind::File;
    // Cut to 32 bits this size would read 7, so narrowing shows at once.
    big.size = (std::int64_t{5} << 32) + 7;     // past 4 GiB
    big.modified = Timestamp{-2208988800, 500}; // 1900-01-01, and 500 ns
    big.hash = hash_of(0);
    scan.entries.add(big);
    Entry link;
    link.name = "latest";
    link.kind = EntryKind::Link;
    link.size = 7;
    link.target = "Été.MKV";
    link.modified = Timestamp{253402300800, 0}; // 10000-01-01
    scan.entries.add(link);
    Entry odd;
    odd.name = every;
    odd.parent = 0;
    odd.kind = EntryKind::File; // no size, no date: the file vanished during the walk
    scan.entries.add(odd);
    Entry fifo;
    fifo.name = "pipe";
    fifo.parent = 0;
    fifo.kind = EntryKind::Other;
    // Half of the least value is far outside any calendar, yet leaves room to add or subtract an
    // offset without overflow.
    fifo.modified = Timestamp{std::numeric_limits<std::int64_t>::min() / 2, 1};
    scan.entries.add(fifo);
    // The lines are UTF-8, as the walk makes them of names that are not.
    for (const char* line : {"[fotos \uFFFDt\uFFFD]", "Été.mkv", "latest", "fotos \uFFFDt\uFFFD\\?",
                             "fotos \uFFFDt\uFFFD\\pipe"})
        scan.lines += std::string(line) + "\r\n";
    // The path and the label hold Latin-1 bytes too, so text that is not UTF-8 reaches the
    // medium's own fields and not only the names.
    scan.medium.source = "/home/me/disques/cl\xe9.iso";
    scan.medium.kind = MediumKind::Image;
    scan.medium.filesystem = "iso9660";
    scan.medium.label = "CL\xc9";
    scan.medium.uuid = "2024-05-01-12-34-56-00";
    scan.medium.scanned = Timestamp{1714566896, 123456789};
    // The medium counts as hashed although only the big file carries a hash, so both cases occur
    // in one scan.
    scan.medium.hashed = true;
    tally(scan.medium, scan.entries);
    return scan;
}

// Folders are made on demand from the files' paths. A single file "a/b/c" gives entries a (0), b
// (1, parent 0) and c (2, parent 1); a later "a/d" finds a in the map and adds only itself.
ScannedMedium scan_of_files(const std::vector<MediumFile>& files, bool hashed) {
    ScannedMedium scan;
    std::map<std::string, std::uint32_t> folders;
    // The entry of a folder, its own folders first.
    const std::function<std::uint32_t(const std::string&)> folder = [&](const std::string& path) {
        // The end of the recursion: an empty path is the root, which has no entry.
        if (path.empty()) return Entry::kInRoot;
        if (const auto it = folders.find(path); it != folders.end()) return it->second;
        const std::size_t slash = path.rfind('/');
        Entry e;
        // The parent is made first, so its index is known and lower than that of the folder
        // itself. The call may add entries, hence it stands before the add below.
        e.parent = folder(slash == std::string::npos ? std::string() : path.substr(0, slash));
        e.name =
            slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
        e.kind = EntryKind::Folder;
        const std::uint32_t at = scan.entries.add(e);
        folders.emplace(path, at);
        scan.lines += std::string(e.name) + "\r\n";
        return at;
    };
    for (const MediumFile& f : files) {
        const std::size_t slash = f.path.rfind('/');
        Entry e;
        e.parent = folder(slash == std::string::npos ? std::string() : f.path.substr(0, slash));
        e.name = slash == std::string::npos ? std::string_view(f.path)
                                            : std::string_view(f.path).substr(slash + 1);
        e.kind = EntryKind::File;
        e.size = f.size;
        e.modified = Timestamp{1700000000, 0};
        if (hashed) {
            ContentHash h;
            // Each byte of the hash is the letter itself, 0x61 for 'a', so equal letters give
            // equal hashes whatever the sizes are.
            h.fill(static_cast<std::uint8_t>(f.content));
            e.hash = h;
        }
        scan.entries.add(e);
        // The lines need only be one for each entry, each its own.
        scan.lines += f.path + "\r\n";
    }
    scan.medium.source = "/media/usb1";
    scan.medium.hashed = hashed;
    tally(scan.medium, scan.entries);
    return scan;
}

ScannedMedium scan_of_folder(const std::string& root, bool hashed) {
    ScannedMedium scan;
    struct Folder {
        std::string path;
        std::uint32_t index;
    };
    // Folders still to be read, first in, first out: this is what makes the walk breadth first.
    std::deque<Folder> queue{{root, Entry::kInRoot}};
    const std::atomic<bool> never{false};
    while (!queue.empty()) {
        // A copy, since pop_front destroys the element.
        const Folder at = queue.front();
        queue.pop_front();
        for (const DirEntry& d : read_directory(at.path)) {
            const std::string path = at.path + "/" + d.name;
            struct stat st {};
            // lstat describes a link itself instead of what it points to. A link to a folder is
            // thus a Link, is not queued, and cannot lead the walk round in a circle.
            EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
            Entry e;
            e.name = d.name;
            e.parent = at.index;
            e.kind = S_ISDIR(st.st_mode)   ? EntryKind::Folder
                     : S_ISREG(st.st_mode) ? EntryKind::File
                     : S_ISLNK(st.st_mode) ? EntryKind::Link
                                           : EntryKind::Other;
            if (!S_ISDIR(st.st_mode)) e.size = st.st_size;
            e.modified = Timestamp{st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
            // Only regular files are opened; opening a pipe for reading would block until some
            // writer came.
            if (hashed && S_ISREG(st.st_mode)) {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                EXPECT_GE(fd, 0) << path;
                if (fd >= 0) {
                    e.hash = hash_descriptor(fd, never, {});
                    ::close(fd);
                }
            }
            const std::uint32_t index = scan.entries.add(e);
            // Queued after the add, as the children need the index the folder was given.
            if (S_ISDIR(st.st_mode)) queue.push_back({path, index});
        }
    }
    scan.lines = std::string();
    // The lines are made after the walk, one for each entry in index order, so the two stay in
    // step.
    for (std::size_t i = 0; i < scan.entries.size(); ++i)
        scan.lines += entry_path(scan.entries, i) + "\r\n";
    scan.medium.source = root;
    scan.medium.hashed = hashed;
    tally(scan.medium, scan.entries);
    return scan;
}

// Goes through the catalogue's own update with no field changes, so only the scan is handed over
// as new. When several records share the number, the first in the view takes it.
void store_scan(const QString& path, std::int64_t num, const ScannedMedium& scan) {
    const auto c = Catalogue::open(path);
    for (const Row& r : c->rows(ViewKind::FullOrdered)) {
        if (r.num != num) continue;
        c->update(r.id, *c->stored(r.id), FieldChanges{}, &scan);
        // Leaves at once, so the loop never goes on over rows read before the update.
        return;
    }
    ADD_FAILURE() << "no record " << num << " in " << path.toStdString();
}

void exec_sql(const QString& path, const char* sql) {
    sql::Database db(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
    db.exec(sql);
}

// Only the soft limit is lowered: an unprivileged process may raise it again up to the hard limit,
// which the destructor relies on. The limit holds for each file of the whole process, not for a
// total.
FileSizeCap::FileSizeCap(long long bytes) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    old_cur_ = static_cast<long long>(old.rlim_cur);
    old_max_ = static_cast<long long>(old.rlim_max);
    // Ignored before the limit falls, since SIGXFSZ ends the process by default. Ignored, it lets
    // the write fail with EFBIG, which the code under test can handle.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = old;
    cap.rlim_cur = static_cast<rlim_t>(bytes);
    ok_ = setrlimit(RLIMIT_FSIZE, &cap) == 0;
}

// The limit goes back before the handler does, so the default action is never in force under the
// lowered limit. Nested caps must end in reverse order, as each restores what it found.
FileSizeCap::~FileSizeCap() {
    const rlimit old{static_cast<rlim_t>(old_cur_), static_cast<rlim_t>(old_max_)};
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler_);
}

// Edits the table's b-tree page directly, which SQL would not allow without moving rows. The
// connection is closed before the file is opened raw, and the page is written back only when every
// change has found its row.
void garble_ids(const QString& path, const char* table, const std::vector<std::pair<int, int>>& changes) {
    std::int64_t root = 0, page_size = 0;
    {
        sql::Database db(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
        auto st = db.prepare(
            (std::string("SELECT rootpage FROM sqlite_master WHERE name = '") + table + "'").c_str());
        ASSERT_TRUE(st.step());
        root = st.int64(0);
        page_size = db.pragmaInt("page_size");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1: root page 2 with pages of 65536 bytes begins at byte 65536.
    ASSERT_TRUE(f.seek((root - 1) * page_size));
    QByteArray page = f.read(page_size);
    // Read as unsigned, because a plain char may be negative from 0x80 up and would spoil the
    // shifts and comparisons.
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(page[at]); };
    // 0x0D marks a leaf page of a table. A table that has outgrown one page has an interior page
    // as its root, with no rows in it.
    ASSERT_EQ(byte(0), 0x0D) << "the rows of " << table << " do not fit in one page";
    const int cells = byte(3) << 8 | byte(4);
    int changed = 0;
    for (int i = 0; i < cells; ++i) {
        // The two-byte cell offsets, high byte first, begin after the 8-byte header of the leaf.
        qsizetype at = byte(8 + 2 * i) << 8 | byte(9 + 2 * i);
        // The size is a varint, whose bytes have the top bit set except the last. A size of 200 is
        // stored as 0x81 0x48: the loop passes the first, the step after it the second, and `at`
        // stands on the id.
        while (byte(at) & 0x80) // the size of the row
            ++at;
        ++at;
        for (const auto& [from, to] : changes)
            if (byte(at) == from) {
                page[at] = static_cast<char>(to);
                ++changed;
                // One change for each row, so {1, 2} with {2, 1} swaps two ids instead of turning
                // the first one back.
                break;
            }
    }
    ASSERT_EQ(changed, static_cast<int>(changes.size()));
    ASSERT_TRUE(f.seek((root - 1) * page_size));
    ASSERT_EQ(f.write(page), page_size);
}

// The child works on a copy of memory: failures googletest records there, and variables `body`
// sets, do not reach the parent. `body` has to tell its outcome by throwing, by its exit or
// through a file.
int in_child_process(const std::function<void()>& body) {
    // Empties the stdio buffers first, or the child would inherit pending output and could write
    // it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        // Nothing may escape, or the child would unwind into the test runner and carry on with the
        // tests as a second process.
        try {
            body();
        } catch (...) {
            code = 2;
        }
        // No handlers of the parent's run, no flushing of its buffers a second time.
        std::_Exit(code);
    }
    // Stays -1 when fork fails. Otherwise it is the raw wait status, to be read with WIFEXITED and
    // its kin.
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return status;
}

namespace {
// Failure comes back as text, so that a test comparing the output shows the reason. A program that
// cannot start and one still running after 60 seconds both make waitForFinished return false.
QString run_tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdf_text(const QString& pdf) {
    return run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

std::vector<PdfWord> pdf_words(const QString& pdf) {
    const QString html =
        run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The groups are xMin, yMin, xMax and the text; yMax is matched but not kept.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    std::vector<PdfWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(4);
        // "&amp;" is replaced last: "&amp;lt;" stands for the text "&lt;", and would end up as "<"
        // the other way round.
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // PdfWord holds x_max before y_min, hence group 3 before group 2.
        out.push_back({text, m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

QString pdf_fonts(const QString& pdf) {
    return run_tool(QStringLiteral("pdffonts"), {pdf});
}

std::vector<RecordSpec> numbered(const std::vector<std::int64_t>& nums, std::int64_t sel) {
    std::vector<RecordSpec> out;
    for (auto n : nums) {
        RecordSpec r;
        r.num = n;
        r.sel = sel;
        out.push_back(r);
    }
    return out;
}

// googletest finds this overload through the namespace of RecordSpec. An unset number prints as
// "-", so it can be told from 0 in a failure.
void PrintTo(const RecordSpec& r, std::ostream* os) {
    auto n = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("-"); };
    *os << "{NUM " << n(r.num) << ", BAS \"" << r.bas.toStdString() << "\", CAT \"" << r.cat.toStdString()
        << "\", CAP " << n(r.cap) << ", DSP " << n(r.dsp) << ", DSC \"" << r.dsc.toStdString() << "\", SEL "
        << n(r.sel) << "}";
}

// CAP and DSP stay unset, which stores them as NULL; full() adds them.
RecordSpec rec(std::int64_t num, const QString& bas, const QString& cat, const QString& dsc,
               std::int64_t sel) {
    RecordSpec r;
    r.num = num;
    r.bas = bas;
    r.cat = cat;
    r.dsc = dsc;
    r.sel = sel;
    return r;
}

RecordSpec full(std::int64_t num, const QString& bas, const QString& cat, std::optional<std::int64_t> cap,
                std::optional<std::int64_t> dsp, const QString& dsc, std::int64_t sel) {
    RecordSpec r = rec(num, bas, cat, dsc, sel);
    r.cap = cap;
    r.dsp = dsp;
    return r;
}

// The LEFT JOIN keeps records that have no contents row. The columns are selected in the order of
// RecordSpec's fields, which the braces below rely on.
std::vector<RecordSpec> stored_records(const QString& path) {
    sql::Database db(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
    auto st = db.prepare("SELECT r.NUM, r.BAS, r.CAT, r.CAP, r.DSP, c.DSC, r.SEL FROM record r "
                         "LEFT JOIN contents c ON c.id = r.id ORDER BY r.id");
    auto integer = [&](int col) { return st.isNull(col) ? std::nullopt : std::optional(st.int64(col)); };
    auto text = [&](int col) {
        const std::string_view t = st.text(col);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    };
    std::vector<RecordSpec> out;
    while (st.step())
        out.push_back(RecordSpec{integer(0), text(1), text(2), integer(3), integer(4), text(5), integer(6)});
    return out;
}

// A query without rows gives an empty array, the same as an empty value does.
QByteArray stored_bytes(const QString& path, const char* sql) {
    sql::Database db(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
    auto st = db.prepare(sql);
    if (!st.step()) return {};
    const sql::Value v = st.value(0);
    return v.type == 1 ? QByteArray::number(static_cast<qlonglong>(v.integer))
                       : QByteArray(v.bytes.data(), static_cast<qsizetype>(v.bytes.size()));
}

std::vector<std::int64_t> stored_numbers(const QString& path) {
    sql::Database db(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
    auto st = db.prepare("SELECT NUM FROM record ORDER BY id");
    std::vector<std::int64_t> out;
    while (st.step())
        out.push_back(st.int64(0));
    return out;
}

std::int64_t count_rows(const QString& path, const char* table) {
    sql::Database db(native_path(path).toStdString(), sql::Database::Mode::ReadWrite);
    // The table name is joined into the text because SQLite takes no parameter in that place.
    auto st = db.prepare((std::string("SELECT COUNT(*) FROM ") + table).c_str());
    return st.step() ? st.int64(0) : -1;
}

// The seed settles the whole sequence, so a failing text can be made again. `longest` must be at
// least 1, as it is used as a divisor.
std::vector<std::string> random_texts(unsigned seed, int count, int longest) {
    std::mt19937 rng(seed);
    const char* ends[] = {"\r\n", "\r", "\n", "\n\r"};
    std::vector<std::string> texts;
    for (int t = 0; t < count; ++t) {
        std::string text;
        const int lines = static_cast<int>(rng() % 12);
        for (int l = 0; l < lines; ++l) {
            // About one line in ten may reach `longest` - 1 bytes; the others stay below 40.
            const int length = static_cast<int>(rng() % (rng() % 10 == 0 ? longest : 40));
            for (int i = 0; i < length; ++i)
                text += static_cast<char>(i % 5 == 0 ? 0x80 + rng() % 0x80 : 'a' + rng() % 26);
            // Each line but the last gets an end, the last one about half the time. Since lines
            // may be empty, a "\r" and a "\n" can meet and form one end.
            if (l + 1 < lines || rng() % 2) text += ends[rng() % 4];
        }
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> contents_lines(std::string_view contents) {
    std::vector<std::string> out;
    for_each_line(contents, [&](std::string_view line) { out.emplace_back(line); });
    return out;
}

} // namespace ktb::test

// Makes catalogues of removable media filled with the file lists such media carry: nested folders of photos,
// music, sources and papers, stored as contents lines below the volume root.
#include "bench.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/search_index.h"
#include "core/catalogue/sqlite.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace ktb::bench {

namespace {

// Small and fast; the same seed gives the same catalogue.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    // The state moves on by a fixed odd step and the lines after it only scramble a copy, so any
    // seed works, 0 included. The unsigned wraparound is intended.
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be 0. The slight bias of the remainder does not matter for the
    // small ranges asked for here.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // below(100) gives 0 to 99, so chance(12) holds for 0 to 11, 12 draws in 100; 0 never holds
    // and 100 always does.
    bool chance(unsigned percent) { return below(100) < percent; }
    // Every place in the array is equally likely, so a value listed several times comes up that
    // much more often.
    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& a) { return a[below(N)]; }

private:
    // The only state. Every draw moves it, so adding, dropping or reordering a draw changes all
    // that is generated after it from the same seed.
    std::uint64_t s_;
};

// No word holds the letter q, so kAbsentText (which does) can never appear.
constexpr std::array kWords{
    "photos",  "music",    "video",   "docs",    "backup",  "projects", "games",   "downloads", "work",
    "archive", "invoices", "letters", "drivers", "tools",   "fonts",    "lib",     "include",   "assets",
    "data",    "old",      "misc",    "scans",   "travel",  "family",   "school",  "reports",   "holiday",
    "summer",  "winter",   "spring",  "autumn",  "beach",   "mountain", "wedding", "birthday",  "garden",
    "house",   "car",      "budget",  "taxes",   "notes",   "recipes",  "manual",  "setup",     "install",
    "config",  "readme",   "license", "changes", "main",    "window",   "dialog",  "view",      "model",
    "util",    "string",   "parser",  "lexer",   "render",  "engine",   "sound",   "image",     "texture",
    "level",   "map",      "player",  "enemy",   "menu",    "save",     "profile", "user",      "guide",
    "report",  "summary",  "invoice", "letter",  "draft",   "final",    "copy",    "new",       "test",
    "sample",  "demo",     "track",   "album",   "live",    "remix",    "intro",   "theme",     "cover",
    "thumb",   "icon",     "logo",    "banner",  "paper",   "thesis",   "chapter", "slides",    "lecture",
    "exam",    "homework", "client",  "server",  "network", "database", "index",   "cache",     "temp",
    "log",     "error",    "debug",   "release", "build",   "bin",      "obj",     "res",       "help",
    "source",  "widget",   "printer", "scanner"};

// Joined into made-up names; like the words, they must stay free of the letter q.
constexpr std::array kSyllables{"ka",  "ro",  "mi",  "ne",  "to",   "la",  "vi",  "so",
                                "der", "ban", "tel", "mor", "pin",  "gra", "lu",  "sen",
                                "dor", "fi",  "ba",  "ke",  "stel", "mar", "ven", "ur"};

// Repeats are weights: jpg fills 3 of the 40 places. The search for "jpg" in measure_find_all
// relies on it being frequent enough to reach the limit of matches.
constexpr std::array kExtensions{"jpg",  "jpg", "jpg", "png", "gif", "bmp", "txt", "txt", "doc",  "docx",
                                 "pdf",  "pdf", "xls", "mp3", "mp3", "mp3", "wav", "ogg", "flac", "avi",
                                 "mkv",  "mp4", "cpp", "cpp", "h",   "h",   "c",   "py",  "js",   "css",
                                 "html", "exe", "dll", "zip", "rar", "ini", "bat", "log", "xml",  "json"};

constexpr std::array kCounters{"img_", "dsc", "p", "track_", "scan_", "page_", "vid_", "cd"};

constexpr std::array kLabels{"Photos",  "Music",  "Backup",  "Projects", "Games",  "Archive",
                             "Sources", "Papers", "Drivers", "Travel",   "Family", "Work"};
constexpr std::array kCategories{"photo", "music", "backup", "work", "games", "system", "video", "misc"};
// Each must be above 0, as it also bounds the draw of the record's DSP.
constexpr std::array<std::int64_t, 5> kCapacities{650, 700, 4700, 8500, 25000};

// `width` is a minimum filled with zeros, not a limit: 7 at width 4 gives 0007, 12345 stays 12345.
// The buffer has room for the 20 digits of the largest 64-bit value.
void append_number(std::string& s, std::size_t value, int width) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*zu", width, value);
    s += buf;
}

void append_syllables(std::string& s, Rng& rng) {
    // The count, 2 to 4, is drawn once, before the syllables are.
    for (std::size_t n = 2 + rng.below(3); n > 0; --n)
        s += rng.pick(kSyllables);
}

// Cases 0 to 3 come up once in six each; the single word takes the other two, a third of all
// folders. Names may repeat, even within one parent.
std::string folder_name(Rng& rng) {
    std::string s;
    switch (rng.below(6)) {
    case 0:
        append_number(s, 1995 + rng.below(30), 4);
        break;
    case 1:
        // A year from 1995 to 2024 and a month from 01 to 12, as 2003_07.
        append_number(s, 1995 + rng.below(30), 4);
        s += '_';
        append_number(s, 1 + rng.below(12), 2);
        break;
    case 2:
        s += rng.pick(kWords);
        s += '_';
        s += rng.pick(kWords);
        break;
    case 3:
        append_syllables(s, rng);
        break;
    default:
        s += rng.pick(kWords);
        break;
    }
    return s;
}

std::string file_name(Rng& rng) {
    std::string s;
    // Two of the seven draws give a counter name such as img_0042, the commonest kind; the others
    // have one each.
    switch (rng.below(7)) {
    case 0:
    case 1:
        s += rng.pick(kCounters);
        append_number(s, rng.below(10000), 4);
        break;
    case 2:
        s += rng.pick(kWords);
        s += '_';
        s += rng.pick(kWords);
        break;
    case 3:
        s += rng.pick(kWords);
        // Width 1 adds no zeros, so the number follows the word as it is: report7.
        append_number(s, rng.below(1000), 1);
        break;
    case 4:
        append_syllables(s, rng);
        break;
    case 5:
        s += rng.pick(kWords);
        s += '_';
        append_number(s, 1995 + rng.below(30), 4);
        break;
    default:
        s += rng.pick(kWords);
        break;
    }
    s += '.';
    s += rng.pick(kExtensions);
    return s;
}

// The contents of one volume: `lines` lines joined by CR LF, folders opened as `parent\[name]` before the
// files in them.
std::string volume_contents(Rng& rng, std::int64_t lines) {
    constexpr std::size_t kMaxLine = 255;
    constexpr std::size_t kMaxDepth = 6;
    std::string out;
    // While a folder is open, its last value equals path.size(). After docs and then 2003_07
    // inside it, path is docs\2003_07 and ends holds 4 and 12.
    std::vector<std::size_t> ends; // length of the folder path at each depth
    std::string path;              // current folder below the root, without a trailing '\'
    std::string line;
    // Only a line put out counts; the turns that step up a folder do not, so the result has
    // exactly `lines` lines, and is empty for 0.
    for (std::int64_t written = 0; written < lines;) {
        if (!ends.empty() && rng.chance(12)) {
            ends.pop_back();
            // Cutting to the parent's length takes the backslash away with the name: 12 back to 4
            // leaves docs.
            path.resize(ends.empty() ? 0 : ends.back());
            continue;
        }
        line = path;
        if (!line.empty()) line += '\\';
        // Folders are likelier at the root, 40 in 100 against 14, so that the tree gets going; six
        // levels down only files are made.
        const bool folder = ends.size() < kMaxDepth && rng.chance(ends.empty() ? 40 : 14);
        const std::string name = folder ? folder_name(rng) : file_name(rng);
        if (folder) {
            // Brackets go round the last name only and never into path: docs\[2003_07] is followed
            // by docs\2003_07\img_0042.jpg.
            line += '[';
            line += name;
            line += ']';
        } else {
            line += name;
        }
        // The name is dropped and the walk steps up a folder. A folder must be open for that,
        // which holds because a lone name at the root is far shorter than the limit.
        if (line.size() > kMaxLine) {
            ends.pop_back();
            path.resize(ends.empty() ? 0 : ends.back());
            continue;
        }
        // Put before every line but the first, so the contents do not end in a line break;
        // catalogue_counts adds 1 for that last line.
        if (written > 0) out += "\r\n";
        out += line;
        ++written;
        if (folder) {
            if (!path.empty()) path += '\\';
            path += name;
            ends.push_back(path.size());
        }
    }
    return out;
}

// Puts a line naming a file after kManyText in place of line `k` of `contents`, so that one line holds it.
void mark_line(std::string& contents, std::size_t k, std::int64_t num) {
    // For num 7 the name ends in _00007.txt. A line is replaced, not added, so the line count the
    // reuse check expects still holds.
    std::string line = std::string(kManyText) + '_';
    append_number(line, static_cast<std::size_t>(num), 5);
    put_line(contents, k, line + ".txt");
}

// Counts what a catalogue holds: its records, and the contents lines of them all.
struct Counts {
    std::int64_t records = 0, lines = 0;
};

// Returns zeros for a catalogue that is not to be reused; they differ from the shape's counts, so
// already_there turns it down.
Counts catalogue_counts(const std::string& path) {
    Counts c;
    sql::Database db(path, sql::Database::Mode::ReadWrite);
    // A catalogue laid out otherwise than the program makes them now is made again.
    if (db.pragmaInt("page_size") != kPageSize || db.pragmaInt("user_version") != kLayoutVersion ||
        !search_index_whole(db))
        return c;
    sql::Statement records(db, "SELECT COUNT(*) FROM record");
    if (records.step()) c.records = records.int64(0);
    sql::Statement contents(db, "SELECT DSC FROM contents");
    while (contents.step()) {
        const std::string_view dsc = contents.text(0);
        // One line more than there are line feeds: "a\r\nb" has one and counts 2. Empty contents
        // count 0, not 1.
        if (!dsc.empty()) c.lines += 1 + std::count(dsc.begin(), dsc.end(), '\n');
    }
    return c;
}

bool already_there(const std::string& dir, const Shape& shape) {
    namespace fs = std::filesystem;
    if (!fs::exists(catalogue_path(dir, shape)) || !fs::exists(text_path(dir, shape))) return false;
    try {
        const Counts c = catalogue_counts(catalogue_path(dir, shape));
        const std::int64_t want = shape.records * shape.lines;
        // The text file is read through only when the catalogue's own counts match.
        return c.records == shape.records && c.lines == want && text_lines(text_path(dir, shape)) == want;
    } catch (const std::exception&) {
        // A damaged or unreadable catalogue counts as absent and is made again, rather than ending
        // the run.
        return false;
    }
}

} // namespace

// `k` counts from 0 and must be below the number of lines; it is not checked.
void put_line(std::string& contents, std::size_t k, const std::string& line) {
    std::size_t begin = 0;
    for (; k > 0; --k)
        begin = contents.find("\r\n", begin) + 2;
    // The last line has no CR LF after it: find then gives npos, which min brings down to the end
    // of the text.
    const std::size_t end = std::min(contents.find("\r\n", begin), contents.size());
    contents.replace(begin, end - begin, line);
}

std::string medium_contents(std::uint64_t seed, std::int64_t lines) {
    Rng rng(seed);
    return volume_contents(rng, lines);
}

std::int64_t text_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(1 << 20);
    std::int64_t n = 0;
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // gcount, not the buffer's size, bounds the count, as the last block is usually short. A
        // file that cannot be opened gives 0.
        n += std::count(buf.begin(), buf.begin() + in.gcount(), '\n');
    }
    return n;
}

std::string table_name(const Shape& shape) {
    return std::string("bench_") + shape.tag;
}

// `dir` is put in front as it is, so it must end in a slash.
std::string catalogue_path(const std::string& dir, const Shape& shape) {
    return dir + table_name(shape) + ".db";
}

std::string text_path(const std::string& dir, const Shape& shape) {
    return dir + table_name(shape) + ".txt";
}

// Returns true when it made the files and false when those there could be reused. Both are made
// again together, so the text stays the same lines as the catalogue.
bool ensure_generated(const std::string& dir, const Shape& shape) {
    namespace fs = std::filesystem;
    if (already_there(dir, shape)) return false;
    fs::create_directories(dir);
    const std::string db_file = catalogue_path(dir, shape);
    const std::string txt_file = text_path(dir, shape);
    fs::remove(db_file);
    // SQLite would take a journal left beside the new file for its own and could roll it back into
    // it.
    fs::remove(db_file + "-journal");
    fs::remove(txt_file);

    // Depends on the shape alone, so a catalogue made again has the same records and contents.
    Rng rng(static_cast<std::uint64_t>(shape.tag) * 7919 + static_cast<std::uint64_t>(shape.lines));
    std::vector<std::int64_t> order(static_cast<std::size_t>(shape.records));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::int64_t>(i) + 1;
    // Each place swaps with one up to 63 further on, held to the last. Every number still occurs
    // once, but records are no longer stored in the order of NUM.
    if (shape.shuffled)
        for (std::size_t i = 0; i < order.size(); ++i)
            std::swap(order[i], order[std::min(order.size() - 1, i + rng.below(64))]);

    // Written under a temporary name first, so that an interrupted run leaves no half catalogue behind.
    const std::string part = db_file + ".part";
    fs::remove(part);
    Catalogue::create(QString::fromStdString(part));
    {
        sql::Database db(part, sql::Database::Mode::ReadWrite);
        std::ofstream text(txt_file, std::ios::binary);
        // One transaction for all records spares SQLite a sync to disk for each.
        sql::Transaction tx(db);
        // The search index is built once the contents are in, as the upgrade of an older catalogue builds it.
        drop_search_index(db);
        sql::Statement add_record(
            db, "INSERT INTO record (NUM, BAS, CAT, CAP, DSP, SEL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        sql::Statement add_contents(db, "INSERT INTO contents (id, DSC) VALUES (?1, ?2)");
        std::string bas, lines;
        for (const std::int64_t num : order) {
            bas = rng.pick(kLabels);
            bas += ' ';
            append_number(bas, static_cast<std::size_t>(num), 5);
            const std::int64_t cap = rng.pick(kCapacities);
            // SQLite takes new values for a statement that has been stepped only after a reset.
            add_record.reset();
            add_record.bind(1, num);
            add_record.bind(2, bas);
            add_record.bind(3, rng.pick(kCategories));
            add_record.bind(4, cap);
            // From 0 to one below the capacity: 0 to 649 for 650.
            add_record.bind(5, static_cast<std::int64_t>(rng.below(static_cast<std::size_t>(cap))));
            add_record.bind(6, std::int64_t{rng.chance(10) ? 1 : 0});
            add_record.step();

            std::string dsc = volume_contents(rng, shape.lines);
            // Odd numbers only: of 1000 records, 500 get the line, the records / 2 that
            // measure_find_all expects.
            if (shape.marked && num % 2 == 1)
                mark_line(dsc, rng.below(static_cast<std::size_t>(shape.lines)), num);
            add_contents.reset();
            // Ties the contents to the record just inserted, so no other insert may come between
            // the two.
            add_contents.bind(1, db.lastInsertId());
            add_contents.bind(2, dsc);
            add_contents.step();

            lines.clear();
            // The text file has bare line feeds, and one more after each volume, so every contents
            // line is one line to grep and to text_lines.
            for (const char c : dsc)
                if (c != '\r') lines += c;
            lines += '\n';
            text.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        }
        create_search_index(db);
        fill_search_index(db);
        tx.commit();
        // Thrown before the rename, so no catalogue stands under the final name and the next run
        // makes both files again.
        if (!text) throw std::runtime_error(txt_file + ": cannot write");
    }
    // Comes after the block above has closed the database and the text file; from here on
    // already_there can find the pair.
    fs::rename(part, db_file);
    return true;
}

} // namespace ktb::bench

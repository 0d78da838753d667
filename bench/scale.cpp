// The scale of a heavy user: some 2,000 media in 40 catalogues, 50 million contents lines, searched as the
// person types. Each figure is the best of several runs taken in turns with its references, so that a burst
// of other work on the machine weighs on none alone.
#include "scale.h"
#include "bench.h"
#include "findall.h"
#include "memory.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/search_index.h"
#include "core/catalogue/sqlite.h"
#include "core/settings/cfg_file.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Builds a fixed set of 40 catalogues, a text file of the same lines and a settings file that
// lists them, then times searches and writes on them and prints each figure beside its references.
// The making runs this same program again as child processes, which scale_child recognises by
// their first argument, so four catalogues can be made at once; the memory measurement runs the
// same way. The set stays on disk between runs and is reused only when its signature file, written
// last, matches. Faults found on the way are gathered as texts in one list, and that list alone
// decides the result: missing a printed goal does not fail the run.
extern char** environ;

namespace ktb::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The sizes also stand written out in kSignature, and the 40 in one of the messages. Change them
// together, or a set of the old size on disk is taken for the new one.
constexpr int kCatalogues = 40;
constexpr int kRecords = 50;
constexpr std::int64_t kLines = 25'000;
// 40 x 50 = 2000. A record's place in the whole set, called g below, runs from 0 to 1999.
constexpr int kRecordsInAll = kCatalogues * kRecords;
// One line in each of this many records holds kManyText; one line in each of kRareRecords holds kRareText.
constexpr int kOnceRecords = 1129;
// The static_assert under holds_rare checks this number against the rule that picks the records.
constexpr int kRareRecords = 12;
constexpr const char* kRareText = "zq_rare";
constexpr const char* kCommonText = "jpg";
// What the set's files were made as; another one is made anew.
constexpr const char* kSignature = "40 x 50 x 25000, layout 4, index 2, marks 1\n";
constexpr int kRounds = 5;

// The clock is the steady one, so a change of the system's time during a run cannot bend a figure.
double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The names are joined as they are, so `dir` must end with a slash.
std::string folder(const std::string& dir) {
    return dir + "scale/";
}
// The number is padded to two digits: "scale", 7 and ".db" give scale_07.db in the set's folder.
std::string numbered(const std::string& dir, const char* name, int n, const char* ext) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s_%02d%s", name, n, ext);
    return folder(dir) + buf;
}
std::string catalogue_file(const std::string& dir, int n) {
    return numbered(dir, "scale", n, ".db");
}
std::string text_file(const std::string& dir) {
    return folder(dir) + "scale.txt";
}
std::string settings_file(const std::string& dir) {
    return folder(dir) + "scale.cfg";
}
std::string plocate_file(const std::string& dir) {
    return folder(dir) + "scale.plocate";
}
std::string done_file(const std::string& dir) {
    return folder(dir) + "scale.done";
}

// The records that hold the marked texts, spread over every catalogue, by their place in the whole set.
bool holds_once(int g) {
    // True where the running total g * 1129 / 2000 steps up to a new whole number. For g = 0 it
    // stays at 0 (1129 / 2000), for g = 1 it goes from 0 to 1 (2258 / 2000), for g = 2 it stays at
    // 1. Over all 2000 places it climbs from 0 to 1129 in steps of at most one, so exactly
    // kOnceRecords records are picked, evenly spread.
    return (g + 1) * kOnceRecords / kRecordsInAll != g * kOnceRecords / kRecordsInAll;
}
bool holds_rare(int g) {
    // Picks 5, 172, 339 and so on up to 1842; the next would be 2009, past the last place.
    return g % 167 == 5;
}
// (2000 - 1 - 5) / 167 + 1 = 11 + 1 = 12. A change of the sizes or of the rule stops the build
// here instead of failing the row checks at run time.
static_assert((kRecordsInAll - 1 - 5) / 167 + 1 == kRareRecords);

std::string number5(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05d", n);
    return buf;
}

// The one catalogue `n` (from 1) and its lines as text, beside it.
int make_catalogue(const std::string& dir, int n) {
    // The catalogue is built under a name of its own and renamed at the end, so a making cut short
    // leaves no half-filled file under the final name. A journal left from such a making goes too,
    // since SQLite could take it for the new file's and roll it back into it.
    const std::string db = catalogue_file(dir, n);
    const std::string part = db + ".part";
    for (const std::string& f : {db, part, part + "-journal"})
        fs::remove(f);
    Catalogue::create(QString::fromStdString(part));
    {
        // The block closes the database and the text file before the rename below.
        sql::Database d(part, sql::Database::Mode::ReadWrite);
        std::ofstream text(numbered(dir, "scale", n, ".txt"), std::ios::binary);
        sql::Transaction tx(d);
        // The index is built once the contents are in, as the upgrade of an older catalogue builds it.
        drop_search_index(d);
        sql::Statement add_record(
            d, "INSERT INTO record (NUM, BAS, CAT, CAP, DSP, SEL) VALUES (?1, ?2, 'misc', 4700, ?3, ?4)");
        sql::Statement add_contents(d, "INSERT INTO contents (id, DSC) VALUES (?1, ?2)");
        std::string lines;
        for (int r = 0; r < kRecords; ++r) {
            // Catalogue 1 holds places 0 to 49, catalogue 2 holds 50 to 99, and so on, so each
            // child process works out its own share without asking the others.
            const int g = (n - 1) * kRecords + r;
            std::string dsc = medium_contents(0x5ca1e5e7ULL + static_cast<std::uint64_t>(g), kLines);
            const auto once_at = static_cast<std::size_t>((g * 7919) % kLines);
            if (holds_once(g))
                put_line(dsc, once_at, std::string("docs\\") + kManyText + "_" + number5(g + 1) + ".txt");
            // The rare line lies 4999 lines further on, wrapping at the end, so it never falls on
            // the other marked line of the same record: for g = 5 the two places are 14595 and
            // 19594.
            if (holds_rare(g))
                put_line(dsc, (once_at + 4999) % kLines,
                         std::string("photos\\") + kRareText + "_" + number5(g + 1) + ".jpg");
            // A stepped SQLite statement must be reset before it takes new values; both statements
            // are prepared once and used again for each record.
            add_record.reset();
            // NUM counts from 1 through the whole set, so no two catalogues share a number.
            add_record.bind(1, std::int64_t{g + 1});
            add_record.bind(2, "Medium " + number5(g + 1));
            add_record.bind(3, std::int64_t{g % 4700});
            // Every tenth record is selected, five in each catalogue.
            add_record.bind(4, std::int64_t{g % 10 == 0 ? 1 : 0});
            add_record.step();
            add_contents.reset();
            // The contents row takes the id of the record just inserted. It must be read before
            // the contents are inserted, as that insert can change the last id.
            add_contents.bind(1, d.lastInsertId());
            add_contents.bind(2, dsc);
            add_contents.step();
            lines.clear();
            // The text copy leaves out the carriage returns, so that its lines end as grep and
            // plocate-build expect them.
            for (const char c : dsc)
                if (c != '\r') lines += c;
            // Ends the record's last line; otherwise the first line of the next record would run
            // on from it and the references would count other lines.
            lines += '\n';
            text.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        }
        // Creating and filling the index belongs to the same transaction as the rows, so the
        // catalogue gets both with the one commit.
        create_search_index(d);
        fill_search_index(d);
        tx.commit();
        if (!text) return 1;
    }
    fs::rename(part, db);
    return 0;
}

// A program found on the PATH, or among the administrator's programs, where plocate-build lives.
std::optional<std::string> program(const std::string& name) {
    // An unset PATH is taken as empty, since a std::string cannot be made from a null pointer.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";
    std::size_t from = 0;
    // The bound includes the size so that the last part is looked at too: there find gives npos,
    // min turns it into the size, and the next `from` goes past it and ends the loop. Empty parts
    // are passed over, as the first one of ":/usr/sbin:/sbin" is.
    while (from <= path.size()) {
        const std::size_t to = std::min(path.find(':', from), path.size());
        const std::string candidate = path.substr(from, to - from) + "/" + name;
        if (to > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return std::nullopt;
}

struct Ran {
    // Wall time from before the start of the program to after its end, so its loading counts as
    // well.
    double seconds = 0;
    int status = -1; // -1 when it did not exit by itself
};

// Runs a program with its standard output into `out`, thrown away by default.
Ran run(std::vector<std::string> args, const std::string& out = "/dev/null") {
    // argv points into the strings of `args`, which is taken by value: they stay alive and
    // writable until the child is done. `args` must hold at least the program's name, and the list
    // ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Ran r;
    const auto start = Clock::now();
    pid_t pid = 0;
    // A name without a slash is looked up on the PATH. When the program cannot be started or is
    // ended by a signal, the status stays -1.
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    }
    r.seconds = since(start);
    posix_spawn_file_actions_destroy(&files);
    return r;
}

// The number a counting program printed, or -1.
long printed_count(const std::string& file) {
    std::ifstream in(file);
    // Reading from a missing or an empty file leaves this value as it is, so a reference that
    // printed nothing never passes for a count of 0.
    long n = -1;
    in >> n;
    return n;
}

std::int64_t lines_in(const std::string& file) {
    return text_lines(file);
}

bool made_already(const std::string& dir) {
    std::ifstream in(done_file(dir));
    // The extra brackets keep this from being read as the declaration of a function.
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text must match the signature wholly, a missing file reading as empty. The plocate
    // database is not asked for here, as measure_scale builds it when it is absent.
    if (said != kSignature || !fs::exists(text_file(dir)) || !fs::exists(settings_file(dir))) return false;
    for (int n = 1; n <= kCatalogues; ++n)
        if (!fs::exists(catalogue_file(dir, n))) return false;
    return true;
}

// Makes the set unless it is there; the catalogues in processes of their own, four at a time.
bool ensure_made(const std::string& dir, std::vector<std::string>& problems) {
    // The result tells whether the set was made now; false also stands for too little room, which
    // the caller knows by the entry in `problems`.
    if (made_already(dir)) return false;
    fs::create_directories(folder(dir));
    // Gone before anything else changes, so that a making cut short is not taken for a finished
    // set next time.
    fs::remove(done_file(dir));
    // About 2 GB of catalogues, as much again of text, and plocate's database.
    constexpr std::uintmax_t kRoom = 5ull << 30;
    if (fs::space(folder(dir)).available < kRoom) {
        problems.push_back("less than 5 GB free in " + folder(dir));
        return false;
    }
    constexpr int kAtOnce = 4;
    std::vector<pid_t> running;
    // Waits for whichever child ends first. That is enough because the only children at this point
    // are the makers started below.
    const auto wait_one = [&] {
        int status = 0;
        const pid_t pid = ::wait(&status);
        std::erase(running, pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            problems.push_back("a scale catalogue was not made");
    };
    for (int n = 1; n <= kCatalogues; ++n) {
        // Holds the number of makers at four: a new one starts only when one of them has ended.
        if (running.size() == kAtOnce) wait_one();
        // /proc/self/exe starts this very program again, whatever its name or folder. The strings
        // are named variables because argv needs pointers to writable text.
        std::string self = "/proc/self/exe", flag = "--make-scale", d = dir, number = std::to_string(n);
        std::array<char*, 5> argv{self.data(), flag.data(), d.data(), number.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
            running.push_back(pid);
        else
            problems.push_back("cannot start the making of catalogue " + number);
    }
    // All makers must have ended before their text files are joined below.
    while (!running.empty())
        wait_one();
    {
        std::ofstream all(text_file(dir), std::ios::binary);
        std::ofstream cfg(settings_file(dir), std::ios::binary);
        cfg << "US\r\n";
        // Joined in the order of the catalogues, each part removed once it is copied, so that the
        // text is not held twice for long.
        for (int n = 1; n <= kCatalogues; ++n) {
            const std::string part = numbered(dir, "scale", n, ".txt");
            std::ifstream in(part, std::ios::binary);
            all << in.rdbuf();
            fs::remove(part);
            cfg << catalogue_file(dir, n) << " 1 0\r\n";
        }
    }
    // The old database holds the lines of the previous text; without it measure_scale builds one
    // of the new text.
    fs::remove(plocate_file(dir));
    // Written last and only when nothing went wrong, so a faulty set is made anew on the next run.
    if (problems.empty()) std::ofstream(done_file(dir)) << kSignature;
    return true;
}

struct Best {
    // Starts far above any real time, so that the first measured one replaces it.
    double ours = 1e9, grep = 1e9, plocate = 1e9;
};

std::string ratios(const Best& b, bool with_plocate) {
    char text[200];
    // The ratio is our time over the reference's: 0.010 s against 0.500 s gives 0.020x, and below
    // 1 we are faster.
    std::snprintf(text, sizeof text, "grep %.3f s = %.3fx", b.grep, b.ours / b.grep);
    std::string out = text;
    if (with_plocate) {
        std::snprintf(text, sizeof text, ", plocate %.4f s = %.1fx", b.plocate, b.ours / b.plocate);
        out += text;
    } else {
        out += ", plocate not installed";
    }
    return out;
}

// The seconds a write of record `id` takes, best of several: its contents alternating between two texts,
// its contents added to a record that has none, or its files field alone.
enum class Write { Contents, FirstContents, Name };
// The record `id` must exist, since what `stored` gives is used unchecked. The loop makes ten
// writes, and the two texts or the ten names take turns, so that each write differs from the value
// before it. An even number of rounds ends on the second text, so the next call starts with a
// change too.
double post_seconds(Catalogue& c, std::int64_t id, Write write, const std::array<QString, 2>& contents) {
    double best = 1e9;
    for (int i = 0; i < 2 * kRounds; ++i) {
        FieldChanges f;
        // Empties the contents before the clock starts, so that the timed write always finds a
        // record without any.
        if (write == Write::FirstContents) {
            FieldChanges none;
            none[DSC] = QString();
            c.update(id, *c.stored(id), none);
        }
        if (write == Write::Name)
            f[BAS] = QStringLiteral("Medium %1").arg(i);
        else
            f[DSC] = contents[static_cast<std::size_t>(i % 2)];
        // Read again in each round, because the write before has changed the record, and outside
        // the timed part.
        const auto original = *c.stored(id);
        const auto start = Clock::now();
        c.update(id, original, f);
        best = std::min(best, since(start));
    }
    return best;
}

// Sets SEL of all rows to 0 and 1 by turns, 0, 1, 0, 1, 0 over the five rounds, and keeps the
// quickest.
double bulk_seconds(Catalogue& c) {
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        c.update_all(ViewKind::FullUnordered, SEL, false,
                     [i](const WalkedRecord&) { return std::optional<std::int64_t>(i % 2); });
        best = std::min(best, since(start));
    }
    return best;
}

// Needs a process of its own, because the peak the system reports is the highest since the start
// and would otherwise include the earlier measurements. Both searches run before it is read, so it
// covers the heavier of the two.
int measure_memory(const std::string& dir) {
    // Qt keeps references to argc and argv, so they are declared before the application object and
    // outlive it.
    int argc = 1;
    char name[] = "ktb_bench";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    const std::vector<SearchPlace> places =
        every_catalogue(read_cfg(QString::fromStdString(settings_file(dir))), {});
    const FindAllTimed common = find_all_timed(places, QString::fromLatin1(kCommonText));
    const FindAllTimed once = find_all_timed(places, QString::fromLatin1(kManyText));
    const long peak = status_kb("VmHWM");
    std::printf("(scale) memory of Find all over the %zu catalogues (a common text to the limit, one line in "
                "each of %zu records): peak %ld MB (goal 50)\n",
                places.size(), once.rows, peak / 1024);
    // The common text must stop at the limit and the other must find one row for each marked
    // record; otherwise the peak would belong to a different amount of work.
    const bool right = common.end == FindAllEnd::Limit && once.rows == static_cast<std::size_t>(kOnceRecords);
    if (!right) std::printf("    check failed: Find all over the scale set found other rows\n");
    return right ? 0 : 1;
}

} // namespace

// Gives -1 when the arguments are not for a child of this measurement, else the exit status, which
// the parent checks for 0. The arguments are copied into strings because a string_view need not
// end with a null, which atoi relies on.
int scale_child(const std::vector<std::string_view>& args) {
    if (args.size() == 3 && args[0] == "--make-scale")
        return make_catalogue(std::string(args[1]), std::atoi(std::string(args[2]).c_str()));
    if (args.size() == 2 && args[0] == "--scale-memory") return measure_memory(std::string(args[1]));
    return -1;
}

// The order matters: the set first, then the searches, which only read it, then the writes on
// copies, and last the rebuilding of the index in the set itself. Returns 0 when no check failed,
// 1 otherwise.
int measure_scale(const std::string& dir) {
    std::vector<std::string> problems;
    const auto made_start = Clock::now();
    const bool made = ensure_made(dir, problems);
    std::printf("(scale) %d catalogues x %d records x %lld lines %s in %.1f s\n", kCatalogues, kRecords,
                static_cast<long long>(kLines), made ? "generated" : "checked and reused", since(made_start));
    // Without a whole set nothing below has a meaning, so it ends here.
    if (!problems.empty()) {
        for (const std::string& p : problems)
            std::printf("    check failed: %s\n", p.c_str());
        return 1;
    }
    const std::string text = text_file(dir);
    const std::optional<std::string> plocate = program("plocate");
    const std::optional<std::string> plocate_build = program("plocate-build");
    const bool with_plocate = plocate && plocate_build;
    // Searching needs plocate and building needs plocate-build; with either missing, all of its
    // figures are left out. A database from an earlier run is used again.
    if (with_plocate && !fs::exists(plocate_file(dir))) {
        const auto start = Clock::now();
        if (run({*plocate_build, "-p", "-l", "no", text, plocate_file(dir)}).status != 0)
            problems.push_back("plocate-build failed");
        std::printf("(scale) plocate's database of the same lines built in %.1f s\n", since(start));
    }

    int argc = 1;
    char name[] = "ktb_bench";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    const QString cfg = QString::fromStdString(settings_file(dir));
    const std::vector<SearchPlace> places = every_catalogue(read_cfg(cfg), {});
    if (places.size() != static_cast<std::size_t>(kCatalogues))
        problems.push_back("the settings do not list the 40");
    const std::string counted = folder(dir) + "counted.txt", grep_counted = folder(dir) + "grep_counted.txt";

    // Find all and the references, for texts found nowhere, rarely and once in many records.
    struct Text {
        const char* what;
        const char* text;
        // Serves as the expected count for Find all, grep and plocate alike: a marked record holds
        // its text in one line, so rows and lines are the same number.
        std::size_t rows;
        const char* goal;
    };
    const Text texts[] = {
        {"nothing found", kAbsentText, 0, "goal 0.02 s"},
        {"a rare text", kRareText, kRareRecords, "goal 0.03 s"},
        {"one line in each of 1129 records", kManyText, kOnceRecords, "goal 0.5x grep"},
    };
    // Each search's rounds one after the other, then each reference's: grep's pass over 2 GB of text would
    // otherwise push the catalogues' pages out of the cache between two rounds.
    // As the person types, each search finds the catalogues open from the one before, as the window keeps
    // them; the first search of all opens them, and is told beside.
    KeptCatalogues kept;
    for (const Text& t : texts) {
        Best b;
        double first = 1e9;
        for (int i = 0; i < kRounds; ++i) {
            // Goes without `kept`, so it opens the catalogues in each round; the search after it
            // is given `kept` and finds them open, except in the very first round of the first
            // text.
            const FindAllTimed opened = find_all_timed(places, QString::fromLatin1(t.text));
            first = std::min(first, opened.whole);
            const FindAllTimed f = find_all_timed(places, QString::fromLatin1(t.text), &kept);
            b.ours = std::min(b.ours, f.whole);
            // Both searches are checked: the right number of rows, no catalogue skipped and no
            // stop before the end.
            for (const FindAllTimed& g : {opened, f})
                if (g.rows != t.rows || g.skipped != 0 || g.end != FindAllEnd::Whole)
                    problems.push_back(std::string("Find all found other rows for ") + t.what);
        }
        for (int i = 0; i < 3; ++i) {
            // grep ends with status 1 when it finds nothing, which is right for the absent text,
            // so the printed count is checked and not the status.
            b.grep = std::min(b.grep, run({"grep", "-c", "-i", "-F", t.text, text}, counted).seconds);
            if (printed_count(counted) != static_cast<long>(t.rows))
                problems.push_back(std::string("grep counted other lines for ") + t.what);
        }
        for (int i = 0; with_plocate && i < kRounds; ++i) {
            b.plocate = std::min(
                b.plocate, run({*plocate, "-d", plocate_file(dir), "-i", "-c", t.text}, counted).seconds);
            if (printed_count(counted) != static_cast<long>(t.rows))
                problems.push_back(std::string("plocate counted other lines for ") + t.what);
        }
        std::printf(
            "(scale) find all, every catalogue, %s: %.4f s as the person types (%s), the first search "
            "%.4f s; vs %s\n",
            t.what, b.ours, t.goal, first, ratios(b, with_plocate).c_str());
    }

    // A common text: the first row, against each reference's first line.
    {
        Best b;
        for (int i = 0; i < kRounds; ++i) {
            const FindAllTimed f = find_all_timed(places, QString::fromLatin1(kCommonText));
            // A negative first row means that none came; it is turned into 1e9 so that it cannot
            // win as the best time.
            b.ours = std::min(b.ours, f.first_row < 0 ? 1e9 : f.first_row);
            if (f.end != FindAllEnd::Limit)
                problems.push_back("Find all did not reach its limit on a common text");
            // grep stops at its first match here, so the time of the whole process is its time to
            // the first line.
            b.grep = std::min(b.grep, run({"grep", "-m", "1", "-i", "-F", kCommonText, text}).seconds);
            if (with_plocate)
                b.plocate =
                    std::min(b.plocate,
                             run({*plocate, "-d", plocate_file(dir), "-i", "-l", "1", kCommonText}).seconds);
        }
        std::printf("(scale) find all, every catalogue, a common text: first row %.4f s (goal 0.01 s) vs the "
                    "first line: %s\n",
                    b.ours, ratios(b, with_plocate).c_str());
    }

    // ktb find --every, started anew each time as a script starts it.
    for (const Text& t : {texts[0], texts[1]}) {
        Best b;
        for (int i = 0; i < kRounds; ++i) {
            const Ran k =
                run({KTB_CLI, "find", "--every", "--settings", settings_file(dir), t.text}, counted);
            b.ours = std::min(b.ours, k.seconds);
            // The command must end with 0 when it found rows and with 1 when it found none, and
            // print one line for each row.
            if (k.status != (t.rows > 0 ? 0 : 1) || lines_in(counted) != static_cast<std::int64_t>(t.rows))
                problems.push_back(std::string("ktb find --every printed other lines for ") + t.what);
        }
        // grep stops at its first match when it writes to /dev/null.
        for (int i = 0; i < 3; ++i)
            b.grep = std::min(b.grep, run({"grep", "-c", "-i", "-F", t.text, text}, grep_counted).seconds);
        for (int i = 0; with_plocate && i < kRounds; ++i)
            b.plocate =
                std::min(b.plocate, run({*plocate, "-d", plocate_file(dir), "-i", "-c", t.text}).seconds);
        std::printf("(scale) ktb find --every, %s: %.4f s (goal 0.05 s) vs %s\n", t.what, b.ours,
                    ratios(b, with_plocate).c_str());
    }
    std::remove(counted.c_str());
    std::remove(grep_counted.c_str());

    // The room the index takes, against the contents it indexes.
    double index_bytes = 0, contents_bytes = 0;
    for (int n = 1; n <= kCatalogues; ++n) {
        sql::Database d(catalogue_file(dir, n), sql::Database::Mode::ReadOnly);
        // dbstat gives a row for each page of the file, so the sum counts whole pages, with their
        // unused room, of everything whose name begins like the index's.
        sql::Statement room(d, "SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'contents_index%'");
        if (room.step()) index_bytes += static_cast<double>(room.int64(0));
        // The cast makes length count bytes; on text it would count characters, which are fewer
        // where a character takes several bytes.
        sql::Statement held(d, "SELECT sum(length(CAST(DSC AS BLOB))) FROM contents");
        if (held.step()) contents_bytes += static_cast<double>(held.int64(0));
    }
    std::printf("(scale) the search index takes %.1f MB, %.2f%% of the contents' %.0f MB (goal 5%%)\n",
                index_bytes / 1e6, 100 * index_bytes / contents_bytes, contents_bytes / 1e6);

    // What the index adds to a Post of a record of 25,000 lines, and to a bulk update of SEL: on two copies,
    // one without its index, written to disk first, so that neither waits for the copy's own writing.
    {
        // The writes go to copies of catalogue 1, so that the set keeps the contents the searches
        // expect.
        const std::string with_copy = folder(dir) + "post_with.db",
                          without_copy = folder(dir) + "post_without.db";
        for (const std::string& copy : {with_copy, without_copy})
            fs::copy_file(catalogue_file(dir, 1), copy, fs::copy_options::overwrite_existing);
        {
            // This block closes the catalogue again, so the removal is committed and ended before
            // the sync and the timed opening below.
            const auto c = Catalogue::open(QString::fromStdString(without_copy));
            sql::Transaction tx(c->db());
            drop_search_index(c->db());
            tx.commit();
        }
        ::sync();
        const std::array<QString, 2> contents{QString::fromStdString(medium_contents(77, kLines)),
                                              QString::fromStdString(medium_contents(78, kLines))};
        const auto with = Catalogue::open(QString::fromStdString(with_copy));
        const auto without = Catalogue::open(QString::fromStdString(without_copy));
        // The same id is right for both, as the two copies come from one file.
        const std::int64_t id = with->rows(ViewKind::FullOrdered).front().id;
        // Format texts, each with a single %lld for the number of lines, in the same order as
        // `writes` below.
        const char* const what[] = {"replacing its %lld lines", "giving %lld lines to a record without",
                                    "changing its files field alone, %lld lines kept"};
        const Write writes[] = {Write::Contents, Write::FirstContents, Write::Name};
        for (int i = 0; i < 3; ++i) {
            double a = 1e9, b = 1e9;
            // The two catalogues take turns, so that a passing load on the machine does not fall
            // on one of them alone.
            for (int round = 0; round < 2; ++round) {
                a = std::min(a, post_seconds(*with, id, writes[i], contents));
                b = std::min(b, post_seconds(*without, id, writes[i], contents));
            }
            char post[80];
            std::snprintf(post, sizeof post, what[i], static_cast<long long>(kLines));
            // The last figure is the index's own cost: 0.030 s with it and 0.012 s without give
            // +18.0 ms.
            std::printf("(scale) a Post %s: %.4f s with the index, %.4f s without, %+.1f ms (goal 50 ms)\n",
                        post, a, b, (a - b) * 1000);
        }
        double a = 1e9, b = 1e9;
        for (int round = 0; round < 2; ++round) {
            a = std::min(a, bulk_seconds(*with));
            b = std::min(b, bulk_seconds(*without));
        }
        std::printf("(scale) a bulk update of SEL over %d records: %.4f s with the index, %.4f s without "
                    "(goal: nothing more)\n",
                    kRecords, a, b);
        // Both copies went through the same writes in the same order, so they must now hold the
        // same contents; a difference would mean that the index changes what is stored.
        if (with->contents(id) != without->contents(id))
            problems.push_back("the Posts stored other contents");
        // Both are still open here; Linux takes the names away at once and frees the room when the
        // catalogues close at the end of the block.
        for (const std::string& copy : {with_copy, without_copy})
            fs::remove(copy);
    }

    // Find all's memory, in a process of its own.
    {
        std::string self = "/proc/self/exe", flag = "--scale-memory", d = dir;
        std::array<char*, 4> args{self.data(), flag.data(), d.data(), nullptr};
        // The child prints its own line to the same output, so what is buffered here has to go out
        // first to keep the order.
        std::fflush(stdout);
        pid_t pid = 0;
        int status = 0;
        // The conditions are tried in turn, so the wait happens only for a child that was started.
        // A child that found other rows ends with 1 and is counted as a failure too.
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            problems.push_back("the memory of Find all could not be measured");
    }

    // The index built anew for the 50 million lines, one catalogue after the other, on one core.
    {
        // Comes last because it replaces the index that the searches and the size above were
        // measured with.
        const auto start = Clock::now();
        for (int n = 1; n <= kCatalogues; ++n)
            Catalogue::open(QString::fromStdString(catalogue_file(dir, n)))->rebuild_search_index();
        std::printf("(scale) building the search index for the %lld lines: %.1f s (goal 120 s, one core)\n",
                    static_cast<long long>(kLines) * kRecordsInAll, since(start));
    }

    // `unique` drops only equal neighbours, hence the sort: a check that fails in several rounds
    // is then reported once.
    std::sort(problems.begin(), problems.end());
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    for (const std::string& p : problems)
        std::printf("    check failed: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace ktb::bench

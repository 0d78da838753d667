// Times what a person waits for on a large catalogue: opening it, Last, a Find that searches everything, Go
// to a number, and the memory that takes. Each catalogue is measured in a process of its own, so that neither
// the generator nor the other catalogue counts in its peak memory.
#include "bench.h"
#include "browse.h"
#include "cli.h"
#include "copies.h"
#include "entries.h"
#include "findall.h"
#include "hashing.h"
#include "memory.h"
#include "scale.h"
#include "scan.h"
#include "verify.h"

#include "core/catalogue/goto_number.h"
#include "core/catalogue/query.h"
#include "core/records/navigation.h"

#include <QDir>
#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

// Run without a child flag, the program makes sure the catalogues of kShapes are there and then
// measures the parts named on the command line, or the whole list when no name is given. The
// figures of one catalogue come from measure(), which run_child() starts in a new process of this
// same program with --measure, the shape's tag and the folder. That process prints its own line
// and hands its result back as its exit status. Results are OR-ed together, so a failed part does
// not keep the next from running.
extern char** environ;

namespace {

using ktb::bench::Shape;

// Both shapes hold 5,000,000 contents lines: 100,000 x 50 and 5,000 x 1,000. Tags must differ,
// since shape_of() takes the first match, and main() picks shapes for the other parts by their
// position here.
constexpr std::array<Shape, 2> kShapes{{{'a', 100'000, 50, true}, {'b', 5'000, 1'000, false}}};

// Runs from its construction, so the place of the declaration decides what is timed. The steady
// clock keeps a change of the system time out of the figures.
class Stopwatch {
public:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::optional<Shape> shape_of(std::string_view tag) {
    // The length is tested before tag[0] is read, so an empty tag or one of several letters gives
    // nullopt.
    for (const Shape& s : kShapes)
        if (tag.size() == 1 && s.tag == tag[0]) return s;
    return std::nullopt;
}

// What the controls show of the current record: all seven fields, the contents included.
std::size_t read_fields(const ktb::Query& q) {
    // The sum makes use of each text read, and measure() takes a sum of 0 as a record that was not
    // read.
    std::size_t chars = 0;
    for (int pos = 0; pos < ktb::kFieldCount; ++pos)
        chars += static_cast<std::size_t>(q.text(pos).size());
    return chars;
}

// Inside single quotes the shell leaves everything but a quote as it is. A quote therefore closes
// the string, is escaped and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `grep -c -i` over the text file; returns its count, or -1 when it could not run.
long grep_count(const std::string& text, const std::string& file) {
    const std::string cmd = "grep -c -i " + shell_quoted(text) + " " + shell_quoted(file);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    long n = -1;
    // popen succeeds even when the shell cannot find grep; the output is then empty, the scan
    // fails and the count becomes -1. The exit status is no guide here, as grep ends in 1 when it
    // counts 0 lines.
    if (std::fscanf(p, "%ld", &n) != 1) n = -1;
    pclose(p);
    return n;
}

// The child's part: one catalogue, one line of figures.
int measure(const Shape& shape, const std::string& dir) {
    const QString qdir = QString::fromStdString(dir);
    const QString table = QString::fromStdString(ktb::bench::table_name(shape));
    std::vector<std::string> problems;

    ktb::Query q;
    Stopwatch open_watch;
    const auto catalogue = ktb::Catalogue::open(qdir + table + ".db");
    q.open(*catalogue, ktb::ViewKind::FullOrdered);
    const std::size_t first_chars = read_fields(q);
    const double open_s = open_watch.seconds();
    // In the shuffled shape the records are stored out of number order, so number 1 in front also
    // shows that the view is ordered.
    if (q.integer(ktb::NUM) != 1 || first_chars == 0) problems.push_back("first record wrong");

    Stopwatch last_watch;
    q.last();
    read_fields(q);
    const double last_s = last_watch.seconds();
    if (q.integer(ktb::NUM) != shape.records) problems.push_back("last record wrong");

    const QString absent = QString::fromLatin1(ktb::bench::kAbsentText);
    Stopwatch find_watch;
    // Last left the view at its end, and the search starts at the current record, so it has to go
    // back first to cover the whole view.
    q.first();
    const bool found = ktb::find_from_current(q, absent).has_value();
    const double find_s = find_watch.seconds();
    // A miss must leave eof set on the last record. recNo counts from 0, so for 5,000 records it
    // is 4,999.
    if (found || !q.eof() || q.recNo() != q.recordCount() - 1)
        problems.push_back("find did not search to the end");

    // The first grep brings the file into the page cache, as the catalogue is already.
    const std::string text_file = ktb::bench::text_path(dir, shape);
    grep_count(ktb::bench::kAbsentText, text_file);
    Stopwatch grep_watch;
    const long grep_hits = grep_count(ktb::bench::kAbsentText, text_file);
    const double grep_s = grep_watch.seconds();
    if (grep_hits != 0) problems.push_back("grep counted " + std::to_string(grep_hits) + " lines");

    Stopwatch goto_watch;
    // The Find left eof set, so testing it afterwards shows that this move took effect.
    ktb::goto_number(q, shape.records);
    const double goto_s = goto_watch.seconds();
    if (q.integer(ktb::NUM) != shape.records || q.eof()) problems.push_back("go to missed the last number");

    // One bulk change of every record, as the filter run makes it: whole, in one transaction.
    Stopwatch bulk_watch;
    std::int64_t marked = 0;
    catalogue->update_all(ktb::ViewKind::FullUnordered, ktb::SEL, false, [&](const ktb::WalkedRecord& r) {
        ++marked;
        // Odd numbers get 1 and even ones 0; a record without a number counts as 0.
        return std::optional<std::int64_t>(r.row.num.value_or(0) % 2);
    });
    const double bulk_s = bulk_watch.seconds();
    if (marked != shape.records) problems.push_back("the bulk update missed records");
    q.open(*catalogue, ktb::ViewKind::Selection);
    // The odd numbers in 1..n are n / 2 rounded up: 5,000 records give 2,500, and 5,001 would give
    // 2,501.
    if (q.recordCount() != shape.records / 2 + shape.records % 2)
        problems.push_back("the bulk update wrote wrong marks");

    // VmHWM is the peak resident memory of the process so far, so it is read before
    // measure_filter() can raise it.
    const long peak_kb = ktb::bench::status_kb("VmHWM");
    // The goals are printed for comparison; missing one does not fail the run.
    const double open_goal = shape.tag == 'a' ? 0.3 : 0.1;
    std::printf(
        "(%c) %lld records x %lld lines: open %.3f s (goal %.1f), last %.3f s, find %.2f s vs grep %.2f s "
        "= %.1fx (goal 3x), goto %.3f s (goal 0.2), bulk update %.3f s (goal 0.5), peak %ld MB (goal 100)\n",
        shape.tag, static_cast<long long>(shape.records), static_cast<long long>(shape.lines), open_s,
        open_goal, last_s, find_s, grep_s, grep_s > 0 ? find_s / grep_s : 0.0, goto_s, bulk_s,
        peak_kb / 1024);
    ktb::bench::measure_filter(*catalogue, q, shape, grep_s, problems);
    for (const std::string& p : problems)
        std::printf("    check failed: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

int run_child(const Shape& shape, const std::string& dir) {
    const std::string tag(1, shape.tag);
    // /proc/self/exe leads to the running program whatever its name or folder. The strings are
    // local copies because argv wants writable pointers, and they must live until the spawn
    // returns.
    std::string self = "/proc/self/exe", flag = "--measure", tag_arg = tag, dir_arg = dir;
    std::array<char*, 5> argv{self.data(), flag.data(), tag_arg.data(), dir_arg.data(), nullptr};
    // The child writes to the same output, so text still buffered here would otherwise come out
    // after the child's line.
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::printf("(%c) cannot start the measuring process\n", shape.tag);
        return 1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return 1;
    if (!WIFEXITED(status)) std::printf("(%c) the measuring process ended abnormally\n", shape.tag);
    // A process ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        // The child modes come first and return, so a child does not go on to check the catalogues
        // or start further parts.
        if (argc == 4 && std::string_view(argv[1]) == "--scan")
            return ktb::bench::scan_with_ktb(argv[2], argv[3]);
        if (argc == 4 && std::string_view(argv[1]) == "--copies")
            return ktb::bench::copies_child(argv[2], argv[3]);
        if (argc == 4 && std::string_view(argv[1]) == "--measure") {
            const auto shape = shape_of(argv[2]);
            return shape ? measure(*shape, argv[3]) : 2;
        }
        // A negative result means that the arguments are not for a child of the scale part.
        if (const int child = ktb::bench::scale_child({argv + 1, argv + argc}); child >= 0) return child;
        const char* env_dir = std::getenv("KTB_BENCH_DIR");
        std::string dir = env_dir && *env_dir ? env_dir : (QDir::tempPath() + "/ktb_bench").toStdString();
        // Paths are made by joining dir and a file name directly, so the slash has to be there.
        if (dir.back() != '/') dir += '/';
        std::printf("Catalogues in %s (set KTB_BENCH_DIR to choose another folder)\n", dir.c_str());
        for (const Shape& shape : kShapes) {
            Stopwatch watch;
            // This comes before the choice of parts, so naming a single part still checks both
            // catalogues.
            const bool made = ktb::bench::ensure_generated(dir, shape);
            std::printf("(%c) %s in %.1f s\n", shape.tag, made ? "generated" : "checked and reused",
                        watch.seconds());
        }
        // Names on the command line (catalogues, settings, listing, scan, images, hashing, entries, verify,
        // ktb, findall, scale, browse, copies) run those parts alone.
        const std::vector<std::string_view> only(argv + 1, argv + argc);
        // Several names may be given; the parts run in the order of the code below, not in that of
        // the command line.
        const auto wanted = [&](std::string_view part) {
            return only.empty() || std::find(only.begin(), only.end(), part) != only.end();
        };
        int failed = 0;
        if (wanted("catalogues"))
            for (const Shape& shape : kShapes)
                failed |= run_child(shape, dir);
        if (wanted("settings")) failed |= ktb::bench::measure_settings_read(dir);
        if (wanted("listing")) failed |= ktb::bench::measure_listing(dir, kShapes[0]);
        if (wanted("scan")) failed |= ktb::bench::bench_scan(dir);
        if (wanted("images")) failed |= ktb::bench::bench_images(dir);
        if (wanted("hashing")) failed |= ktb::bench::bench_hashing(dir);
        if (wanted("entries")) failed |= ktb::bench::bench_entries(dir);
        if (wanted("verify")) failed |= ktb::bench::measure_verify(dir, kShapes[0]);
        if (wanted("ktb")) failed |= ktb::bench::measure_cli(dir, kShapes[0]);
        if (wanted("findall")) failed |= ktb::bench::measure_find_all(dir, kShapes[0], kShapes[1]);
        if (wanted("scale")) failed |= ktb::bench::measure_scale(dir);
        if (wanted("browse"))
            failed |= ktb::bench::bench_browse(dir, ktb::bench::catalogue_path(dir, kShapes[0]));
        if (wanted("copies")) failed |= ktb::bench::bench_copies(dir);
        return failed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ktb_bench: %s\n", e.what());
        return 1;
    }
}

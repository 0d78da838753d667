// ktb as a script waits for it: each program started anew, its output thrown away, the best of several runs
// of each taken in turns, so that a burst of other work on the machine weighs on neither alone.
#include "cli.h"
#include "busy.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ktb::bench {

namespace {

struct Run {
    double seconds = 0;
    int status = -1; // -1 when the program did not exit by itself
};

// Starts `argv` with its standard output into `out` (created anew) and waits for its end.
Run run(const std::vector<std::string>& argv, const char* out = "/dev/null") {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // Found on the PATH, as a script finds grep and sqlite3.
    if (posix_spawnp(&pid, pointers[0], &files, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&files);
    return r;
}

// The best times of both commands, in turns, idle and with another core busy; the statuses of their last
// runs.
struct Compared {
    IdleAndBusy times;
    int status_a = -1, status_b = -1;
};
// `b_out` takes the standard output of `b`: grep stops at its first match when it writes to /dev/null.
Compared compare(int rounds, const std::vector<std::string>& a, const std::vector<std::string>& b,
                 const char* b_out = "/dev/null") {
    Compared c;
    c.times = idle_and_busy(
        rounds, [&] { c.status_a = run(a).status; }, [&] { c.status_b = run(b, b_out).status; });
    return c;
}

} // namespace

int measure_cli(const std::string& dir, const Shape& shape) {
    std::vector<std::string> problems;
    const std::string ktb = KTB_CLI;
    const std::string db = catalogue_path(dir, shape);

    // The first runs bring the files into the page cache.
    constexpr int kRounds = 5;
    const Compared find = compare(kRounds, {ktb, "find", db, kAbsentText},
                                  {"grep", "-c", "-i", kAbsentText, text_path(dir, shape)});
    if (find.status_a != 1) problems.push_back("ktb find did not end in 1 (nothing found)");
    if (find.status_b != 1) problems.push_back("grep did not end in 1 (nothing found)");

    // One line in each of half the records of many lines.
    const Shape& c = kManyMatches;
    ensure_generated(dir, c);
    const std::string many_db = catalogue_path(dir, c);
    const std::string counted = dir + table_name(c) + "_grep_count.txt";
    const Compared many = compare(kRounds, {ktb, "find", many_db, kManyText},
                                  {"grep", "-c", "-i", "-F", kManyText, text_path(dir, c)}, counted.c_str());
    std::remove(counted.c_str());
    if (many.status_a != 0 || many.status_b != 0) problems.push_back("ktb find or grep found nothing in (c)");
    const std::string found = dir + table_name(c) + "_ktb_find.txt";
    run({ktb, "find", many_db, kManyText}, found.c_str());
    if (text_lines(found) != c.records / 2)
        problems.push_back("ktb find printed " + std::to_string(text_lines(found)) + " lines over (c), not " +
                           std::to_string(c.records / 2));
    std::remove(found.c_str());

    const Compared list =
        compare(kRounds, {ktb, "list", db, "--detailed"}, {"sqlite3", db, "SELECT DSC FROM contents"});
    if (list.status_a != 0) problems.push_back("ktb list failed");
    if (list.status_b != 0) problems.push_back("sqlite3 failed");
    const std::string listing = dir + table_name(shape) + "_ktb_list.txt";
    run({ktb, "list", db, "--detailed"}, listing.c_str());
    const std::int64_t lines = text_lines(listing);
    const std::int64_t want = 5 + shape.records * (shape.lines + 2) + 2;
    if (lines != want)
        problems.push_back("the listing has " + std::to_string(lines) + " lines, not " +
                           std::to_string(want));
    std::remove(listing.c_str());

    // The middle of many starts: one slow start of a busy moment says little.
    std::vector<double> starts;
    for (int i = 0; i < 21; ++i) {
        const Run r = run({ktb, "--version"});
        if (r.status != 0) problems.push_back("ktb --version failed");
        starts.push_back(r.seconds);
    }
    std::sort(starts.begin(), starts.end());
    const double start_s = starts[starts.size() / 2];

    const auto figures = [](const IdleAndBusy& t) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%.2f s vs %.2f s = %.2fx; another core busy: %.2f s vs %.2f s = %.2fx", t.idle.a,
                      t.idle.b, t.idle.ratio(), t.busy.a, t.busy.b, t.busy.ratio());
        return std::string(text);
    };
    std::printf("(%c) ktb find, nothing found, vs grep -c -i: %s (goal 1.0x)\n", shape.tag,
                figures(find.times).c_str());
    std::printf("(%c) ktb find, one line in each of half the records, vs grep -c -i -F: %s (goal 1.0x)\n",
                c.tag, figures(many.times).c_str());
    std::printf("(%c) ktb list --detailed vs sqlite3 dump: %s (goal 1.2x)\n", shape.tag,
                figures(list.times).c_str());
    std::printf("(%c) ktb --version %.1f ms (goal 20); best of %d\n", shape.tag, start_s * 1000, kRounds);
    for (const std::string& p : problems)
        std::printf("    check failed: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace ktb::bench

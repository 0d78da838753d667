// Find all as a person waits for it: the search away from the event loop, its answers reaching the loop as
// they reach the window. Each figure is the best of several runs, taken in turns with grep, so that a burst
// of other work on the machine weighs on neither alone.
#include "findall.h"
#include "busy.h"

#include "core/base/background_work.h"
#include "core/records/find_all.h"
#include "core/settings/cfg_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ktb::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program found on the PATH with its output into `out`, thrown away by default; its time and exit
// status (-1 when it did not exit by itself). grep stops at its first match when it writes to /dev/null.
std::pair<double, int> run(std::vector<std::string> args, const char* out = "/dev/null") {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = Clock::now();
    int status = -1;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        if (waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) status = WEXITSTATUS(raw);
    }
    const double seconds = since(start);
    posix_spawn_file_actions_destroy(&files);
    return {seconds, status};
}

// A copy of `from` at `to`, made unless one of the same size is there.
bool ensure_copy(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (fs::exists(to, ec) && fs::file_size(to, ec) == fs::file_size(from, ec)) return true;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

} // namespace

// One search away from the event loop, its answers heard by the loop as the window hears them.
FindAllTimed find_all_timed(const std::vector<SearchPlace>& places, const QString& text,
                            KeptCatalogues* kept) {
    using Search = BackgroundWork<FoundBatch, FindAllEnd>;
    Search search;
    QEventLoop loop;
    FindAllTimed t;
    const auto start = Clock::now();
    search.start(
        [&places, &text, kept](Search::Out& out) {
            return find_all(
                places, text, [&](FoundBatch&& batch) { out.put(std::move(batch)); }, out.stop_flag(),
                FindAllOptions{.kept = kept});
        },
        {.results =
             [&](std::vector<FoundBatch>&& batches) {
                 for (const FoundBatch& batch : batches) {
                     if (t.first_row < 0 && !batch.rows.empty()) t.first_row = since(start);
                     t.rows += batch.rows.size();
                     t.skipped += batch.skipped.size();
                 }
             },
         .done =
             [&](FindAllEnd end) {
                 t.whole = since(start);
                 t.end = end;
                 loop.quit();
             },
         .failed = [&](std::exception_ptr) { loop.quit(); }});
    loop.exec();
    return t;
}

int measure_find_all(const std::string& dir, const Shape& a, const Shape& b) {
    int argc = 1;
    char name[] = "ktb_bench";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    std::vector<std::string> problems;
    const QString absent = QString::fromLatin1(kAbsentText);
    constexpr int kRounds = 5;

    // (a), found nowhere: every record and every contents line searched.
    const std::vector<SearchPlace> in_a{{QString::fromStdString(catalogue_path(dir, a))}};
    double search_a = 1e9, grep_a = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const FindAllTimed t = find_all_timed(in_a, absent);
        search_a = std::min(search_a, t.whole);
        if (t.rows != 0 || t.skipped != 0 || t.end != FindAllEnd::Whole)
            problems.push_back("Find all found something in (a), or skipped it");
        const auto [seconds, status] = run({"grep", "-c", "-i", kAbsentText, text_path(dir, a)});
        grep_a = std::min(grep_a, seconds);
        if (status != 1) problems.push_back("grep did not end in 1 (nothing found) over (a)");
    }

    // (a), found everywhere: the first row, and the search stopped at the limit.
    double first_row = 1e9, to_limit = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const FindAllTimed t = find_all_timed(in_a, QStringLiteral("jpg"));
        if (t.first_row < 0 || t.rows != static_cast<std::size_t>(kFindAllLimit) ||
            t.end != FindAllEnd::Limit) {
            problems.push_back("Find all did not stop at " + std::to_string(kFindAllLimit) + " matches");
            break;
        }
        first_row = std::min(first_row, t.first_row);
        to_limit = std::min(to_limit, t.whole);
    }

    // Five copies of (b), listed in a settings file, against grep over five copies of its contents.
    const QString cfg = QString::fromStdString(dir) + QStringLiteral("findall_ktb.cfg");
    std::vector<std::string> grep_five{"grep", "-c", "-i", kAbsentText};
    {
        QFile f(cfg);
        if (!f.open(QIODevice::WriteOnly)) problems.push_back("cannot write " + cfg.toStdString());
        f.write("US\r\n");
        for (int i = 1; i <= 5; ++i) {
            const std::string db = dir + table_name(b) + "_copy" + std::to_string(i) + ".db";
            const std::string txt = dir + table_name(b) + "_copy" + std::to_string(i) + ".txt";
            if (!ensure_copy(catalogue_path(dir, b), db) || !ensure_copy(text_path(dir, b), txt))
                problems.push_back("cannot copy (b) to " + db);
            f.write(QFile::encodeName(QString::fromStdString(db)) + " 1 0\r\n");
            grep_five.push_back(txt);
        }
    }
    const std::vector<SearchPlace> five = every_catalogue(read_cfg(cfg), QString());
    if (five.size() != 5) problems.push_back("the settings file does not list the five copies");
    double search_five = 1e9, grep_five_s = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const FindAllTimed t = find_all_timed(five, absent);
        search_five = std::min(search_five, t.whole);
        if (t.rows != 0 || t.skipped != 0 || t.end != FindAllEnd::Whole)
            problems.push_back("Find all found something in the copies of (b), or skipped one");
        const auto [seconds, status] = run(grep_five);
        grep_five_s = std::min(grep_five_s, seconds);
        if (status != 1) problems.push_back("grep did not end in 1 (nothing found) over the copies of (b)");
    }
    QFile::remove(cfg);

    // (c), one match in each of half of its records of many lines: a record that holds the text is searched
    // once, as one that does not.
    const Shape& c = kManyMatches;
    const auto gen_start = Clock::now();
    const bool made = ensure_generated(dir, c);
    std::printf("(%c) %s in %.1f s\n", c.tag, made ? "generated" : "checked and reused", since(gen_start));
    const std::vector<SearchPlace> in_c{{QString::fromStdString(catalogue_path(dir, c))}};
    const QString many = QString::fromLatin1(kManyText);
    const std::size_t want_c = static_cast<std::size_t>(c.records / 2);
    const std::string counted = dir + table_name(c) + "_grep_count.txt";
    const IdleAndBusy many_t = idle_and_busy(
        kRounds,
        [&] {
            const FindAllTimed t = find_all_timed(in_c, many);
            if (t.rows != want_c || t.skipped != 0 || t.end != FindAllEnd::Whole)
                problems.push_back("Find all did not find one line in each of half the records of (c)");
        },
        [&] {
            if (run({"grep", "-c", "-i", "-F", kManyText, text_path(dir, c)}, counted.c_str()).second != 0)
                problems.push_back("grep did not end in 0 (found) over (c)");
        });
    std::remove(counted.c_str());

    std::printf(
        "(%c) find all, nothing found %.3f s vs grep -c -i %.3f s = %.2fx (goal 1.0x); "
        "%lld matches: first row %.3f s (goal 0.1), limit reached %.3f s; "
        "five copies of (%c) in the settings, nothing found %.2f s vs grep %.2f s = %.2fx (goal 1.0x), "
        "best of %d\n",
        a.tag, search_a, grep_a, search_a / grep_a, static_cast<long long>(kFindAllLimit), first_row,
        to_limit, b.tag, search_five, grep_five_s, search_five / grep_five_s, kRounds);
    std::printf(
        "(%c) find all, one line in each of %lld of %lld records of %lld lines, %.3f s vs grep -c -i -F "
        "%.3f s = %.2fx; another core busy: %.3f s vs %.3f s = %.2fx (goal 1.0x), best of %d\n",
        c.tag, static_cast<long long>(want_c), static_cast<long long>(c.records),
        static_cast<long long>(c.lines), many_t.idle.a, many_t.idle.b, many_t.idle.ratio(), many_t.busy.a,
        many_t.busy.b, many_t.busy.ratio(), kRounds);
    std::sort(problems.begin(), problems.end());
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    for (const std::string& p : problems)
        std::printf("    check failed: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace ktb::bench

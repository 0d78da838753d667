// The walk of a medium as a person waits for it: a tree the size of a well-filled disk, read into its
// contents lines with each entry's size and date, against `find` printing the same of the same tree.
#include "scan.h"
#include "busy.h"
#include "memory.h"

#include "core/scan/walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb::bench {

namespace {

constexpr int kFiles = 100'000;
constexpr int kFolders = 3'000;
constexpr int kTop = 30; // the rest are spread below these

constexpr const char* kPatterns[] = {"IMG_%05d.JPG", "Report %d.pdf", "track%02d.mp3", "notes-%d.txt",
                                     "Été %d.doc",   "main%d.cpp",    "DATA%d.BIN",    ".cache%d"};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t heap_in_use() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The folders of the tree: kTop at the root, the others spread one level below them.
std::vector<std::string> folder_paths(const std::string& root) {
    std::vector<std::string> out;
    for (int t = 0; t < kTop; ++t)
        out.push_back(root + "Folder " + std::to_string(t));
    for (int i = kTop; i < kFolders; ++i)
        out.push_back(out[static_cast<std::size_t>(i % kTop)] + "/sub" + std::to_string(i));
    return out;
}

void generate(const std::string& root, const std::string& marker) {
    std::filesystem::remove_all(root);
    const std::vector<std::string> folders = folder_paths(root);
    for (const std::string& f : folders)
        std::filesystem::create_directories(f);
    char name[64];
    for (int i = 0; i < kFiles; ++i) {
        std::snprintf(name, sizeof name, kPatterns[i % std::size(kPatterns)], i);
        const std::string path = folders[static_cast<std::size_t>(i % kFolders)] + "/" + name;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + path);
        ::close(fd);
    }
    std::ofstream(marker) << kFiles << ' ' << kFolders << '\n';
}

bool generated(const std::string& marker) {
    std::ifstream in(marker);
    int files = 0, folders = 0;
    return in >> files >> folders && files == kFiles && folders == kFolders;
}

} // namespace

std::string scan_tree(const std::string& dir) {
    const std::string root = dir + "scan_tree/";
    const std::string marker = dir + "scan_tree.done";
    const auto gen_start = std::chrono::steady_clock::now();
    const bool made = !generated(marker);
    if (made) generate(root, marker);
    std::printf("(scan) tree %s in %.1f s\n", made ? "generated" : "checked and reused",
                seconds_since(gen_start));
    return root;
}

int bench_scan(const std::string& dir) {
    const std::string root = scan_tree(dir);

    const std::string find = "find " + shell_quoted(root) + " -printf '%s %T@ %p\\n' > /dev/null";
    const std::atomic<bool> stop{false};
    std::size_t lines = 0, sized = 0;
    bool failed = false;
    // Each takes its best of three, the first run bringing the tree into the cache for both.
    const IdleAndBusy t = idle_and_busy(
        3,
        [&] {
            const WalkResult r = walk_contents(root, stop);
            lines = r.lines;
            sized = 0;
            for (std::size_t i = 0; i < r.entries.size(); ++i)
                sized += r.entries[i].size && r.entries[i].modified ? 1 : 0;
            failed |= r.failure.has_value();
        },
        [&] { failed |= std::system(find.c_str()) != 0; });

    // What the walk's lines hold on the heap once it has ended, and the process's peak since before it.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t heap_before = heap_in_use();
    const WalkResult kept = walk_contents(root, stop);
    const double held_mb = static_cast<double>(heap_in_use() - heap_before) / (1024.0 * 1024.0);
    const long peak_kb = status_kb("VmHWM");
    const std::size_t expected = kFiles + kFolders;

    std::printf(
        "(scan) %d files in %d folders, with sizes and dates: walk %.3f s vs find -printf '%%s %%T@ %%p' "
        "%.3f s = %.2fx; another core busy: %.3f s vs %.3f s = %.2fx (goal 1.5x); %zu lines and their "
        "entries held in %.1f MB (goal 100), process peak %ld MB\n",
        kFiles, kFolders, t.idle.a, t.idle.b, t.idle.ratio(), t.busy.a, t.busy.b, t.busy.ratio(), kept.lines,
        held_mb, peak_kb / 1024);
    if (failed) std::printf("    check failed: the walk or find could not read the tree\n");
    if (lines != expected || kept.lines != expected || sized != std::size_t{kFiles}) {
        std::printf("    check failed: %zu lines, expected %zu; %zu with a size and a date, expected %d\n",
                    kept.lines, expected, sized, kFiles);
        failed = true;
    }
    return failed ? 1 : 0;
}

} // namespace ktb::bench

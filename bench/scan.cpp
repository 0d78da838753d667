// The walk of a medium as a person waits for it: a tree the size of a well-filled disk, read into its
// contents lines, against `find` reading the same tree.
#include "scan.h"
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

    const std::string find = "find " + shell_quoted(root) + " > /dev/null";
    const std::atomic<bool> stop{false};
    double find_s = 1e9, walk_s = 1e9;
    std::size_t lines = 0;
    bool failed = false;
    // Each takes its best of three, the first run bringing the tree into the cache for both.
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(find.c_str()) != 0) failed = true;
        find_s = std::min(find_s, seconds_since(start));
        start = std::chrono::steady_clock::now();
        const WalkResult r = walk_contents(root, stop);
        walk_s = std::min(walk_s, seconds_since(start));
        lines = r.lines;
        failed |= r.failure.has_value();
    }

    // What the walk's lines hold on the heap once it has ended, and the process's peak since before it.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t heap_before = heap_in_use();
    const WalkResult kept = walk_contents(root, stop);
    const double held_mb = static_cast<double>(heap_in_use() - heap_before) / (1024.0 * 1024.0);
    const long peak_kb = status_kb("VmHWM");
    const std::size_t expected = kFiles + kFolders;

    std::printf("(scan) %d files in %d folders: walk %.3f s vs find %.3f s = %.2fx (goal 1.5x), "
                "%zu lines held in %.1f MB (goal 100), process peak %ld MB\n",
                kFiles, kFolders, walk_s, find_s, find_s > 0 ? walk_s / find_s : 0.0, kept.lines, held_mb,
                peak_kb / 1024);
    if (failed) std::printf("    check failed: the walk or find could not read the tree\n");
    if (lines != expected || kept.lines != expected) {
        std::printf("    check failed: %zu lines, expected %zu\n", kept.lines, expected);
        failed = true;
    }
    return failed ? 1 : 0;
}

} // namespace ktb::bench

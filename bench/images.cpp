// The walk of a medium held in a file, read by the reader program in a process of its own: the benchmark's
// tree made into an ext4 image and into a zip, each walked against the same tree walked as a folder, and the
// zip also against `bsdtar -tf` listing it; and a zip shaped like a jar, whose entries give their sizes
// after their data, against `bsdtar -tf`.
#include "memory.h"
#include "scan.h"

#include "core/scan/medium.h"
#include "core/scan/walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace ktb::bench {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool make(const std::string& file, const std::string& command) {
    if (std::ifstream(file + ".done")) return true;
    std::printf("(images) making %s\n", file.c_str());
    if (std::system(command.c_str()) != 0) return false;
    std::ofstream(file + ".done") << "made\n";
    return true;
}

constexpr int kJarFiles = 16'000;
constexpr int kJarFolders = 800;

// A tree shaped like a program's sources, for the jar: kJarFiles text files of a few kilobytes in kJarFolders
// folders, of lines drawn from a small vocabulary, which compress about as source code does (a fourth).
std::string jar_tree(const std::string& dir) {
    const std::string root = dir + "jar_tree/";
    if (std::ifstream(root + ".done")) return root;
    std::printf("(images) making %s\n", root.c_str());
    std::filesystem::remove_all(root);
    constexpr const char* kWords[] = {"int",   "value", "return", "final",  "static", "String", "count",
                                      "list",  "for",   "if",     "else",   "new",    "this",   "result",
                                      "index", "name",  "size",   "throws", "void",   "public", "private"};
    std::uint64_t seed = 42;
    auto next = [&seed] { return (seed = seed * 6364136223846793005u + 1442695040888963407u) >> 33; };
    std::string text;
    for (int i = 0; i < kJarFiles; ++i) {
        const std::string folder = root + "org/example/part" + std::to_string(i % kJarFolders) + "/";
        if (i < kJarFolders) std::filesystem::create_directories(folder);
        text.clear();
        const std::uint64_t lines = 60 + next() % 240;
        for (std::uint64_t l = 0; l < lines; ++l) {
            text.append(4 * (1 + next() % 3), ' ');
            for (std::uint64_t w = 2 + next() % 6; w > 0; --w)
                text.append(kWords[next() % std::size(kWords)])
                    .append(std::to_string(next() % 50))
                    .append(" ");
            text += ";\n";
        }
        std::ofstream(folder + "Class" + std::to_string(i) + ".java") << text;
    }
    std::ofstream(root + ".done") << "made\n";
    return root;
}

} // namespace

int bench_images(const std::string& dir) {
    const std::string root = scan_tree(dir);
    const std::string image = dir + "scan_tree.ext4", zip = dir + "scan_tree.zip";
    const std::string jar = dir + "jar_tree.zip";
    // Written through a pipe, as a jar is written, bsdtar gives each file's sizes after its data.
    bool failed =
        !make(image, "mke2fs -q -F -t ext4 -N 140000 -d '" + root + "' '" + image + "' 256M") ||
        !make(zip, "bsdtar -c -f '" + zip + "' --format zip -C '" + root + "' .") ||
        !make(jar, "bsdtar -c -f - --format zip -C '" + jar_tree(dir) + "' org | cat > '" + jar + "'");
    if (failed) {
        std::printf("    check failed: the image or the zip could not be made (scripts/install-deps)\n");
        return 1;
    }
    const std::string list = "bsdtar -t -f '" + zip + "' > /dev/null";
    const std::string list_jar = "bsdtar -t -f '" + jar + "' > /dev/null";
    const std::atomic<bool> stop{false};
    double folder_s = 1e9, image_s = 1e9, zip_s = 1e9, bsdtar_s = 1e9, jar_s = 1e9, bsdtar_jar_s = 1e9;
    std::size_t folder_lines = 0, image_lines = 0, zip_lines = 0, jar_lines = 0;
    // Each takes its best of three, the first run bringing the files into the cache.
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        folder_lines = walk_contents(root, stop).lines;
        folder_s = std::min(folder_s, seconds_since(start));
        start = std::chrono::steady_clock::now();
        const WalkResult i = walk_medium(image, stop);
        image_s = std::min(image_s, seconds_since(start));
        image_lines = i.lines;
        failed |= i.failure.has_value();
        start = std::chrono::steady_clock::now();
        failed |= std::system(list.c_str()) != 0;
        bsdtar_s = std::min(bsdtar_s, seconds_since(start));
        std::ofstream("/proc/self/clear_refs") << "5";
        start = std::chrono::steady_clock::now();
        const WalkResult z = walk_medium(zip, stop);
        zip_s = std::min(zip_s, seconds_since(start));
        zip_lines = z.lines;
        failed |= z.failure.has_value();
    }
    const long zip_peak_mb = status_kb("VmHWM") / 1024;
    // The largest child's peak so far: the reader's, the listings by bsdtar taking less.
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        failed |= std::system(list_jar.c_str()) != 0;
        bsdtar_jar_s = std::min(bsdtar_jar_s, seconds_since(start));
        start = std::chrono::steady_clock::now();
        const WalkResult j = walk_medium(jar, stop);
        jar_s = std::min(jar_s, seconds_since(start));
        jar_lines = j.lines;
        failed |= j.failure.has_value();
    }
    std::printf(
        "(images) ext4 image walk %.3f s vs folder walk %.3f s = %.2fx (goal 1.5x); zip walk %.3f s vs "
        "bsdtar -tf %.3f s = %.2fx (goal 1.5x); peak during the zip's walk %ld MB here, %ld MB in the reader "
        "(goal 100)\n",
        image_s, folder_s, folder_s > 0 ? image_s / folder_s : 0.0, zip_s, bsdtar_s,
        bsdtar_s > 0 ? zip_s / bsdtar_s : 0.0, zip_peak_mb, children.ru_maxrss / 1024);
    std::printf(
        "(images) jar-like zip of %d entries, sizes after their data: walk %.3f s vs bsdtar -tf %.3f s = "
        "%.2fx (goal 1.5x)\n",
        kJarFiles, jar_s, bsdtar_jar_s, bsdtar_jar_s > 0 ? jar_s / bsdtar_jar_s : 0.0);
    // The jar's files, their folders, and org/ and org/example/ above them.
    if (jar_lines != std::size_t{kJarFiles} + kJarFolders + 2) {
        std::printf("    check failed: %zu lines from the jar-like zip\n", jar_lines);
        failed = true;
    }
    // The image lists its lost+found, as the mounted file system shows it.
    if (image_lines != folder_lines + 1 || zip_lines != folder_lines) {
        std::printf("    check failed: %zu lines from the image, %zu from the zip, %zu from the folder\n",
                    image_lines, zip_lines, folder_lines);
        failed = true;
    }
    return failed ? 1 : 0;
}

} // namespace ktb::bench

// The walk of a medium held in a file, read by the reader program in a process of its own, each entry with
// its figures: the benchmark's tree made into an ext4 image, walked against the same tree walked as a folder,
// and into a zip, walked against `bsdtar -tvf` listing it with the same figures; and a zip shaped like a jar,
// whose entries give their sizes after their data, against `bsdtar -tvf`.
#include "busy.h"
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

// The marker is written only after the command succeeds, so a failed or interrupted making is
// tried again next time. While the marker exists the file is reused unexamined; removing the
// marker has it made again.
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
    // bsdtar -tv reads what the walk reads of each entry: its kind, size and date.
    const std::string list = "bsdtar -t -v -f '" + zip + "' > /dev/null";
    const std::string list_jar = "bsdtar -t -v -f '" + jar + "' > /dev/null";
    const std::atomic<bool> stop{false};
    std::size_t folder_lines = 0, image_lines = 0, zip_lines = 0, jar_lines = 0, image_sized = 0;
    const auto sized = [](const WalkResult& r) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < r.entries.size(); ++i)
            n += r.entries[i].kind == EntryKind::File && r.entries[i].size && r.entries[i].modified ? 1 : 0;
        return n;
    };
    // Each takes its best of three, the first run bringing the files into the cache.
    const IdleAndBusy image_t = idle_and_busy(
        3,
        [&] {
            const WalkResult i = walk_medium(image, stop);
            image_lines = i.lines;
            image_sized = sized(i);
            failed |= i.failure.has_value();
        },
        [&] { folder_lines = walk_contents(root, stop).lines; });
    std::ofstream("/proc/self/clear_refs") << "5";
    const IdleAndBusy zip_t = idle_and_busy(
        3,
        [&] {
            const WalkResult z = walk_medium(zip, stop);
            zip_lines = z.lines;
            failed |= z.failure.has_value() || sized(z) != std::size_t{100'000};
        },
        [&] { failed |= std::system(list.c_str()) != 0; });
    const long zip_peak_mb = status_kb("VmHWM") / 1024;
    // The largest child's peak so far: the reader's, the listings by bsdtar taking less.
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    const IdleAndBusy jar_t = idle_and_busy(
        3,
        [&] {
            const WalkResult j = walk_medium(jar, stop);
            jar_lines = j.lines;
            failed |= j.failure.has_value();
        },
        [&] { failed |= std::system(list_jar.c_str()) != 0; });
    std::printf(
        "(images) ext4 image walk with each entry's figures %.3f s vs the folder's walk %.3f s = %.2fx; "
        "another core busy: %.3f s vs %.3f s = %.2fx (goal 1.5x)\n",
        image_t.idle.a, image_t.idle.b, image_t.idle.ratio(), image_t.busy.a, image_t.busy.b,
        image_t.busy.ratio());
    std::printf(
        "(images) zip walk %.3f s vs bsdtar -tvf %.3f s = %.2fx; another core busy: %.3f s vs %.3f s = "
        "%.2fx (goal 1.5x); peak during the zip's walk %ld MB here, %ld MB in the reader (goal 100)\n",
        zip_t.idle.a, zip_t.idle.b, zip_t.idle.ratio(), zip_t.busy.a, zip_t.busy.b, zip_t.busy.ratio(),
        zip_peak_mb, children.ru_maxrss / 1024);
    std::printf(
        "(images) jar-like zip of %d entries, sizes after their data: walk %.3f s vs bsdtar -tvf %.3f s = "
        "%.2fx; another core busy: %.3f s vs %.3f s = %.2fx (goal 1.5x)\n",
        kJarFiles, jar_t.idle.a, jar_t.idle.b, jar_t.idle.ratio(), jar_t.busy.a, jar_t.busy.b,
        jar_t.busy.ratio());
    if (image_sized != std::size_t{100'000}) {
        std::printf("    check failed: %zu files of the image with a size and a date\n", image_sized);
        failed = true;
    }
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

// The walk of a medium held in a file: the benchmark's tree made into an ext4 image and into a zip, each
// walked against the same tree walked as a folder, and the zip also against `bsdtar -tf` listing it.
#include "memory.h"
#include "scan.h"

#include "core/scan/medium.h"
#include "core/scan/walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace ktb::bench {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

} // namespace

int bench_images(const std::string& dir) {
    const std::string root = scan_tree(dir);
    const std::string image = dir + "scan_tree.ext4", zip = dir + "scan_tree.zip";
    // -d fills the image from the tree without mounting it, and -N sets 140,000 inodes, room for
    // the tree's 100,000 files and 3,000 folders. If the image fails, || leaves the zip untried.
    bool failed = !make(image, "mke2fs -q -F -t ext4 -N 140000 -d '" + root + "' '" + image + "' 256M") ||
                  !make(zip, "bsdtar -c -f '" + zip + "' --format zip -C '" + root + "' .");
    if (failed) {
        std::printf("    check failed: the image or the zip could not be made (scripts/install-deps)\n");
        return 1;
    }
    const std::string list = "bsdtar -t -f '" + zip + "' > /dev/null";
    const std::atomic<bool> stop{false};
    // Larger than a run could take, so the first round's time replaces each.
    double folder_s = 1e9, image_s = 1e9, zip_s = 1e9, bsdtar_s = 1e9;
    std::size_t folder_lines = 0, image_lines = 0, zip_lines = 0;
    // Each takes its best of three, the first run bringing the files into the cache.
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        folder_lines = walk_contents(root, stop).lines;
        folder_s = std::min(folder_s, seconds_since(start));
        start = std::chrono::steady_clock::now();
        const WalkResult i = walk_medium(image, stop);
        image_s = std::min(image_s, seconds_since(start));
        image_lines = i.lines;
        // |= keeps a failure from an early round even when later rounds succeed.
        failed |= i.failure.has_value();
        start = std::chrono::steady_clock::now();
        failed |= std::system(list.c_str()) != 0;
        bsdtar_s = std::min(bsdtar_s, seconds_since(start));
        // Writing 5 sets VmHWM back to what is resident now. Done before each zip walk and outside
        // the timings, it leaves the peak read after the loop to the last round's zip walk, on top
        // of what the process already held.
        std::ofstream("/proc/self/clear_refs") << "5";
        start = std::chrono::steady_clock::now();
        const WalkResult z = walk_medium(zip, stop);
        zip_s = std::min(zip_s, seconds_since(start));
        zip_lines = z.lines;
        failed |= z.failure.has_value();
    }
    // The goals are only printed: a slow walk or a high peak does not change the return value.
    // VmHWM comes in kB, so 51200 prints as 50 MB.
    std::printf(
        "(images) ext4 image walk %.3f s vs folder walk %.3f s = %.2fx (goal 1.5x); zip walk %.3f s vs "
        "bsdtar -tf %.3f s = %.2fx (goal 1.5x); process peak during the zip's walk %ld MB (goal 100)\n",
        image_s, folder_s, folder_s > 0 ? image_s / folder_s : 0.0, zip_s, bsdtar_s,
        bsdtar_s > 0 ? zip_s / bsdtar_s : 0.0, status_kb("VmHWM") / 1024);
    // The counts compared are those of the last round, with the folder's as the reference.
    if (image_lines != folder_lines || zip_lines != folder_lines) {
        std::printf("    check failed: %zu lines from the image, %zu from the zip, %zu from the folder\n",
                    image_lines, zip_lines, folder_lines);
        failed = true;
    }
    return failed ? 1 : 0;
}

} // namespace ktb::bench

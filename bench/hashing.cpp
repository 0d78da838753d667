// Content hashes as a person waits for them: a gigabyte of files, small and large, read for their hashes by
// the walk against xxh128sum reading the same files; both from the page cache, so that the hashing, not the
// disk, is measured.
#include "hashing.h"
#include "busy.h"

#include "core/scan/walk.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ktb::bench {

namespace {

// The files: many small, some of a megabyte, a few large, about a gigabyte in all.
struct Group {
    int count;
    std::size_t size;
};
constexpr Group kGroups[] = {{3000, 20 * 1024}, {200, 1024 * 1024}, {12, 64 * 1024 * 1024}};

std::uint64_t total_bytes() {
    std::uint64_t n = 0;
    for (const Group& g : kGroups)
        n += static_cast<std::uint64_t>(g.count) * g.size;
    return n;
}

// Bytes that look like a file's: no run of zeros a hash could pass over quickly.
void generate(const std::string& root, const std::string& marker) {
    std::filesystem::remove_all(root);
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    std::vector<char> bytes;
    int n = 0;
    for (const Group& g : kGroups) {
        bytes.resize(g.size);
        for (int i = 0; i < g.count; ++i, ++n) {
            for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
                seed ^= seed << 13;
                seed ^= seed >> 7;
                seed ^= seed << 17;
                std::memcpy(bytes.data() + at, &seed, 8);
            }
            const std::string folder = root + "part" + std::to_string(n % 40) + "/";
            std::filesystem::create_directories(folder);
            std::ofstream(folder + "file" + std::to_string(n) + ".bin", std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    std::ofstream(marker) << total_bytes() << '\n';
}

bool generated(const std::string& marker) {
    std::ifstream in(marker);
    std::uint64_t bytes = 0;
    return in >> bytes && bytes == total_bytes();
}

} // namespace

int bench_hashing(const std::string& dir) {
    const std::string root = dir + "hash_tree/";
    const std::string marker = dir + "hash_tree.done";
    if (!generated(marker)) {
        std::printf("(hashing) making %s\n", root.c_str());
        generate(root, marker);
    }
    const std::string sums = "find '" + root + "' -type f -exec xxh128sum {} + > /dev/null";
    const std::atomic<bool> stop{false};
    std::uint64_t read = 0;
    std::size_t hashed = 0;
    bool failed = false;
    WalkOptions options;
    options.hash = true;
    // The first runs bring the files into the page cache for both.
    const IdleAndBusy t = idle_and_busy(
        3,
        [&] {
            read = 0;
            options.hashed = [&](std::uint64_t bytes) { read += bytes; };
            const WalkResult r = walk_contents(root, stop, {}, options);
            hashed = 0;
            for (std::size_t i = 0; i < r.entries.size(); ++i)
                hashed += r.entries[i].hash ? 1 : 0;
            failed |= r.failure.has_value();
        },
        [&] { failed |= std::system(sums.c_str()) != 0; });
    const double gb = static_cast<double>(total_bytes()) / 1e9;
    std::printf(
        "(hashing) %.2f GB in %zu files: walk with hashes %.3f s vs xxh128sum %.3f s = %.2fx; another core "
        "busy: %.3f s vs %.3f s = %.2fx (goal 1.2x)\n",
        gb, hashed, t.idle.a, t.idle.b, t.idle.ratio(), t.busy.a, t.busy.b, t.busy.ratio());
    std::size_t files = 0;
    for (const Group& g : kGroups)
        files += static_cast<std::size_t>(g.count);
    if (failed || hashed != files || read != total_bytes()) {
        std::printf("    check failed: %zu files hashed of %zu, %llu bytes read of %llu\n", hashed, files,
                    static_cast<unsigned long long>(read), static_cast<unsigned long long>(total_bytes()));
        failed = true;
    }
    return failed ? 1 : 0;
}

} // namespace ktb::bench

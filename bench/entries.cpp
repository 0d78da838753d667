// The entries a scan stores beside the contents lines: the room they take in the catalogue file, and the time
// and memory their storing takes, for the benchmark's tree and for a medium of a million entries.
#include "entries.h"
#include "memory.h"
#include "scan.h"

#include "core/base/text_lines.h"
#include "core/catalogue/catalogue.h"
#include "core/scan/walk.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ktb::bench {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A zip of `count` empty files in a hundred folders, written as a stream of headers and its directory: the
// largest medium a person catalogues, made in a moment.
void write_empty_zip(const std::string& file, int count) {
    std::ofstream out(file, std::ios::binary);
    std::string local, central;
    const auto u16 = [](std::string& b, std::uint32_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto u32 = [&](std::string& b, std::uint32_t v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    };
    std::uint64_t offset = 0;
    char name[32];
    for (int i = 0; i < count; ++i) {
        const int n = std::snprintf(name, sizeof name, "d%02d/f%07d", i % 100, i);
        const std::string_view nm(name, static_cast<std::size_t>(n));
        std::string h;
        u32(h, 0x04034b50);
        for (const std::uint32_t v : {20u, 0u, 0u, 0u, 0x21u})
            u16(h, v);
        for (int k = 0; k < 3; ++k)
            u32(h, 0);
        u16(h, static_cast<std::uint32_t>(nm.size()));
        u16(h, 0);
        h += nm;
        u32(central, 0x02014b50);
        for (const std::uint32_t v : {20u, 20u, 0u, 0u, 0u, 0x21u})
            u16(central, v);
        for (int k = 0; k < 3; ++k)
            u32(central, 0);
        for (const std::uint32_t v : {static_cast<std::uint32_t>(nm.size()), 0u, 0u, 0u, 0u})
            u16(central, v);
        u32(central, 0);
        u32(central, static_cast<std::uint32_t>(offset));
        central += nm;
        local += h;
        offset += h.size();
        if (local.size() > (1u << 20)) {
            out << local;
            local.clear();
        }
    }
    out << local << central;
    std::string end;
    u32(end, 0x06054b50);
    for (int k = 0; k < 2; ++k)
        u16(end, 0);
    u16(end, static_cast<std::uint32_t>(count & 0xFFFF));
    u16(end, static_cast<std::uint32_t>(count & 0xFFFF));
    u32(end, static_cast<std::uint32_t>(central.size()));
    u32(end, static_cast<std::uint32_t>(offset));
    u16(end, 0);
    out << end;
}

// What a scan by ktb took.
struct Scanned {
    double seconds = 0;
    long peak_kb = 0;
    bool ok = false;
};

// Starts `args` with its standard output into `out` and waits for it; the peak of the child and of those it
// waited for, in kilobytes, and whether it ended well.
struct Ran {
    long peak_kb = 0;
    bool ok = false;
};
Ran run_program(std::vector<std::string> args, const std::string& out) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Ran ran;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            ran.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            ran.peak_kb = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&files);
    return ran;
}

// `copies` of `one` side by side, each in a folder of its own at the root, their lines as the walk makes
// them.
ScannedMedium copied(const ScannedMedium& one, int copies) {
    ScannedMedium out;
    out.entries.reserve(one.entries.size() * static_cast<std::size_t>(copies) + copies,
                        one.lines.size() * static_cast<std::size_t>(copies) * 2);
    std::vector<std::string> names;
    for (int c = 0; c < copies; ++c)
        names.push_back("Copy " + std::to_string(c));
    for (const std::string& name : names) {
        Entry folder;
        folder.name = name;
        folder.kind = EntryKind::Folder;
        out.entries.add(folder);
        append_contents_line(out.lines, {}, "[" + name + "]");
    }
    for (int c = 0; c < copies; ++c) {
        const auto base = static_cast<std::uint32_t>(out.entries.size());
        std::string prefix = "copy " + std::to_string(c) + "\\";
        for (std::size_t i = 0; i < one.entries.size(); ++i) {
            Entry e = one.entries[i];
            e.parent = e.parent == Entry::kInRoot ? static_cast<std::uint32_t>(c) : e.parent + base;
            out.entries.add(e);
        }
        for_each_line(one.lines,
                      [&](std::string_view line) { append_contents_line(out.lines, prefix, line); });
    }
    return out;
}

std::int64_t file_size(const std::string& path) {
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// A new catalogue of one record holding `scan`'s lines, with what it saw when `with_scan`. The seconds the
// storing took.
double store(const std::string& path, const ScannedMedium& scan, bool with_scan) {
    std::filesystem::remove(path);
    const auto catalogue = Catalogue::create(QString::fromStdString(path));
    const auto start = std::chrono::steady_clock::now();
    if (with_scan) {
        catalogue->insert(FieldChanges{}, &scan);
    } else {
        FieldChanges f;
        f[DSC] = QString::fromStdString(scan.lines);
        catalogue->insert(f);
    }
    return seconds_since(start);
}

} // namespace

int scan_with_ktb(const std::string& catalogue, const std::string& medium) {
    std::filesystem::remove(catalogue);
    { const auto c = Catalogue::create(QString::fromStdString(catalogue)); }
    const auto start = std::chrono::steady_clock::now();
    const Ran ran = run_program({KTB_CLI, "scan", catalogue, "--new", medium}, "/dev/null");
    std::printf("%.3f %ld\n", seconds_since(start), ran.peak_kb);
    return ran.ok ? 0 : 1;
}

int bench_entries(const std::string& dir) {
    const std::string root = scan_tree(dir);
    const std::atomic<bool> stop{false};
    ScannedMedium tree;
    WalkResult walk = walk_contents(root, stop);
    tree.lines = std::move(walk.contents);
    tree.entries = std::move(walk.entries);
    tally(tree.medium, tree.entries);
    bool failed = tree.entries.size() != walk.lines;

    const std::string bare = dir + "entries_bare.db", kept = dir + "entries_kept.db";
    std::size_t names = 0;
    for (std::size_t i = 0; i < tree.entries.size(); ++i)
        names += tree.entries[i].name.size();
    const auto n = static_cast<double>(tree.entries.size());
    // The best of three of each storing; the room of the last.
    double bare_s = 1e9, kept_s = 1e9;
    for (int round = 0; round < 3; ++round) {
        bare_s = std::min(bare_s, store(bare, tree, false));
        kept_s = std::min(kept_s, store(kept, tree, true));
    }
    const double room =
        static_cast<double>(file_size(kept) - file_size(bare) - static_cast<std::int64_t>(names)) / n;
    {
        const auto c = Catalogue::open(QString::fromStdString(kept));
        const auto back = c->scan_of(c->rows(ViewKind::FullOrdered).at(0).id);
        failed |= !back || back->entries.size() != tree.entries.size() || back->edited;
    }
    ScannedMedium hashed = tree;
    for (std::size_t i = 0; i < hashed.entries.size(); ++i)
        if (hashed.entries[i].kind == EntryKind::File) {
            ContentHash h{};
            for (std::size_t b = 0; b < h.size(); ++b)
                h[b] = static_cast<std::uint8_t>((i >> (b % 8)) * 31 + b);
            hashed.entries.set_hash(i, h);
        }
    store(kept, hashed, true);
    const double room_hashed =
        static_cast<double>(file_size(kept) - file_size(bare) - static_cast<std::int64_t>(names)) / n;

    // A medium of a million entries and more: ten copies of the tree.
    const long rss_before = status_kb("VmRSS");
    const ScannedMedium big = copied(tree, 10);
    const long held_kb = status_kb("VmRSS") - rss_before;
    std::ofstream("/proc/self/clear_refs") << "5";
    const long rss_stored = status_kb("VmRSS");
    const double big_s = store(kept, big, true);
    const long storing_kb = status_kb("VmHWM") - rss_stored;
    const long peak_kb = status_kb("VmHWM");
    double largest_s = 0;
    {
        const auto c = Catalogue::open(QString::fromStdString(kept));
        const auto start = std::chrono::steady_clock::now();
        auto st = c->db().prepare(
            "SELECT NUM, size, path FROM entries WHERE kind = 'file' ORDER BY size DESC LIMIT 10");
        int rows = 0;
        while (st.step())
            ++rows;
        largest_s = seconds_since(start);
        failed |= rows != 10;
    }
    std::filesystem::remove(bare);
    std::filesystem::remove(kept);

    // A medium of a million entries scanned, walk and store, as ktb scans it.
    constexpr int kMillion = 1'000'000;
    const std::string zip = dir + "million.zip";
    if (!std::ifstream(zip + ".done")) {
        write_empty_zip(zip, kMillion);
        std::ofstream(zip + ".done") << "made\n";
    }
    // Started from a small process of its own: a program started from this one, large by now, would count
    // this one's peak as its own.
    const std::string scanned_db = dir + "entries_million.db", told = dir + "entries_million.txt";
    Scanned million;
    if (run_program({"/proc/self/exe", "--scan", scanned_db, zip}, told).ok) {
        std::ifstream in(told);
        in >> million.seconds >> million.peak_kb;
        million.ok = !in.fail();
    }
    std::filesystem::remove(told);
    std::size_t million_entries = 0;
    if (million.ok) {
        const auto c = Catalogue::open(QString::fromStdString(scanned_db));
        if (const auto back = c->scan_of(c->rows(ViewKind::FullOrdered).at(0).id))
            million_entries = back->entries.size();
    }
    std::filesystem::remove(scanned_db);
    failed |= million_entries != std::size_t{kMillion + 100};

    std::printf(
        "(entries) %.0f entries of the tree: %.1f bytes an entry beyond its name (goal 40), %.1f with "
        "hashes; stored with the record in %.3f s vs %.3f s for its lines alone = %.2fx\n",
        n, room, room_hashed, kept_s, bare_s, bare_s > 0 ? kept_s / bare_s : 0.0);
    std::printf(
        "(entries) %zu entries: held in %ld MB, stored in %.2f s taking %ld MB more, process peak %ld MB "
        "(goal 300 for the whole scan); the view's ten largest files in %.2f s\n",
        big.entries.size(), held_kb / 1024, big_s, storing_kb / 1024, peak_kb / 1024, largest_s);
    std::printf(
        "(entries) a zip of %d entries scanned by ktb scan --new, walk and store: %.2f s, peak %ld MB of "
        "ktb and its reader (goal 300)\n",
        kMillion, million.seconds, million.peak_kb / 1024);
    if (failed) std::printf("    check failed: the entries were not stored and read back whole\n");
    return failed ? 1 : 0;
}

} // namespace ktb::bench

// The entries a scan stores beside the contents lines: the room they take in the catalogue file, and the time
// and memory their storing takes, for the benchmark's tree and for a medium of a million entries.
#include "entries.h"
#include "memory.h"
#include "scan.h"

#include "core/base/directory.h"
#include "core/base/text_lines.h"
#include "core/catalogue/catalogue.h"
#include "core/scan/walk.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace ktb::bench {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The entries of the tree at `root` in the walk's order, each with the figures lstat gives, for as long as
// the tree sources give none.
Entries entries_of(const std::string& root) {
    Entries out;
    struct Folder {
        std::string path;
        std::uint32_t index;
    };
    std::deque<Folder> queue{{root, Entry::kInRoot}};
    while (!queue.empty()) {
        const Folder folder = queue.front();
        queue.pop_front();
        for (const DirEntry& d : read_directory(folder.path)) {
            const std::string path = folder.path + (folder.path.ends_with('/') ? "" : "/") + d.name;
            struct stat st {};
            Entry e;
            e.name = d.name;
            e.parent = folder.index;
            if (::lstat(path.c_str(), &st) == 0) {
                e.kind = S_ISDIR(st.st_mode)   ? EntryKind::Folder
                         : S_ISREG(st.st_mode) ? EntryKind::File
                         : S_ISLNK(st.st_mode) ? EntryKind::Link
                                               : EntryKind::Other;
                if (!S_ISDIR(st.st_mode)) e.size = st.st_size;
                e.modified = Timestamp{st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
            }
            const std::uint32_t index = out.add(e);
            if (d.directory) queue.push_back({path, index});
        }
    }
    return out;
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

int bench_entries(const std::string& dir) {
    const std::string root = scan_tree(dir);
    const std::atomic<bool> stop{false};
    ScannedMedium tree;
    WalkResult walk = walk_contents(root, stop);
    tree.lines = std::move(walk.contents);
    tree.entries = walk.entries.size() == walk.lines ? std::move(walk.entries) : entries_of(root);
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

    std::printf(
        "(entries) %.0f entries of the tree: %.1f bytes an entry beyond its name (goal 40), %.1f with "
        "hashes; stored with the record in %.3f s vs %.3f s for its lines alone = %.2fx\n",
        n, room, room_hashed, kept_s, bare_s, bare_s > 0 ? kept_s / bare_s : 0.0);
    std::printf(
        "(entries) %zu entries: held in %ld MB, stored in %.2f s taking %ld MB more, process peak %ld MB "
        "(goal 300 for the whole scan); the view's ten largest files in %.2f s\n",
        big.entries.size(), held_kb / 1024, big_s, storing_kb / 1024, peak_kb / 1024, largest_s);
    if (failed) std::printf("    check failed: the entries were not stored and read back whole\n");
    return failed ? 1 : 0;
}

} // namespace ktb::bench

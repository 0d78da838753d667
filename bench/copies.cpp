// Copies across media as a person with many media waits for them. The media are made up the way a person's
// are: folders of photos and documents, most files on one medium alone, a few in 100 copied from an earlier
// medium (a backup), every other medium scanned with content hashes.
#include "copies.h"
#include "memory.h"

#include "core/base/background_work.h"
#include "core/base/content_hash.h"
#include "core/catalogue/catalogue.h"
#include "core/copies/duplicates.h"
#include "core/copies/folder_copies.h"
#include "core/copies/scan_changes.h"
#include "core/scan/walk.h"

#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ktb::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A set of media: `catalogues` catalogues of `records` records, each a medium of `entries` entries.
struct ScaleSet {
    const char* name;
    int catalogues;
    int records;
    std::uint32_t entries;
    std::uint64_t first_medium; // where its media's contents start, apart from other sets
};
constexpr ScaleSet kScale{"copies_scale", 5, 100, 100'000, 0};
constexpr ScaleSet kSmall{"copies_small", 1, 10, 11'112, 1'000'000};

std::string catalogue_path(const std::string& dir, const ScaleSet& set, int c) {
    return dir + set.name + "_" + std::to_string(c) + ".db";
}

// Medium `g` of a set: a tenth of its entries folders (some at the root, the others below them), the rest
// files spread over the folders. A file's content decides its name, size, date and hash; 3 files in 100 are
// a content of an earlier medium of the set, under its name.
ScannedMedium made_medium(const ScaleSet& set, std::uint64_t g) {
    ScannedMedium s;
    const std::uint32_t folders = std::max<std::uint32_t>(set.entries / 10, 2);
    const std::uint32_t tops = std::max<std::uint32_t>(folders / 200, 1);
    const std::uint32_t files = set.entries - folders;
    const std::uint64_t medium = set.first_medium + g;
    const bool hashed = g % 2 == 0;
    std::uint64_t next = 0;
    const auto content = [&] {
        const std::uint64_t own = medium * set.entries + next++;
        const std::uint64_t m = mix(own * 7 + 3);
        if (g > 0 && m % 100 < 3)
            return (set.first_medium + mix(m) % g) * set.entries + mix(m ^ 5) % files; // a copy
        return own;
    };
    std::string name;
    const auto add = [&](std::uint32_t parent, EntryKind kind, std::uint64_t c, std::string_view prefix) {
        Entry e;
        e.parent = parent;
        e.kind = kind;
        if (kind == EntryKind::Folder) {
            name = "Folder " + std::to_string(c);
        } else {
            const std::uint64_t m = mix(c);
            name = (m % 3 == 0   ? "IMG_"
                    : m % 3 == 1 ? "Report "
                                 : "track") +
                   std::to_string(c) +
                   (m % 3 == 0   ? ".JPG"
                    : m % 3 == 1 ? ".pdf"
                                 : ".mp3");
            e.size = static_cast<std::int64_t>((1ULL << (10 + m % 17)) + mix(m) % 1024);
            if (hashed) {
                ContentHash h;
                const std::uint64_t a = mix(m ^ 1), b = mix(m ^ 2);
                std::memcpy(h.data(), &a, 8);
                std::memcpy(h.data() + 8, &b, 8);
                e.hash = h;
            }
        }
        e.modified = Timestamp{1600000000 + static_cast<std::int64_t>(mix(c) % 100'000'000), 0};
        e.name = name;
        append_contents_line(s.lines, prefix, kind == EntryKind::Folder ? "[" + name + "]" : name);
        return s.entries.add(e);
    };
    std::vector<std::uint32_t> top;
    for (std::uint32_t t = 0; t < tops; ++t)
        top.push_back(add(Entry::kInRoot, EntryKind::Folder, t, {}));
    const std::uint32_t in_root = files / 100;
    for (std::uint32_t f = 0; f < in_root; ++f)
        add(Entry::kInRoot, EntryKind::File, content(), {});
    std::vector<std::pair<std::uint32_t, std::string>> subs;
    for (std::uint32_t i = tops; i < folders; ++i) {
        const std::uint32_t t = i % tops;
        const std::string prefix = "folder " + std::to_string(t) + "\\";
        subs.emplace_back(add(top[t], EntryKind::Folder, i, prefix),
                          prefix + "folder " + std::to_string(i) + "\\");
    }
    for (std::uint32_t f = in_root; f < files; ++f) {
        const auto& [sub, prefix] = subs[f % subs.size()];
        add(sub, EntryKind::File, content(), prefix);
    }
    s.medium.hashed = hashed;
    s.medium.source = "/media/disk" + std::to_string(medium);
    s.medium.uuid = std::to_string(medium);
    tally(s.medium, s.entries);
    return s;
}

// The catalogue holds its records and their entries, all of them.
bool complete(const std::string& path, const ScaleSet& set) {
    if (!fs::exists(path)) return false;
    try {
        const auto c = Catalogue::open(QString::fromStdString(path), Catalogue::Access::ReadOnly);
        auto st = c->db().prepare("SELECT count(*) FROM medium");
        if (!st.step() || st.int64(0) != set.records) return false;
        auto entries = c->db().prepare("SELECT count(*) FROM entry");
        return entries.step() && entries.int64(0) == static_cast<std::int64_t>(set.records) * set.entries;
    } catch (const std::exception&) {
        return false;
    }
}

// Makes the catalogues of the set that are not there whole, at once, each by a work of its own.
void ensure_set(const std::string& dir, const ScaleSet& set) {
    const auto start = Clock::now();
    std::vector<std::unique_ptr<BackgroundWork<std::monostate>>> making;
    int made = 0;
    for (int c = 0; c < set.catalogues; ++c) {
        const std::string path = catalogue_path(dir, set, c);
        if (complete(path, set)) continue;
        ++made;
        making.push_back(std::make_unique<BackgroundWork<std::monostate>>());
        making.back()->start([path, &set, c](BackgroundWork<std::monostate>::Out&) {
            fs::remove(path);
            const auto catalogue = Catalogue::create(QString::fromStdString(path));
            for (int r = 0; r < set.records; ++r) {
                const ScannedMedium m =
                    made_medium(set, static_cast<std::uint64_t>(c) * static_cast<std::uint64_t>(set.records) +
                                         static_cast<std::uint64_t>(r));
                FieldChanges f;
                f[NUM] = QString::number(r + 1);
                f[BAS] = QStringLiteral("Disk %1").arg(c * set.records + r);
                catalogue->insert(f, &m);
            }
        });
    }
    for (auto& m : making)
        m->finish();
    std::printf("(copies) %s: %d catalogues x %d records x %u entries %s in %.1f s\n", set.name,
                set.catalogues, set.records, set.entries, made ? "generated" : "checked and reused",
                since(start));
}

// Runs this program as the measuring process of `what`.
int run_child(const std::string& what, const std::string& dir) {
    std::string self = "/proc/self/exe", flag = "--copies", what_arg = what, dir_arg = dir;
    std::array<char*, 5> argv{self.data(), flag.data(), what_arg.data(), dir_arg.data(), nullptr};
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

// The time a shell command takes, and whether it ran.
std::pair<double, bool> timed_shell(const std::string& command) {
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    return {since(start), status == 0};
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The folder of 10,000 files, 1 GB together, of mixed sizes, made the first time.
constexpr int kFolderFiles = 10'000;
constexpr std::int64_t kFolderBytes = std::int64_t{1} << 30;

std::string ensure_folder(const std::string& dir) {
    const std::string root = dir + "copies_folder/";
    const std::string marker = dir + "copies_folder.done";
    if (fs::exists(marker)) return root;
    const auto start = Clock::now();
    fs::remove_all(root);
    std::vector<double> weight(kFolderFiles);
    double total = 0;
    for (int i = 0; i < kFolderFiles; ++i)
        total += weight[static_cast<std::size_t>(i)] =
            static_cast<double>(1U << (mix(static_cast<std::uint64_t>(i)) % 11));
    std::vector<std::uint64_t> block(1 << 17);
    for (int i = 0; i < kFolderFiles; ++i) {
        const std::string folder = root + "album " + std::to_string(i / 500) + "/";
        fs::create_directories(folder);
        std::ofstream out(folder + "photo " + std::to_string(i) + ".jpg", std::ios::binary);
        auto left = static_cast<std::int64_t>(static_cast<double>(kFolderBytes) *
                                              weight[static_cast<std::size_t>(i)] / total);
        std::uint64_t x = mix(static_cast<std::uint64_t>(i) + 77);
        while (left > 0) {
            for (std::uint64_t& w : block)
                w = x = mix(x);
            const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size() * 8));
            out.write(reinterpret_cast<const char*>(block.data()), n);
            left -= n;
        }
    }
    std::ofstream(marker) << "done\n";
    std::printf("(copies) folder of %d files generated in %.1f s\n", kFolderFiles, since(start));
    return root;
}

// A catalogue whose two media hold the folder's files: a whole copy scanned with hashes, and half of them
// scanned without, so that every file of the folder is read and hashed and both ways of matching run.
std::string ensure_folder_catalogue(const std::string& dir, const std::string& root) {
    const std::string path = dir + "copies_folder.db";
    if (fs::exists(path)) return path;
    ScannedMedium full, half;
    const std::atomic<bool> never{false};
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string line;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].filename().string();
        Entry e;
        e.name = name;
        e.kind = EntryKind::File;
        e.size = static_cast<std::int64_t>(fs::file_size(files[i]));
        const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
        e.hash = hash_descriptor(fd, never, {});
        ::close(fd);
        full.entries.add(e);
        full.lines += name + "\r\n";
        if (i % 2 == 0) {
            e.hash.reset();
            half.entries.add(e);
            half.lines += name + "\r\n";
        }
    }
    full.medium.hashed = true;
    tally(full.medium, full.entries);
    tally(half.medium, half.entries);
    const auto c = Catalogue::create(QString::fromStdString(path));
    FieldChanges f;
    f[NUM] = QStringLiteral("1");
    c->insert(f, &full);
    f[NUM] = QStringLiteral("2");
    c->insert(f, &half);
    return path;
}

int measure_folder(const std::string& dir) {
    const std::string root = ensure_folder(dir);
    const std::string catalogue = ensure_folder_catalogue(dir, root);
    const std::string reference =
        "find " + quoted(root) + " -type f -print0 | xargs -0 xxh128sum > /dev/null";
    // The first run of each brings the files into the cache; each then takes its best of two, in turns.
    timed_shell(reference);
    const std::atomic<bool> never{false};
    double ours = 1e9, theirs = 1e9;
    bool failed = false;
    for (int round = 0; round < 3; ++round) {
        const auto [t, ran] = timed_shell(reference);
        failed |= !ran;
        if (round > 0) theirs = std::min(theirs, t);
        const auto start = Clock::now();
        const FolderCopies c = folder_copies({QString::fromStdString(catalogue)}, root, {true, 2000}, never);
        const double s = since(start);
        if (round > 0) ours = std::min(ours, s);
        failed |= c.files.size() != kFolderFiles ||
                  std::any_of(c.files.begin(), c.files.end(),
                              [](const FolderFile& f) { return !f.hash || f.records.empty(); });
    }
    const double allowed = 1.2 * theirs + 0.5;
    std::printf(
        "(copies) copies of a folder, %d files, %lld MB: %.2f s vs xxh128sum %.2f s = %.2fx (goal %.2f s: "
        "1.2x + 0.5 s)\n",
        kFolderFiles, static_cast<long long>(kFolderBytes >> 20), ours, theirs,
        theirs > 0 ? ours / theirs : 0, allowed);
    if (failed) std::printf("    check failed: a file of the folder was not hashed or not found\n");
    return failed ? 1 : 0;
}

// A medium of a million entries stored once, then a rescan of it in which known numbers of entries were
// added, removed and changed: the time the diff adds to the scan, the stored scan read and the two compared.
int measure_diff(const std::string& dir) {
    constexpr ScaleSet kMillion{"copies_million", 1, 1, 1'000'000, 2'000'000};
    const std::string path = catalogue_path(dir, kMillion, 0);
    ensure_set(dir, kMillion);
    const ScannedMedium was = made_medium(kMillion, 0);
    // Every 200th file gone, every 200th from the 100th grown by a byte, and 2,000 files more at the root.
    ScannedMedium now;
    std::int64_t removed = 0, changed = 0;
    std::vector<std::uint32_t> moved(was.entries.size(), Entry::kInRoot);
    for (std::uint32_t i = 0; i < was.entries.size(); ++i) {
        Entry e = was.entries[i];
        if (e.kind == EntryKind::File && i % 200 == 0) {
            ++removed;
            continue;
        }
        if (e.kind == EntryKind::File && i % 200 == 100) {
            ++changed;
            *e.size += 1;
        }
        if (e.parent != Entry::kInRoot) e.parent = moved[e.parent];
        moved[i] = now.entries.add(e);
    }
    for (int i = 0; i < 2000; ++i) {
        Entry e;
        const std::string name = "new " + std::to_string(i);
        e.name = name;
        e.kind = EntryKind::File;
        e.size = i;
        now.entries.add(e);
    }
    // Both are the diff's own: storing a rescan reads no stored scan otherwise.
    double best = 1e9, best_read = 0, best_compare = 0;
    bool failed = false;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const auto c = Catalogue::open(QString::fromStdString(path), Catalogue::Access::ReadOnly);
        const std::optional<StoredScan> before = c->scan_of(c->rows(ViewKind::FullOrdered).at(0).id);
        const double read = since(start);
        const auto compared = Clock::now();
        const ScanChanges changes = before ? scan_changes(*before, now.entries) : ScanChanges();
        const double compare = since(compared);
        if (read + compare < best) {
            best = read + compare;
            best_read = read;
            best_compare = compare;
        }
        failed |=
            !before || changes.added != 2000 || changes.removed != removed || changes.changed != changed;
    }
    std::printf("(copies) what changed on a rescan of %u entries: %.2f s = the stored scan opened and read "
                "%.2f s + compared %.2f s (goal 1.0 for both)\n",
                kMillion.entries, best, best_read, best_compare);
    if (failed) std::printf("    check failed: the changes counted are not those made\n");
    return failed ? 1 : 0;
}

} // namespace

int copies_child(const std::string& what, const std::string& dir) {
    const ScaleSet& set = what == "duplicates-scale" ? kScale : kSmall;
    std::vector<QString> catalogues;
    for (int c = 0; c < set.catalogues; ++c)
        catalogues.push_back(QString::fromStdString(catalogue_path(dir, set, c)));
    const std::atomic<bool> never{false};
    const auto start = Clock::now();
    const Duplicates d = find_duplicates(catalogues, {}, never);
    const double s = since(start);
    std::size_t files = 0;
    bool sorted = true;
    for (std::size_t g = 0; g < d.groups.size(); ++g) {
        files += d.groups[g].files.size();
        sorted = sorted && (g == 0 || d.groups[g - 1].room() >= d.groups[g].room());
    }
    const long peak_mb = status_kb("VmHWM") / 1024;
    const double goal_s = &set == &kScale ? 10 : 0.3;
    std::printf(
        "(copies) duplicates, %s: %d catalogues, %lld entries: %.2f s (goal %.1f), peak %ld MB%s, %zu "
        "groups, %zu files\n",
        &set == &kScale ? "scale set" : "100,000-file catalogue", set.catalogues,
        static_cast<long long>(set.catalogues) * set.records * set.entries, s, goal_s, peak_mb,
        &set == &kScale ? " (goal 1000)" : "", d.groups.size(), files);
    const bool failed = d.groups.empty() || !sorted || !d.skipped.empty();
    if (failed)
        std::printf("    check failed: no duplicates found, or out of order, or a catalogue not read\n");
    return failed ? 1 : 0;
}

int bench_copies(const std::string& dir) {
    ensure_set(dir, kSmall);
    ensure_set(dir, kScale);
    int failed = run_child("duplicates-small", dir);
    failed |= run_child("duplicates-scale", dir);
    failed |= measure_folder(dir);
    failed |= measure_diff(dir);
    return failed;
}

} // namespace ktb::bench

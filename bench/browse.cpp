// Browse on a large catalogue and a large medium, each figure the best of three runs taken in turns with a
// plain reference read of the same rows through SQLite, on a machine left alone and with another core busy.
#include "browse.h"
#include "busy.h"
#include "memory.h"

#include "core/browse/files_model.h"
#include "core/browse/folder_model.h"
#include "core/browse/media_model.h"
#include "core/browse/medium_source.h"
#include "core/browse/stored_medium.h"
#include "core/browse/treemap.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/line_match.h"
#include "core/scan/walk.h"

#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

// Makes two catalogues if they are not there yet, one of 10,000 small media and one of a single
// medium with over a million entries, and times the Browse models on them against plain reads.
// bench_browse() first prepares the files, then resets the peak memory mark, so that the making of
// them does not count. The timed jobs that read open a connection of their own in each round. The
// medium opened for the root figure is kept, because the folder and treemap steps need its stamp.
// Failed checks gather in one flag, while the goals are just printed.
extern char** environ;

namespace ktb::bench {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMediaRecords = 10'000;
// A lower bound, not the exact count. million_entries() must make at least this many, or
// ensure_medium() would build the file anew in each run and the check on the root would fail.
constexpr std::size_t kMediumEntries = 1'000'000;

// Changes ASCII letters alone; the bytes of other characters stay as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A medium of a little more than a million entries, in the walk's order: twelve folders at the root, each of
// its own kind of files, four levels of folders of differing widths below them, a few hundred files in each
// folder at the bottom and fewer above.
ScannedMedium million_entries() {
    struct Kind {
        const char* folder;
        std::array<const char*, 3> extensions;
        double smallest, largest; // bytes, spread evenly on a log scale
        int files_per_hundred;    // of the usual count
    };
    static constexpr Kind kKinds[] = {
        {"Photos", {"jpg", "JPG", "png"}, 5e5, 8e6, 100},
        {"Videos", {"mkv", "mp4", "avi"}, 5e7, 4e9, 8},
        {"Music", {"mp3", "flac", "ogg"}, 2e6, 4e7, 100},
        {"Documents", {"pdf", "docx", "txt"}, 1e3, 5e6, 100},
        {"Archives", {"zip", "7z", "tar.gz"}, 1e5, 5e8, 30},
        {"Programs", {"exe", "dll", "so"}, 1e4, 6e7, 100},
        {"Source", {"c", "h", "py"}, 1e2, 1e5, 150},
        {"Scans", {"tif", "pdf", "jpg"}, 1e6, 3e7, 60},
        {"Backup", {"bak", "dat", "zip"}, 1e3, 1e8, 100},
        {"Games", {"exe", "pak", "dat"}, 1e4, 1e9, 40},
        {"Camera", {"JPG", "MOV", "CR2"}, 2e6, 2e8, 100},
        {"Misc", {"bin", "tmp", "log"}, 0, 1e6, 100},
    };
    // The fixed seed makes the same tree again with the same library. The order of the draws is
    // part of the result: one more random() call changes whatever is drawn after it.
    std::mt19937_64 random(20240501);
    ScannedMedium out;
    out.entries.reserve(kMediumEntries + 100'000, kMediumEntries * 16);
    // A folder whose own entry is already added and whose contents are still to be made; index is
    // what its children store as their parent.
    struct Folder {
        std::uint32_t index;
        std::string prefix; // its line form below the root, ending with '\'
        int depth;
        int kind;
    };
    // First in, first out: a folder gets its index before its children are made, and its
    // subfolders and files are added in one go, before those of the next folder.
    std::deque<Folder> queue;
    // Adds the entry and its contents line together, so that both lists keep the same order and
    // count. The name keeps its case, while callers pass a prefix already in lower case.
    const auto add = [&](std::uint32_t parent, const std::string& prefix, const std::string& name,
                         bool folder, std::optional<std::int64_t> size) {
        Entry e;
        e.name = name;
        e.parent = parent;
        e.kind = folder ? EntryKind::Folder : EntryKind::File;
        e.size = size;
        e.modified = Timestamp{1'500'000'000 + static_cast<std::int64_t>(random() % 250'000'000), 0};
        const std::uint32_t index = out.entries.add(e);
        append_contents_line(out.lines, prefix, folder ? "[" + name + "]" : name);
        return index;
    };
    for (int k = 0; k < 12; ++k) {
        const std::string name = kKinds[k].folder;
        queue.push_back({add(Entry::kInRoot, "", name, true, std::nullopt), lower(name) + "\\", 1, k});
    }
    add(Entry::kInRoot, "", "README.TXT", false, 4096);
    // Depth 0 is not looked up, as the root's folders are added above; the 0 at depth 4 ends the
    // descent.
    constexpr int kWidth[] = {0, 8, 6, 5, 0}; // folders in a folder, by its depth
    while (!queue.empty()) {
        const Folder f = queue.front();
        queue.pop_front();
        const Kind& kind = kKinds[f.kind];
        // Varies the width by up to 2 either way: 8 gives 6 to 10, and 5 gives 3 to 7. The test
        // for 0 matters, since without it depth 4 could get folders too, and their depth of 5
        // would lie outside kWidth.
        const int width = kWidth[f.depth] ? kWidth[f.depth] - 2 + static_cast<int>(random() % 5) : 0;
        for (int i = 0; i < width; ++i) {
            const std::string name =
                std::string(kind.folder) + " " + std::to_string(f.depth) + "-" + std::to_string(i);
            queue.push_back({add(f.index, f.prefix, name, true, std::nullopt), f.prefix + lower(name) + "\\",
                             f.depth + 1, f.kind});
        }
        const int usual =
            f.depth == 4 ? 250 + static_cast<int>(random() % 400) : 20 + static_cast<int>(random() % 120);
        // Videos, at 8 per hundred, turn a usual 250 into 20 files and a usual 20 into 1. The
        // floor of 1 keeps a folder from ending up without files.
        const int files = std::max(1, usual * kind.files_per_hundred / 100);
        // Drawing the logarithm evenly and taking exp() of it favours no order of magnitude: for
        // Photos, from 500,000 to 8,000,000 bytes, half the files fall below 2,000,000. A smallest
        // size of 0 is raised to 1, as 0 has no finite logarithm.
        std::uniform_real_distribution<double> spread(std::log(std::max(kind.smallest, 1.0)),
                                                      std::log(kind.largest));
        for (int i = 0; i < files; ++i) {
            const std::string name = std::string("file ") + std::to_string(i) + "." + kind.extensions[i % 3];
            add(f.index, f.prefix, name, false, static_cast<std::int64_t>(std::exp(spread(random))));
        }
    }
    out.medium.source = "/media/big";
    out.medium.label = "BIG DISK";
    out.medium.filesystem = "ext4";
    out.medium.scanned = Timestamp{1'714'566'896, 0};
    // Works from the finished entries, so it has to follow the last add().
    tally(out.medium, out.entries);
    return out;
}

// Gives -1 when the file cannot be opened, has another layout or the query fails. That is below
// any real count, so both callers then build the catalogue anew.
std::int64_t count_of(const std::string& path, const char* sql) {
    try {
        const auto c = Catalogue::open(QString::fromStdString(path), Catalogue::Access::ReadOnly);
        if (c->layout() != kLayoutVersion) return -1;
        auto st = c->db().prepare(sql);
        return st.step() ? st.int64(0) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

// The catalogue of one record holding the medium of a million entries, made unless it is there.
std::string ensure_medium(const std::string& dir) {
    const std::string path = dir + "browse_medium.db";
    if (count_of(path, "SELECT count(*) FROM entry") >= static_cast<std::int64_t>(kMediumEntries))
        return path;
    const auto start = std::chrono::steady_clock::now();
    const ScannedMedium big = million_entries();
    // Built under another name and renamed when complete, so a run broken off halfway leaves no
    // file that passes for a finished one; its remains are removed here by the next run.
    const std::string part = path + ".part";
    fs::remove(part);
    {
        // The block ends the catalogue's life before the rename below, so the file is no longer in
        // use here when it gets its final name.
        const auto c = Catalogue::create(QString::fromStdString(part));
        FieldChanges f;
        f[NUM] = QStringLiteral("1");
        f[BAS] = QStringLiteral("big disk");
        c->insert(f, &big);
    }
    fs::rename(part, path);
    std::printf("(browse) a medium of %zu entries generated in %.1f s\n", big.entries.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return path;
}

// The catalogue of 10,000 records, each with a small scan, made unless it is there.
std::string ensure_media(const std::string& dir) {
    const std::string path = dir + "browse_media.db";
    // The count here is exact, unlike that of the large medium, because the loop below makes
    // precisely this many records.
    if (count_of(path, "SELECT count(*) FROM medium") == kMediaRecords) return path;
    const std::string part = path + ".part";
    fs::remove(part);
    {
        std::mt19937 random(7);
        const auto c = Catalogue::create(QString::fromStdString(part));
        // One change spans the inserts and is committed after the loop. It is declared after the
        // catalogue it refers to, so it is destroyed first.
        Catalogue::Change change(*c);
        for (std::int64_t n = 1; n <= kMediaRecords; ++n) {
            ScannedMedium s;
            for (int i = 0; i < 12; ++i) {
                Entry e;
                const std::string name = "file" + std::to_string(i) + ".dat";
                e.name = name;
                e.kind = EntryKind::File;
                e.size = static_cast<std::int64_t>(random() % 100'000'000);
                s.entries.add(e);
                append_contents_line(s.lines, {}, name);
            }
            s.medium.label = "DISK " + std::to_string(random() % 100'000);
            s.medium.scanned =
                Timestamp{1'600'000'000 + static_cast<std::int64_t>(random() % 100'000'000), 0};
            tally(s.medium, s.entries);
            FieldChanges f;
            // Numbered a little out of order, texts and sizes of every width.
            f[NUM] = QString::number((n * 7919) % kMediaRecords + 1);
            f[BAS] = QStringLiteral("Disk %1 of the shelf").arg(random() % 5000);
            f[CAT] = QStringLiteral("t%1").arg(random() % 300);
            f[CAP] = QString::number(random() % 4'000'000);
            f[DSP] = QString::number(random() % 400'000);
            c->insert(f, &s);
        }
        change.commit();
    }
    fs::rename(part, path);
    return path;
}

std::unique_ptr<Catalogue> read_only(const std::string& path) {
    return Catalogue::open(QString::fromStdString(path), Catalogue::Access::ReadOnly);
}

// Steps through every row a statement gives, reading each column: the plain read a figure is held against.
std::int64_t plain_read(Catalogue& c, const char* sql, int columns, std::int64_t key = -2) {
    auto st = c.db().prepare(sql);
    if (key != -2) {
        st.bind(1, 1);
        st.bind(2, key);
    }
    std::int64_t n = 0;
    while (st.step()) {
        for (int col = 0; col < columns; ++col)
            n += static_cast<std::int64_t>(st.blob(col).size());
        ++n;
    }
    return n;
}

// Takes the first row in number order, so the catalogue must hold at least one record.
std::int64_t record_id(Catalogue& c) {
    return c.rows(ViewKind::FullOrdered).at(0).id;
}

// The reference time and the ratio are those of the idle runs; of the busy runs just the measured
// job is shown.
void print(const char* what, const IdleAndBusy& t, double goal, const char* reference) {
    std::printf("(browse) %s: %.3f s idle, %.3f s with a core busy (goal %.2f); %s %.3f s = %.2fx\n", what,
                t.idle.a, t.busy.a, goal, reference, t.idle.b, t.idle.ratio());
}

// The window's own figures, from the program of the window's side; 0 when its checks passed.
int run_window(const std::string& medium, const std::string& media, const std::string& large) {
    // The path is set when the program is built. posix_spawn does not search the PATH, so it must
    // lead to the file itself.
    std::string program = KTB_BENCH_WINDOW;
    std::array<std::string, 4> args{program, medium, media, large};
    std::array<char*, 5> argv{args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    // Lines still buffered here would otherwise appear after those of the other program.
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::printf("(browse) cannot start %s\n", program.c_str());
        return 1;
    }
    int status = 0;
    // A failed wait or an end by a signal counts as a failed check.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

} // namespace

int bench_browse(const std::string& dir, const std::string& large) {
    // Must come first, as the catalogues are created inside this folder.
    fs::create_directories(dir);
    const std::string media = ensure_media(dir);
    const std::string medium = ensure_medium(dir);
    bool failed = false;
    // On Linux, writing 5 here sets the peak VmHWM back to the present resident size; without it
    // the peak could be that of generating the million entries. The temporary stream closes at the
    // end of the statement, so the reset is done before VmRSS is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long rss_before = status_kb("VmRSS");

    // The media table: read, shown, sorted by number as it first shows.
    MediaModel model;
    MediaSortModel sorted;
    sorted.setSourceModel(&model);
    const IdleAndBusy shown = idle_and_busy(
        3,
        [&] {
            // Detaching the sort model and emptying the rows makes each round fill and sort the
            // table from nothing, instead of changing the one left by the round before.
            sorted.setSourceModel(nullptr);
            model.set_rows({});
            const auto c = read_only(media);
            model.set_rows(read_media(*c));
            sorted.setSourceModel(&model);
            sorted.sort(MediaModel::Number, Qt::AscendingOrder);
        },
        [&] {
            // The reference reads the two tables of records and media, the first in number order
            // as the table is shown.
            const auto c = read_only(media);
            plain_read(*c, "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY NUM", 7);
            plain_read(*c, "SELECT record, label, files, folders, bytes, scanned, edited FROM medium", 7);
        });
    failed |= sorted.rowCount() != kMediaRecords;
    print("10000 media read and shown", shown, 0.3, "their rows read by a plain SELECT");
    // Starts from zeros because Times starts at 1e9, which no measured time would exceed in the
    // comparison below.
    IdleAndBusy slowest{{0, 0}, {0, 0}};
    int slowest_column = 0;
    for (int column = 0; column < MediaModel::ColumnCount; ++column) {
        const IdleAndBusy t = idle_and_busy(
            3,
            [&] {
                // Changing from one order to the other gives each call rows to rearrange; asking
                // for the order already in place could cost nothing. The figure is thus the time
                // of two sorts.
                sorted.sort(column, Qt::DescendingOrder);
                sorted.sort(column, Qt::AscendingOrder);
            },
            [&] {});
        if (t.busy.a > slowest.busy.a) {
            slowest = t;
            slowest_column = column;
        }
    }
    std::printf(
        "(browse) 10000 media sorted by the slowest column (%d) one way then the other: %.3f s idle, %.3f s "
        "with a core busy (goal 0.30)\n",
        slowest_column, slowest.idle.a, slowest.busy.a);

    // A medium of a million entries: its root, every folder, its treemap.
    std::int64_t id = 0;
    {
        // The id is looked up beforehand, so that the timed job does not include it.
        const auto c = read_only(medium);
        id = record_id(*c);
    }
    FolderModel folders;
    FilesModel files;
    // Outlives the timed job on purpose: the last round's stamp is handed to StoredMedium further
    // down.
    OpenedMedium opened;
    const IdleAndBusy root = idle_and_busy(
        3,
        [&] {
            const auto c = read_only(medium);
            opened = open_medium(*c, id);
            folders.reset(QStringLiteral("BIG DISK"), opened.state.root, opened.state.sizes());
            folders.fill(0, opened.root);
            files.show(0, opened.root, opened.state.sizes());
        },
        [&] {
            const auto c = read_only(medium);
            auto st = c->db().prepare("SELECT DSC FROM contents");
            // The check runs inside the reference job; a digest of 0 fails the run.
            if (st.step()) failed |= contents_digest(st.text(0)) == 0;
        });
    failed |= opened.handle.memory != nullptr ||
              opened.state.root.files + opened.state.root.folders < static_cast<std::int64_t>(kMediumEntries);
    print("a medium of a million entries, its root shown", root, 0.2,
          "the plain way's check, its contents read and their digest reckoned,");

    // Folders at every depth, the one that holds the most among them.
    std::vector<FolderKey> sample;
    {
        const auto c = read_only(medium);
        auto st = c->db().prepare("SELECT parent, count(*) AS n FROM entry WHERE record = ?1 GROUP BY parent"
                                  " ORDER BY n DESC");
        st.bind(1, id);
        std::vector<FolderKey> all;
        while (st.step())
            all.push_back(st.int64(0));
        // The folders come fullest first, so index 0 puts the largest one in the sample. With 130
        // folders the step is 2 and 65 are taken; the least step of 1 keeps the loop moving when
        // there are fewer than 60.
        for (std::size_t i = 0; i < all.size(); i += std::max<std::size_t>(1, all.size() / 60))
            sample.push_back(all[i]);
    }
    IdleAndBusy folder{{0, 0}, {0, 0}};
    std::size_t most = 0;
    for (const FolderKey key : sample) {
        const IdleAndBusy t = idle_and_busy(
            3,
            [&] {
                const auto c = read_only(medium);
                StoredMedium source(*c, id, opened.handle.stamp);
                FolderRead read = source.folder(key);
                // The size has to be taken before the read is moved into the model. It is the
                // largest of the whole sample, not that of the slowest folder.
                most = std::max(most, read.items.size());
                files.show(1, std::move(read), true);
            },
            [&] {
                const auto c = read_only(medium);
                plain_read(*c, "SELECT * FROM entry WHERE record = ?1 AND parent = ?2", 10, key);
            });
        // Keeps both jobs' times of the same folder together, so the ratio printed compares like
        // with like.
        if (t.busy.a > folder.busy.a) folder = t;
    }
    const std::string folders_read = std::to_string(sample.size()) +
                                     " folders of that medium, the largest of " + std::to_string(most) +
                                     " entries, each opened afresh, the slowest";
    print(folders_read.c_str(), folder, 0.05, "its entries read by a plain SELECT");

    Treemap map;
    const IdleAndBusy treemap = idle_and_busy(
        3,
        [&] {
            const auto c = read_only(medium);
            StoredMedium source(*c, id, opened.handle.stamp);
            // The map is kept from the last round for the counts of tiles and opened folders
            // below.
            map = lay_out_treemap(source, source.folder(kRootFolder), {0, 0, 800, 500});
        },
        [&] {
            const auto c = read_only(medium);
            plain_read(*c, "SELECT * FROM entry WHERE record = ?1 AND parent = ?2", 10, -1);
        });
    std::size_t opened_folders = 0;
    for (const TreemapTile& t : map.tiles)
        opened_folders += t.opened ? 1 : 0;
    const std::string laid = "its treemap of 800 x 500, " + std::to_string(map.tiles.size()) + " tiles, " +
                             std::to_string(opened_folders) + " folders opened";
    print(laid.c_str(), treemap, 0.3, "the root's entries read by a plain SELECT");
    failed |= map.tiles.empty();

    // The growth from the size at the start to the peak, in kB brought to MB. The window's program
    // is a process of its own and does not count in it.
    std::printf("(browse) the models took %ld MB more at their peak\n",
                (status_kb("VmHWM") - rss_before) / 1024);
    // The window is measured even when a check above has failed.
    failed |= run_window(medium, media, large) != 0;
    if (failed) std::printf("    check failed: Browse did not read what was stored\n");
    return failed ? 1 : 0;
}

} // namespace ktb::bench

#include "core/copies/duplicates.h"

#include "core/base/background_work.h"
#include "core/base/text_fold.h"
#include "core/copies/kept_files.h"
#include "core/copies/seen_keys.h"

#include <algorithm>
#include <barrier>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <sched.h>
#include <unordered_map>
#include <xxhash.h>

namespace ktb {

namespace {

std::uint64_t mixed(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    return x ^ (x >> 33);
}

unsigned char folded(char c) {
    return ascii_lower(static_cast<unsigned char>(c));
}

bool same_folded(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

bool less_folded(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return folded(x) < folded(y); });
}

// The keys a file is known by: its size and hash (the hash is spread evenly already), and its size and name,
// the name's ASCII letters folded.
struct FileKeys {
    std::uint64_t name = 0;
    std::uint64_t hash = 0;
    bool hashed = false;
};

FileKeys keys_of(const KeptFile& f, std::string& buffer) {
    FileKeys k;
    buffer.resize(f.name.size());
    std::transform(f.name.begin(), f.name.end(), buffer.begin(),
                   [](char c) { return static_cast<char>(folded(c)); });
    k.name = XXH3_64bits_withSeed(buffer.data(), buffer.size(), static_cast<std::uint64_t>(f.size));
    k.hashed = f.hash != nullptr;
    if (k.hashed) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, f.hash->data(), 8);
        std::memcpy(&b, f.hash->data() + 8, 8);
        k.hash = mixed(a ^ mixed(b ^ static_cast<std::uint64_t>(f.size)));
    }
    return k;
}

// Which keys were seen, and where: files with a hash by their hash and by their name, files without by their
// name. A file is a candidate when another file may share its hash, or when a file without a hash may share
// its name and size, or, without a hash itself, when any other file may. Files are taken a record at a time,
// each one's blocks asked for a few files ahead.
class Seen {
public:
    explicit Seen(std::uint64_t files)
        : hashes_(files * 4, true), hashed_names_(files * 4, false), bare_names_(files * 4, true) {}

    void add(const std::vector<FileKeys>& files) {
        ahead(files, [&](const FileKeys& k) {
            if (k.hashed) {
                hashes_.add(k.hash);
                hashed_names_.add(k.name);
            } else {
                bare_names_.add(k.name);
            }
        });
    }
    // For each file, whether it is a candidate.
    void candidates(const std::vector<FileKeys>& files, std::vector<char>& out) const {
        out.clear();
        ahead(files, [&](const FileKeys& k) {
            out.push_back(k.hashed ? hashes_.twice(k.hash) || bare_names_.seen(k.name)
                                   : bare_names_.twice(k.name) || hashed_names_.seen(k.name));
        });
    }

private:
    template <typename Visit> void ahead(const std::vector<FileKeys>& files, const Visit& visit) const {
        constexpr std::size_t kAhead = 8;
        const auto prefetch = [&](const FileKeys& k) {
            if (k.hashed) hashes_.prefetch(k.hash);
            hashed_names_.prefetch(k.name);
            bare_names_.prefetch(k.name);
        };
        for (std::size_t i = 0; i < std::min(kAhead, files.size()); ++i)
            prefetch(files[i]);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i + kAhead < files.size()) prefetch(files[i + kAhead]);
            visit(files[i]);
        }
    }

    SeenKeys hashes_;
    SeenKeys hashed_names_;
    SeenKeys bare_names_;
};

// The files that may have a copy, as the second reading keeps them: the path of each one's folder and its
// name are kept once, so that many of them take little room.
struct Candidate {
    std::uint32_t record;
    std::uint32_t folder; // in Candidates::folders
    std::size_t name_at;  // in Candidates::names
    std::size_t name_size;
    std::int64_t size;
    std::uint64_t name_key;
    bool hashed;
    ContentHash hash;
};

struct Candidates {
    std::vector<Candidate> files;
    std::vector<std::string> folders; // each folder's path below its medium's root, empty for the root
    std::string names;

    std::string_view name(const Candidate& c) const {
        return std::string_view(names).substr(c.name_at, c.name_size);
    }
    std::string path(const Candidate& c) const {
        const std::string& folder = folders[c.folder];
        std::string out;
        out.reserve(folder.size() + 1 + c.name_size);
        if (!folder.empty()) out.append(folder).append(1, '/');
        return out.append(name(c));
    }
    void append(Candidates&& more) {
        const auto folder_base = static_cast<std::uint32_t>(folders.size());
        const std::size_t name_base = names.size();
        for (Candidate c : more.files) {
            c.folder += folder_base;
            c.name_at += name_base;
            files.push_back(c);
        }
        std::move(more.folders.begin(), more.folders.end(), std::back_inserter(folders));
        names += more.names;
        more = Candidates();
    }
};

// The groups of the candidates, by the rules of duplicates.h, those held by two records at least. The files
// are sorted by their keys held side by side, not through their places: there may be millions of them.
std::vector<DuplicateGroup> group(const Candidates& found) {
    const std::vector<Candidate>& all = found.files;
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // Each file's place in a group: (group, file).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> member;
    std::vector<Basis> basis;
    std::vector<std::int64_t> size;
    // The groups of one size and hash; each file with a hash stands in one.
    std::vector<std::uint32_t> hash_group(all.size(), kNone);
    {
        struct ByHash {
            std::int64_t size;
            ContentHash hash;
            std::uint32_t file;
        };
        std::vector<ByHash> hashed;
        for (std::uint32_t i = 0; i < all.size(); ++i)
            if (all[i].hashed) hashed.push_back(ByHash{all[i].size, all[i].hash, i});
        std::sort(hashed.begin(), hashed.end(), [](const ByHash& a, const ByHash& b) {
            return std::tie(a.size, a.hash, a.file) < std::tie(b.size, b.hash, b.file);
        });
        for (std::size_t i = 0; i < hashed.size(); ++i) {
            if (i == 0 || hashed[i].size != hashed[i - 1].size || hashed[i].hash != hashed[i - 1].hash) {
                basis.push_back(Basis::Hash);
                size.push_back(hashed[i].size);
            }
            const auto g = static_cast<std::uint32_t>(basis.size() - 1);
            hash_group[hashed[i].file] = g;
            member.emplace_back(g, hashed[i].file);
        }
    }
    // The files of one size and name where one of them has no hash: more copies of the one content the others
    // have, or a group of their own when they have none or several.
    {
        struct ByName {
            std::int64_t size;
            std::uint64_t key;
            std::uint32_t file;
        };
        std::vector<ByName> order;
        order.reserve(all.size());
        for (std::uint32_t i = 0; i < all.size(); ++i)
            order.push_back(ByName{all[i].size, all[i].name_key, i});
        std::sort(order.begin(), order.end(), [](const ByName& a, const ByName& b) {
            return std::tie(a.size, a.key, a.file) < std::tie(b.size, b.key, b.file);
        });
        std::vector<std::uint32_t> run;
        for (std::size_t from = 0; from < order.size();) {
            std::size_t to = from + 1;
            while (to < order.size() && order[to].size == order[from].size &&
                   order[to].key == order[from].key)
                ++to;
            // One key may stand for several names; the names themselves are compared within it.
            run.clear();
            for (std::size_t i = from; i < to; ++i)
                run.push_back(order[i].file);
            if (run.size() > 1)
                std::stable_sort(run.begin(), run.end(), [&](std::uint32_t a, std::uint32_t b) {
                    return less_folded(found.name(all[a]), found.name(all[b]));
                });
            for (std::size_t a = 0; a < run.size();) {
                std::size_t b = a + 1;
                while (b < run.size() && same_folded(found.name(all[run[b]]), found.name(all[run[a]])))
                    ++b;
                std::size_t bare = 0;
                std::uint32_t content = kNone;
                bool contents = false; // more than one
                for (std::size_t i = a; i < b; ++i) {
                    const std::uint32_t g = hash_group[run[i]];
                    if (g == kNone)
                        ++bare;
                    else if (content == kNone)
                        content = g;
                    else if (g != content)
                        contents = true;
                }
                if (bare > 0 && content != kNone && !contents) {
                    for (std::size_t i = a; i < b; ++i)
                        if (hash_group[run[i]] == kNone) member.emplace_back(content, run[i]);
                    basis[content] = Basis::NameSize;
                } else if (bare > 0 && b - a > 1) {
                    basis.push_back(Basis::NameSize);
                    size.push_back(all[run[a]].size);
                    for (std::size_t i = a; i < b; ++i)
                        member.emplace_back(static_cast<std::uint32_t>(basis.size() - 1), run[i]);
                }
                a = b;
            }
            from = to;
        }
    }

    std::sort(member.begin(), member.end());
    std::vector<DuplicateGroup> out;
    for (std::size_t from = 0; from < member.size();) {
        std::size_t to = from + 1;
        std::uint32_t low = all[member[from].second].record, high = low;
        while (to < member.size() && member[to].first == member[from].first) {
            low = std::min(low, all[member[to].second].record);
            high = std::max(high, all[member[to].second].record);
            ++to;
        }
        // Held by two records at least.
        if (low != high) {
            const std::uint32_t g = member[from].first;
            DuplicateGroup d{basis[g], size[g], {}};
            d.files.reserve(to - from);
            for (std::size_t i = from; i < to; ++i)
                d.files.push_back(
                    DuplicateFile{all[member[i].second].record, found.path(all[member[i].second])});
            std::sort(d.files.begin(), d.files.end(), [](const DuplicateFile& a, const DuplicateFile& b) {
                return std::tie(a.record, a.path) < std::tie(b.record, b.path);
            });
            out.push_back(std::move(d));
        }
        from = to;
    }
    return out;
}

// The most room first; the order is whole, so that it never depends on the order the files were read in.
bool shown_before(const DuplicateGroup& a, const DuplicateGroup& b) {
    if (a.room() != b.room()) return a.room() > b.room();
    if (a.size != b.size) return a.size > b.size;
    if (a.basis != b.basis) return a.basis == Basis::Hash;
    return std::lexicographical_compare(a.files.begin(), a.files.end(), b.files.begin(), b.files.end(),
                                        [](const DuplicateFile& x, const DuplicateFile& y) {
                                            return std::tie(x.record, x.path) < std::tie(y.record, y.path);
                                        });
}

// A catalogue searched, and what became of it.
struct Place {
    QString path;
    std::vector<ScannedRecord> records;
    std::uint32_t first_record = 0; // its records' place in Duplicates::records
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::exception_ptr error; // the first that stopped its reading
};

// What every reader shares: the catalogues, what was seen in the first reading, and how far they are.
struct Search {
    std::vector<std::unique_ptr<Place>> places;
    std::unique_ptr<Seen> seen;
    std::int64_t min_size = 0;
    int busy_ms = 0;
    const std::atomic<bool>* stop = nullptr;
    std::atomic<std::int64_t> done{0};
};

using Reading = BackgroundWork<std::monostate, Candidates>;

// One reader: its share of the records of each catalogue (every `step`-th from `first`), read twice through
// connections of its own, which keep the same state of each file through both readings. Between them it
// waits at `between` for the other readers, since the second reading needs the first done whole.
Candidates read_share(Search& search, std::size_t first, std::size_t step, std::barrier<>& between,
                      Reading::Out& out) {
    struct Open {
        std::unique_ptr<Catalogue> catalogue;
        std::unique_ptr<sql::ReadTransaction> snapshot;
        std::unique_ptr<RecordFiles> files;
        // What reads the catalogue ends before the catalogue closes, as the members' destructors order them.
        void close() {
            files.reset();
            snapshot.reset();
            catalogue.reset();
        }
    };
    std::vector<Open> open(search.places.size());
    // Whatever happens, the others do not wait for this one.
    struct Leave {
        std::barrier<>& b;
        bool arrived = false;
        ~Leave() {
            if (!arrived) b.arrive_and_drop();
        }
    } leave{between};
    const auto fail = [&](std::size_t i) {
        Place& p = *search.places[i];
        open[i].close();
        if (search.stop->load()) return;
        const std::lock_guard lock(p.mutex);
        if (!p.error) p.error = std::current_exception();
        p.failed = true;
    };
    const auto each_share = [&](std::size_t i, const auto& visit) {
        Place& p = *search.places[i];
        for (std::size_t r = first; r < p.records.size() && !p.failed && !search.stop->load(); r += step) {
            visit(p.records[r], static_cast<std::uint32_t>(p.first_record + r));
            ++search.done;
            out.put({});
        }
    };

    std::string buffer;
    std::vector<FileKeys> keys;
    for (std::size_t i = 0; i < search.places.size() && !search.stop->load(); ++i) {
        Place& p = *search.places[i];
        if (first >= p.records.size()) continue;
        try {
            open[i].catalogue = Catalogue::open(p.path, Catalogue::Access::ReadOnly,
                                                sql::Patience{search.busy_ms, search.stop});
            open[i].snapshot = std::make_unique<sql::ReadTransaction>(open[i].catalogue->db());
            open[i].files = std::make_unique<RecordFiles>(*open[i].catalogue);
            each_share(i, [&](const ScannedRecord& r, std::uint32_t) {
                keys.clear();
                open[i].files->read(r, search.min_size, false,
                                    [&](const KeptFile& f) { keys.push_back(keys_of(f, buffer)); });
                search.seen->add(keys);
            });
        } catch (const std::exception&) {
            fail(i);
        }
    }
    leave.arrived = true;
    between.arrive_and_wait();

    Candidates found;
    // Every file of a record, until its keys are looked up.
    struct Held {
        std::int64_t folder;
        std::size_t name_at;
        std::size_t name_size;
        std::int64_t size;
    };
    std::vector<Held> held;
    std::vector<ContentHash> hashes;
    std::string names;
    std::vector<char> may;
    std::unordered_map<std::int64_t, std::uint32_t> folder_of; // a record's folders among found.folders
    for (std::size_t i = 0; i < search.places.size() && !search.stop->load(); ++i) {
        if (!open[i].files || search.places[i]->failed) continue;
        try {
            each_share(i, [&](const ScannedRecord& r, std::uint32_t record) {
                held.clear();
                keys.clear();
                names.clear();
                hashes.clear();
                open[i].files->read(r, search.min_size, true, [&](const KeptFile& f) {
                    keys.push_back(keys_of(f, buffer));
                    held.push_back(Held{f.folder, names.size(), f.name.size(), f.size});
                    if (f.hash) hashes.push_back(*f.hash);
                    names.append(f.name);
                });
                search.seen->candidates(keys, may);
                // Once the record is read, its folders are known.
                folder_of.clear();
                std::size_t hash_at = 0;
                for (std::size_t k = 0; k < held.size(); ++k) {
                    const Held& h = held[k];
                    const ContentHash* hash = keys[k].hashed ? &hashes[hash_at++] : nullptr;
                    if (!may[k]) continue;
                    auto [folder, added] = folder_of.try_emplace(h.folder, 0);
                    if (added) {
                        folder->second = static_cast<std::uint32_t>(found.folders.size());
                        found.folders.push_back(open[i].files->folder_path(h.folder));
                    }
                    found.files.push_back(Candidate{record, folder->second, found.names.size(), h.name_size,
                                                    h.size, keys[k].name, hash != nullptr,
                                                    hash ? *hash : ContentHash{}});
                    found.names.append(names, h.name_at, h.name_size);
                }
            });
        } catch (const std::exception&) {
            fail(i);
        }
        open[i].close();
    }
    return found;
}

// As many readers as the machine runs at once, up to four: the engine reads a record's entries at a few
// hundred nanoseconds each, and the duplicates over the benchmark's scale set ("duplicates, scale set") read
// each of its fifty million entries twice. One reader does the same work and finds the same groups.
std::size_t readers_for(const DuplicatesOptions& options) {
    if (options.readers > 0) return static_cast<std::size_t>(options.readers);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int usable = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return static_cast<std::size_t>(std::clamp(usable, 1, 4));
}

} // namespace

std::int64_t DuplicateGroup::room() const {
    std::int64_t out = 0;
    if (files.empty()) return 0;
    if (__builtin_mul_overflow(size, static_cast<std::int64_t>(files.size() - 1), &out))
        return std::numeric_limits<std::int64_t>::max();
    return out;
}

Duplicates find_duplicates(const std::vector<QString>& catalogues, const DuplicatesOptions& options,
                           const std::atomic<bool>& stop, const CopiesProgress& progress) {
    Duplicates out;
    Search search;
    search.min_size = options.min_size;
    search.busy_ms = options.busy_ms;
    search.stop = &stop;
    std::uint64_t files = 0;
    for (std::size_t i = 0; i < catalogues.size() && !stop.load(); ++i) {
        auto p = std::make_unique<Place>();
        p->path = catalogues[i];
        std::vector<Row> without;
        try {
            const auto catalogue = Catalogue::open(catalogues[i], Catalogue::Access::ReadOnly,
                                                   sql::Patience{options.busy_ms, &stop});
            p->records = scanned_records(*catalogue, &without);
        } catch (const std::exception&) {
            if (!stop.load())
                out.skipped.push_back(SkippedPlace{static_cast<int>(i), std::current_exception()});
            p->records.clear();
        }
        p->first_record = static_cast<std::uint32_t>(out.records.size());
        for (const ScannedRecord& r : p->records) {
            out.records.push_back(CopyRecord{static_cast<int>(i), r.row.id, r.row.text(NUM), r.row.bas});
            files += static_cast<std::uint64_t>(std::max<std::int64_t>(r.files, 0));
        }
        if (!without.empty()) {
            UnenteredRecords u{static_cast<int>(i), {}};
            for (const Row& r : without)
                u.numbers.push_back(r.text(NUM));
            out.unentered.push_back(std::move(u));
        }
        search.places.push_back(std::move(p));
    }

    // Two readings of every file: the first tells which keys come back, the second keeps the files whose
    // keys do, with their paths. Only those are held.
    Candidates candidates;
    if (!stop.load()) {
        search.seen = std::make_unique<Seen>(files);
        const std::size_t readers = readers_for(options);
        const std::int64_t total = 2 * static_cast<std::int64_t>(out.records.size());
        std::barrier between(static_cast<std::ptrdiff_t>(readers));
        std::vector<std::unique_ptr<Reading>> reading;
        for (std::size_t k = 0; k < readers; ++k) {
            // Room for every record's word of progress: a reader never waits for the asker.
            reading.push_back(std::make_unique<Reading>(static_cast<std::size_t>(total) + 2));
            reading.back()->start([&search, k, readers, &between](Reading::Out& o) {
                return read_share(search, k, readers, between, o);
            });
        }
        std::vector<std::monostate> told;
        std::exception_ptr error;
        for (auto& r : reading) {
            while (r->take(told)) {
                told.clear();
                if (progress) progress(search.done.load(), total);
            }
            try {
                candidates.append(r->finish());
            } catch (...) {
                if (!error) error = std::current_exception();
            }
        }
        if (error) std::rethrow_exception(error);
    }
    if (stop.load()) {
        out.stopped = true;
        return out;
    }
    // A catalogue read in part gives nothing.
    std::vector<char> failed(out.records.size(), 0);
    for (std::size_t i = 0; i < search.places.size(); ++i) {
        Place& p = *search.places[i];
        if (!p.failed) continue;
        out.skipped.push_back(SkippedPlace{static_cast<int>(i), p.error});
        std::fill_n(failed.begin() + p.first_record, p.records.size(), 1);
    }
    std::erase_if(candidates.files, [&](const Candidate& c) { return failed[c.record] != 0; });

    out.groups = group(candidates);
    candidates = Candidates();
    std::sort(out.groups.begin(), out.groups.end(), shown_before);
    std::sort(out.skipped.begin(), out.skipped.end(),
              [](const SkippedPlace& a, const SkippedPlace& b) { return a.place < b.place; });
    return out;
}

} // namespace ktb

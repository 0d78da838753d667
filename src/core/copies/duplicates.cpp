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
    // Eight places a file: on "(copies) duplicates, scale set", with four nearly a third of the candidates
    // were files whose keys were said seen wrongly, each held and sorted; with eight, under a tenth. The
    // tables are gone before the groups are made, where the room peaks.
    explicit Seen(std::uint64_t files)
        : hashes_(files * 8, true), hashed_names_(files * 8, false), bare_names_(files * 8, true) {}

    void add(const std::vector<FileKeys>& files) {
        ahead(
            files,
            [&](const FileKeys& k) {
                if (k.hashed) {
                    hashes_.prefetch_to_add(k.hash);
                    hashed_names_.prefetch_to_add(k.name);
                } else {
                    bare_names_.prefetch_to_add(k.name);
                }
            },
            [&](const FileKeys& k) {
                if (k.hashed) {
                    hashes_.add(k.hash);
                    hashed_names_.add(k.name);
                } else {
                    bare_names_.add(k.name);
                }
            });
    }
    // For each file, whether it is a candidate (kCandidate), and whether a file without a hash may share its
    // name and size (kByName).
    static constexpr char kCandidate = 1, kByName = 2;
    void candidates(const std::vector<FileKeys>& files, std::vector<char>& out) const {
        out.clear();
        ahead(
            files,
            [&](const FileKeys& k) {
                if (k.hashed)
                    hashes_.prefetch(k.hash);
                else
                    hashed_names_.prefetch(k.name);
                bare_names_.prefetch(k.name);
            },
            [&](const FileKeys& k) {
                if (k.hashed) {
                    const bool by_name = bare_names_.seen(k.name);
                    out.push_back(static_cast<char>((by_name || hashes_.twice(k.hash) ? kCandidate : 0) |
                                                    (by_name ? kByName : 0)));
                } else {
                    out.push_back(bare_names_.twice(k.name) || hashed_names_.seen(k.name)
                                      ? static_cast<char>(kCandidate | kByName)
                                      : char{0});
                }
            });
    }

private:
    // Only the blocks the visit reads are asked for, far enough ahead for a loaded machine's memory: the
    // tables of "(copies) duplicates, scale set" are far larger than the caches.
    template <typename Prefetch, typename Visit>
    static void ahead(const std::vector<FileKeys>& files, const Prefetch& prefetch, const Visit& visit) {
        constexpr std::size_t kAhead = 64;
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

// The files that may have a copy, as one reader's second reading keeps them: each folder's path is kept
// once, and the paths and names side by side in one text, so that millions of them take little room.
struct Candidate {
    ContentHash hash;
    std::int64_t size;
    std::uint64_t name_key;
    std::uint64_t name_at; // in Candidates::text
    std::uint32_t name_size;
    std::uint32_t record;
    std::uint32_t folder; // in Candidates::folders
    bool hashed;
    bool by_name; // a file without a hash may share its name and size
};

struct Candidates {
    std::vector<Candidate> files;
    // Where each folder's path stands in `text`, and its length; empty for the root.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> folders;
    std::string text;
};

// The candidates of every reader, numbered one after the other: they are not copied into one list, which
// would take their room twice while it is made.
class Found {
public:
    void add(Candidates&& part) {
        if (part.files.empty()) return;
        first_.push_back(size_);
        size_ += static_cast<std::uint32_t>(part.files.size());
        parts_.push_back(std::move(part));
    }
    std::uint32_t size() const { return size_; }
    const Candidate& operator[](std::uint32_t i) const {
        const std::size_t p = part_of(i);
        return parts_[p].files[i - first_[p]];
    }
    std::string_view name(std::uint32_t i) const {
        const std::size_t p = part_of(i);
        const Candidate& c = parts_[p].files[i - first_[p]];
        return std::string_view(parts_[p].text).substr(c.name_at, c.name_size);
    }
    std::string path(std::uint32_t i) const {
        const std::size_t p = part_of(i);
        const Candidates& part = parts_[p];
        const Candidate& c = part.files[i - first_[p]];
        const auto [folder_at, folder_size] = part.folders[c.folder];
        std::string out;
        out.reserve(folder_size + 1 + c.name_size);
        if (folder_size > 0) out.append(part.text, folder_at, folder_size).append(1, '/');
        return out.append(part.text, c.name_at, c.name_size);
    }
    // Leaves out the files of the records for which `drop` holds.
    template <typename Drop> void erase_records(const Drop& drop) {
        std::vector<Candidates> parts = std::move(parts_);
        *this = Found();
        for (Candidates& p : parts) {
            std::erase_if(p.files, [&](const Candidate& c) { return drop(c.record); });
            add(std::move(p));
        }
    }

private:
    std::size_t part_of(std::uint32_t i) const {
        std::size_t p = first_.size() - 1;
        while (first_[p] > i)
            --p;
        return p;
    }

    std::vector<Candidates> parts_;
    std::vector<std::uint32_t> first_; // each part's first number
    std::uint32_t size_ = 0;
};

std::pair<std::uint64_t, std::uint64_t> hash_words(const ContentHash& h) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, h.data(), 8);
    std::memcpy(&b, h.data() + 8, 8);
    return {a, b};
}

// Runs job(k) for each k below `n`, each through a work of its own, and waits for them all; throws what one
// of them threw.
template <typename Job> void at_once(std::size_t n, const Job& job) {
    std::vector<std::unique_ptr<BackgroundWork<std::monostate>>> works;
    for (std::size_t k = 0; k < n; ++k) {
        works.push_back(std::make_unique<BackgroundWork<std::monostate>>());
        works.back()->start([&job, k](BackgroundWork<std::monostate>::Out&) { job(k); });
    }
    std::exception_ptr error;
    for (auto& w : works) {
        try {
            w->finish();
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
}

// The sorts of the groups take millions of items on "(copies) duplicates, scale set": `parts` works sort
// a part each, then merge them two by two. The order is whole, so the result is std::sort's.
template <typename T, typename Less>
void sort_at_once(std::vector<T>& v, const Less& less, std::size_t parts) {
    constexpr std::size_t kAlone = std::size_t{1} << 10; // fewer are sorted faster by one
    if (parts < 2 || v.size() < kAlone) return std::sort(v.begin(), v.end(), less);
    std::vector<std::size_t> bound(parts + 1);
    for (std::size_t k = 0; k <= parts; ++k)
        bound[k] = v.size() * k / parts;
    at_once(parts, [&](std::size_t k) {
        std::sort(v.begin() + static_cast<std::ptrdiff_t>(bound[k]),
                  v.begin() + static_cast<std::ptrdiff_t>(bound[k + 1]), less);
    });
    std::vector<T> other(v.size());
    for (std::size_t width = 1; width < parts; width *= 2) {
        std::vector<std::size_t> merged;
        for (std::size_t k = 0; k < parts; k += 2 * width)
            merged.push_back(k);
        at_once(merged.size(), [&](std::size_t m) {
            const std::size_t from = bound[merged[m]], mid = bound[std::min(merged[m] + width, parts)],
                              to = bound[std::min(merged[m] + 2 * width, parts)];
            const auto at = [&](std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
            std::merge(std::make_move_iterator(at(from)), std::make_move_iterator(at(mid)),
                       std::make_move_iterator(at(mid)), std::make_move_iterator(at(to)),
                       other.begin() + static_cast<std::ptrdiff_t>(from), less);
        });
        v.swap(other);
    }
}

// The groups of the candidates, by the rules of duplicates.h, those held by two records at least, in no
// order. The files are sorted by their keys held side by side, not through their places: there may be
// millions of them. `parts`: the works that share the sorts and the making of the groups.
std::vector<DuplicateGroup> group(const Found& all, std::size_t parts) {
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // Each file's place in a group: (group, file).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> member;
    std::vector<Basis> basis;
    std::vector<std::int64_t> size;
    // The groups of one size and hash; each file with a hash stands in one.
    std::vector<std::uint32_t> hash_group(all.size(), kNone);
    {
        // Ordered by the hash's words, not its bytes: any order that brings equal hashes together will do.
        struct ByHash {
            std::int64_t size;
            std::uint64_t a, b;
            std::uint32_t file;
        };
        std::vector<ByHash> hashed;
        for (std::uint32_t i = 0; i < all.size(); ++i)
            if (const Candidate& c = all[i]; c.hashed) {
                const auto [a, b] = hash_words(c.hash);
                hashed.push_back(ByHash{c.size, a, b, i});
            }
        sort_at_once(
            hashed,
            [](const ByHash& x, const ByHash& y) {
                return std::tie(x.size, x.a, x.b, x.file) < std::tie(y.size, y.a, y.b, y.file);
            },
            parts);
        for (std::size_t i = 0; i < hashed.size(); ++i) {
            if (i == 0 || hashed[i].size != hashed[i - 1].size || hashed[i].a != hashed[i - 1].a ||
                hashed[i].b != hashed[i - 1].b) {
                basis.push_back(Basis::Hash);
                size.push_back(hashed[i].size);
            }
            const auto g = static_cast<std::uint32_t>(basis.size() - 1);
            hash_group[hashed[i].file] = g;
            member.emplace_back(g, hashed[i].file);
        }
    }
    // The files of one size and name where one of them has no hash: more copies of the one content the others
    // have, or a group of their own when they have none or several. A file with a hash that no file without
    // one may share a name with stays out.
    {
        // The key is of the size and the folded name both.
        struct ByName {
            std::uint64_t key;
            std::uint32_t file;
        };
        std::vector<ByName> order;
        for (std::uint32_t i = 0; i < all.size(); ++i)
            if (const Candidate& c = all[i]; c.by_name) order.push_back(ByName{c.name_key, i});
        sort_at_once(
            order,
            [](const ByName& a, const ByName& b) {
                return std::tie(a.key, a.file) < std::tie(b.key, b.file);
            },
            parts);
        // Each work takes a share of the keys, cut where a key begins; what it finds is added after, in
        // the order of the shares.
        struct Share {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> joined; // (group of a hash, file)
            std::vector<std::uint32_t> named;                            // groups of a hash joined so
            std::vector<std::int64_t> sizes;                             // of its own groups
            std::vector<std::pair<std::uint32_t, std::uint32_t>> own;    // (its group, file)
        };
        std::vector<std::size_t> bound{0};
        for (std::size_t k = 1; k < parts; ++k) {
            std::size_t at = std::max(bound.back(), order.size() * k / parts);
            while (at > 0 && at < order.size() && order[at].key == order[at - 1].key)
                ++at;
            bound.push_back(at);
        }
        bound.push_back(order.size());
        std::vector<Share> shares(bound.size() - 1);
        at_once(shares.size(), [&](std::size_t k) {
            Share& share = shares[k];
            std::vector<std::uint32_t> run;
            const auto same = [&](std::uint32_t a, std::uint32_t b) {
                return all[a].size == all[b].size && same_folded(all.name(a), all.name(b));
            };
            for (std::size_t from = bound[k]; from < bound[k + 1];) {
                std::size_t to = from + 1;
                while (to < order.size() && order[to].key == order[from].key)
                    ++to;
                // A file alone makes no group and joins none.
                if (to - from == 1) {
                    from = to;
                    continue;
                }
                // One key may stand for several names and sizes; they are compared within it.
                run.clear();
                for (std::size_t i = from; i < to; ++i)
                    run.push_back(order[i].file);
                std::sort(run.begin(), run.end(), [&](std::uint32_t a, std::uint32_t b) {
                    if (all[a].size != all[b].size) return all[a].size < all[b].size;
                    if (less_folded(all.name(a), all.name(b))) return true;
                    return !less_folded(all.name(b), all.name(a)) && a < b;
                });
                for (std::size_t a = 0; a < run.size();) {
                    std::size_t b = a + 1;
                    while (b < run.size() && same(run[b], run[a]))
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
                            if (hash_group[run[i]] == kNone) share.joined.emplace_back(content, run[i]);
                        share.named.push_back(content);
                    } else if (bare > 0 && b - a > 1) {
                        share.sizes.push_back(all[run[a]].size);
                        for (std::size_t i = a; i < b; ++i)
                            share.own.emplace_back(static_cast<std::uint32_t>(share.sizes.size() - 1),
                                                   run[i]);
                    }
                    a = b;
                }
                from = to;
            }
        });
        for (Share& share : shares) {
            member.insert(member.end(), share.joined.begin(), share.joined.end());
            for (const std::uint32_t g : share.named)
                basis[g] = Basis::NameSize;
            const auto first = static_cast<std::uint32_t>(basis.size());
            for (const std::int64_t s : share.sizes) {
                basis.push_back(Basis::NameSize);
                size.push_back(s);
            }
            for (const auto& [g, file] : share.own)
                member.emplace_back(first + g, file);
            share = Share();
        }
    }
    hash_group = {};
    sort_at_once(member, std::less<>(), parts);

    // Each work makes the groups of a share of the members, cut where a group begins.
    std::vector<std::size_t> bound{0};
    for (std::size_t k = 1; k < parts; ++k) {
        std::size_t at = std::max(bound.back(), member.size() * k / parts);
        while (at > 0 && at < member.size() && member[at].first == member[at - 1].first)
            ++at;
        bound.push_back(at);
    }
    bound.push_back(member.size());
    std::vector<std::vector<DuplicateGroup>> made(bound.size() - 1);
    at_once(made.size(), [&](std::size_t k) {
        std::vector<DuplicateGroup>& out = made[k];
        for (std::size_t from = bound[k]; from < bound[k + 1];) {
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
                        DuplicateFile{all[member[i].second].record, all.path(member[i].second)});
                std::sort(d.files.begin(), d.files.end(), [](const DuplicateFile& a, const DuplicateFile& b) {
                    return std::tie(a.record, a.path) < std::tie(b.record, b.path);
                });
                out.push_back(std::move(d));
            }
            from = to;
        }
    });
    member = {};
    std::vector<DuplicateGroup> out;
    std::size_t groups = 0;
    for (const auto& m : made)
        groups += m.size();
    out.reserve(groups);
    for (auto& m : made) {
        std::move(m.begin(), m.end(), std::back_inserter(out));
        m = {};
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
    std::atomic<std::size_t> next{0}; // the next of its records a reader takes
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

// One reader: its share of the records of each catalogue, read twice through connections of its own, which
// keep the same state of each file through both readings. The readers take the records of the first reading
// one at a time, as each is free, since their files cost unequally (those with hashes more); each reads the
// same ones again in the second. Between the readings it waits at `between` for the other readers, since
// the second reading needs the first done whole.
Candidates read_share(Search& search, std::barrier<>& between, Reading::Out& out) {
    struct Open {
        std::unique_ptr<Catalogue> catalogue;
        std::unique_ptr<sql::ReadTransaction> snapshot;
        std::unique_ptr<RecordFiles> files;
        std::vector<std::size_t> share; // the records it read
        // What uses the connection goes before it: an assignment would close the connection first.
        void close() {
            files.reset();
            snapshot.reset();
            catalogue.reset();
            share.clear();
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
    const auto read = [&](std::size_t i, std::size_t r, const auto& visit) {
        Place& p = *search.places[i];
        visit(p.records[r], static_cast<std::uint32_t>(p.first_record + r));
        ++search.done;
        out.put({});
    };

    std::string buffer;
    std::vector<FileKeys> keys;
    for (std::size_t i = 0; i < search.places.size() && !search.stop->load(); ++i) {
        Place& p = *search.places[i];
        try {
            for (std::size_t r = p.next++; r < p.records.size() && !p.failed && !search.stop->load();
                 r = p.next++) {
                if (!open[i].files) {
                    open[i].catalogue = Catalogue::open(p.path, Catalogue::Access::ReadOnly,
                                                        sql::Patience{search.busy_ms, search.stop});
                    open[i].snapshot = std::make_unique<sql::ReadTransaction>(open[i].catalogue->db());
                    open[i].files = std::make_unique<RecordFiles>(*open[i].catalogue);
                }
                open[i].share.push_back(r);
                read(i, r, [&](const ScannedRecord& record, std::uint32_t) {
                    keys.clear();
                    open[i].files->read(record, search.min_size, false,
                                        [&](const KeptFile& f) { keys.push_back(keys_of(f, buffer)); });
                    search.seen->add(keys);
                });
            }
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
            for (const std::size_t r_at : open[i].share) {
                if (search.places[i]->failed || search.stop->load()) break;
                read(i, r_at, [&](const ScannedRecord& r, std::uint32_t record) {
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
                        if (!(may[k] & Seen::kCandidate)) continue;
                        auto [folder, added] = folder_of.try_emplace(h.folder, 0);
                        if (added) {
                            folder->second = static_cast<std::uint32_t>(found.folders.size());
                            const std::string path = open[i].files->folder_path(h.folder);
                            found.folders.emplace_back(found.text.size(),
                                                       static_cast<std::uint32_t>(path.size()));
                            found.text += path;
                        }
                        found.files.push_back(
                            Candidate{hash ? *hash : ContentHash{}, h.size, keys[k].name, found.text.size(),
                                      static_cast<std::uint32_t>(h.name_size), record, folder->second,
                                      hash != nullptr, (may[k] & Seen::kByName) != 0});
                        found.text.append(names, h.name_at, h.name_size);
                    }
                });
            }
        } catch (const std::exception&) {
            fail(i);
        }
        open[i].close();
    }
    return found;
}

// As many readers as the machine runs at once, up to eight: the engine reads a record's entries at a few
// hundred nanoseconds each, and the duplicates over the benchmark's scale set ("(copies) duplicates, scale
// set") read each of its fifty million entries twice, which four readers did in 9 s of its 10. One reader
// does the same work and finds the same groups.
std::size_t readers_for(const DuplicatesOptions& options) {
    if (options.readers > 0) return static_cast<std::size_t>(options.readers);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int usable = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return static_cast<std::size_t>(std::clamp(usable, 1, 8));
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
    Found candidates;
    if (!stop.load()) {
        search.seen = std::make_unique<Seen>(files);
        const std::size_t readers = readers_for(options);
        const std::int64_t total = 2 * static_cast<std::int64_t>(out.records.size());
        std::barrier between(static_cast<std::ptrdiff_t>(readers));
        std::vector<std::unique_ptr<Reading>> reading;
        for (std::size_t k = 0; k < readers; ++k) {
            // Room for every record's word of progress: a reader never waits for the asker.
            reading.push_back(std::make_unique<Reading>(static_cast<std::size_t>(total) + 2));
            reading.back()->start(
                [&search, &between](Reading::Out& o) { return read_share(search, between, o); });
        }
        std::vector<std::monostate> told;
        std::exception_ptr error;
        for (auto& r : reading) {
            while (r->take(told)) {
                told.clear();
                if (progress) progress(search.done.load(), total);
            }
            try {
                candidates.add(r->finish());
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
    search.seen.reset();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        candidates.erase_records([&](std::uint32_t record) { return failed[record] != 0; });

    out.groups = group(candidates, readers_for(options));
    candidates = Found();
    candidates = Found();
    sort_at_once(out.groups, shown_before, readers_for(options));
    std::sort(out.skipped.begin(), out.skipped.end(),
              [](const SkippedPlace& a, const SkippedPlace& b) { return a.place < b.place; });
    return out;
}

} // namespace ktb

#pragma once
// Where a walk reads its folders: a folder of the local file system, a file-system image or an archive. A
// source lists one folder at a time; each sub-folder it lists comes with a key that opens it later, so the
// walk never handles a path of the source's own.
#include "core/base/content_hash.h"
#include "core/catalogue/entries.h"
#include "core/scan/walk_failure.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// What a source knows of an entry beside its name; a figure it cannot give stays unset.
struct Figures {
    EntryKind kind = EntryKind::File; // a folder listed as one is a folder whatever this says
    std::optional<std::int64_t> size;
    std::optional<Timestamp> modified;
    std::string_view target; // a link's
    std::optional<ContentHash> hash;
};

// The entries of one folder, as the list shows them: valid UTF-8, a folder in brackets, each with its name as
// stored and its figures. Their texts share one buffer, so a folder of a million entries costs little more
// than its names.
class Listing {
public:
    struct Item {
        std::uint64_t key; // what opens the folder again; unused for a file
        std::uint32_t offset;
        std::uint32_t size;
        std::uint32_t added; // its place among the entries added: its name as stored and its figures
        bool folder;
    };

    // Adds the entry `name` (as stored, any bytes); `key` opens it when it is a folder.
    void add(std::string_view name, bool folder, std::uint64_t key = 0, const Figures& figures = {});
    void clear();
    // Puts the entries in list order (list_less on their texts).
    void sort();

    const std::vector<Item>& items() const { return items_; }
    std::string_view text(const Item& item) const { return {texts_.data() + item.offset, item.size}; }
    // The entry as stored: its name, kind and figures; it stands in the root until the walk places it.
    Entry entry(const Item& item) const { return stored_[item.added]; }

private:
    std::string texts_;
    std::vector<Item> items_;
    Entries stored_;
};

// What a source reads beside the names, when asked: each file's bytes, for its content hash. The reading
// ends soon after `stop` is set; `read` is told the bytes of each block read.
struct Hashing {
    const std::atomic<bool>* stop = nullptr; // none: no file is read
    HashProgress read;
    bool asked() const { return stop != nullptr; }
};

// A failure to read a source: what it names and why.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(WalkFailure failure);
    const WalkFailure& failure() const { return failure_; }

private:
    WalkFailure failure_;
};

// A folder's path as a person reads it: `root`, then each name from the top folder down to the folder `key`,
// each after a '/'; `parent_of` and `name_of` give a folder's parent and name, the root being folder 0. A
// folder nested very deep shows only the end of its path, after "/...": rebuilding the whole path of each
// folder of a deep tree would cost the square of its depth.
inline constexpr std::size_t kShownPath = 1024;
template <class ParentOf, class NameOf>
std::string shown_path(std::string_view root, std::uint64_t key, ParentOf parent_of, NameOf name_of) {
    std::vector<std::string_view> names;
    std::size_t size = 0;
    for (; key != 0 && size <= kShownPath; key = parent_of(key)) {
        names.push_back(name_of(key));
        size += names.back().size() + 1;
    }
    std::string out(root);
    if (key != 0) out += "/...";
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        out.append(1, '/').append(*it);
    return out;
}

class TreeSource {
public:
    // The root folder's key.
    static constexpr std::uint64_t kRoot = 0;

    virtual ~TreeSource() = default;
    // Adds the entries of the folder `key` to `out`, never "." or "..". A folder the source lists but does
    // not enter (another file system mounted on it, a folder met twice in a damaged image) adds nothing.
    // Throws SourceError, or DirectoryError for a folder of the local file system.
    virtual void list(std::uint64_t key, Listing& out) = 0;
    // The folder's whole path as a person reads it, for the progress shown and the messages.
    virtual std::string path(std::uint64_t key) const = 0;
    // About how many bytes the lines of the whole tree take, where the source knows it before the walk: the
    // walk then gathers them without copying them over as they grow.
    virtual std::size_t size_hint() const { return 0; }
    // How many entries the whole tree holds and how many bytes their names take, where the source knows it
    // before the walk; zero otherwise.
    virtual std::size_t entries_hint() const { return 0; }
    virtual std::size_t names_hint() const { return 0; }
    // What the source knows of its medium (what it is, its file system, label and UUID, whether its files
    // were hashed), once the walk has listed it; the totals are the walk's.
    virtual Medium medium() const = 0;
};

} // namespace ktb

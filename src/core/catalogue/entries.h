#pragma once
// What a scan saw beside the contents lines: each entry of the medium in the walk's order, one for each
// contents line, and the medium itself. Plain data: the tree sources fill it, the catalogue keeps it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// A moment in UTC: whole seconds since 1970-01-01T00:00:00Z, negative before, and the nanoseconds after
// them, 0 to 999,999,999. Half a second before 1970 is {-1, 500000000}.
struct Timestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool operator==(const Timestamp&) const = default;
};

// A file's content hash, XXH3-128, as its canonical 16 bytes: in the order xxh128sum prints them.
using ContentHash = std::array<std::uint8_t, 16>;

enum class EntryKind : std::uint8_t { File = 0, Folder = 1, Link = 2, Other = 3 };

// One entry as a scan saw it. A figure the source could not give is unset, never 0 or a guess.
struct Entry {
    static constexpr std::uint32_t kInRoot = 0xFFFFFFFF;
    std::string_view name;          // as stored on the medium: every byte, case kept
    std::uint32_t parent = kInRoot; // the index of the folder's entry it is in
    EntryKind kind = EntryKind::Other;
    std::optional<std::int64_t> size; // in bytes: files and links
    std::optional<Timestamp> modified;
    std::string_view target; // a link's target text, never followed
    std::optional<ContentHash> hash;
};

// The entries of a medium in the walk's order: entry i stands for contents line i. Their texts share one
// buffer and their hashes take room only once one is set, so a medium of a million entries costs little
// more than its names.
class Entries {
public:
    // Adds `entry`, its texts copied; returns its index.
    std::uint32_t add(const Entry& entry);
    // A figure that comes after the entry was added, such as the hash read once the walk is done.
    void set_hash(std::size_t index, const ContentHash& hash);
    void reserve(std::size_t entries, std::size_t text_bytes);
    // Adds every entry of `more` after these: a second walk gathered into the same scan.
    void append(const Entries& more);
    // Puts entry order[i] at place i, for every place, and names each folder by `place_of[parent]`, its
    // entries' parents as they stood given through `place_of`; their texts stay where they are. `order` holds
    // every index once, and `place_of` every parent of the entries.
    void reorder(const std::vector<std::uint32_t>& order, const std::vector<std::uint32_t>& place_of);
    void clear();

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The entry's texts are valid while the list lives and is not added to.
    Entry operator[](std::size_t index) const;
    // The entry's name and folder alone, without making the whole entry: what a walk over the paths of a
    // million entries needs of each.
    std::string_view name(std::size_t index) const {
        return std::string_view(text_).substr(items_[index].text_at, items_[index].name_size);
    }
    std::uint32_t parent(std::size_t index) const { return items_[index].parent; }

private:
    // Forty bytes: a medium of a million entries is walked and stored in a small part of a gigabyte.
    struct Item {
        std::uint64_t text_at; // its name, then its target, in text_
        std::int64_t size;
        std::int64_t seconds;
        std::uint32_t parent;
        std::uint32_t name_size;
        std::uint32_t target_size : 29;
        std::uint32_t known : 3; // which of the figures are set
        std::uint32_t nanoseconds : 30;
        std::uint32_t kind : 2;
    };
    static_assert(sizeof(Item) == 40);
    std::vector<Item> items_;
    std::vector<ContentHash> hashes_; // empty until a hash is set, then one for each entry
    std::string text_;
};

// The path of entry `index` below the medium's root, as stored on it: its folders' names and its own, with
// '/' between them.
std::string entry_path(const Entries& entries, std::size_t index);

enum class MediumKind : std::uint8_t { Folder = 0, Image = 1, Archive = 2 };

// What a scan saw of the medium, once.
struct Medium {
    std::string source; // what was scanned: the folder, or the image or archive file, as the system names it
    MediumKind kind = MediumKind::Folder;
    std::string filesystem; // the file system's type ("ext4", "vfat", "iso9660"); empty when unknown
    std::string label;      // as the medium stores it; empty when it has none
    std::string uuid;       // its UUID or serial number as text; empty when it has none
    std::optional<Timestamp> scanned;
    std::int64_t files = 0; // entries that are no folder
    std::int64_t folders = 0;
    std::int64_t bytes = 0; // the total size of its files, of those whose size is known
    bool hashed = false;    // whether the files' hashes were taken
    bool operator==(const Medium&) const = default;
};

// Counts the files and folders of `entries` and totals the sizes of the files, into `medium`.
void tally(Medium& medium, const Entries& entries);

// A scan ready to be stored with its record: the medium, its entries, and the contents lines as the scan made
// them, each followed by CR LF, one for each entry.
struct ScannedMedium {
    Medium medium;
    Entries entries;
    std::string lines;
};

// A scan as the catalogue keeps it for a record.
struct StoredScan {
    Medium medium;
    Entries entries;
    // For each entry, the index of its contents line now; -1 for a folder whose own line was let go, kept
    // only for the paths of the entries below it.
    std::vector<std::int64_t> line;
    bool edited = false; // the contents were changed after the scan, by hand or by another program
};

// The kind's name in the exports: "file", "folder", "link", "other".
const char* kind_name(EntryKind kind);
const char* kind_name(MediumKind kind);
// A moment as ISO 8601 in UTC: 2024-05-01T12:34:56Z, with the nanoseconds when there are any
// (12:34:56.000000500Z); a year past 9999 or before 0 takes a sign (+10000, -0001).
std::string iso_8601(const Timestamp& t);
// The hash in the 32 lower-case hexadecimal digits xxh128sum prints.
std::string hash_hex(const ContentHash& hash);

} // namespace ktb

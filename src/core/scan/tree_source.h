#pragma once
// Where a walk reads its folders: a folder of the local file system, a file-system image or an archive. A
// source lists one folder at a time; each sub-folder it lists comes with a key that opens it later, so the
// walk never handles a path of the source's own.
#include "core/scan/walk_failure.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// The entries of one folder, as the list shows them: valid UTF-8, a folder in brackets. Their texts share one
// buffer, so a folder of a million entries costs little more than its names.
class Listing {
public:
    struct Item {
        std::uint64_t key; // what opens the folder again; unused for a file
        std::uint32_t offset;
        std::uint32_t size;
        bool folder;
    };

    // Adds the entry `name` (as stored, any bytes); `key` opens it when it is a folder.
    void add(std::string_view name, bool folder, std::uint64_t key = 0);
    void clear();
    // Puts the entries in list order (list_less on their texts).
    void sort();

    const std::vector<Item>& items() const { return items_; }
    std::string_view text(const Item& item) const { return {texts_.data() + item.offset, item.size}; }

private:
    std::string texts_;
    std::vector<Item> items_;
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
};

} // namespace ktb

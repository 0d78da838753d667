#pragma once
// The walk of a medium into its contents lines: breadth first from its root, each folder's entries in list
// order, one line per file and folder, whatever source the folders are read from.
#include "core/base/content_hash.h"
#include "core/catalogue/entries.h"
#include "core/scan/walk_failure.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// A contents line holds at most this many characters.
inline constexpr std::size_t kContentsLineLength = 255;

class TreeSource;

struct WalkResult {
    std::string contents; // the lines gathered, each followed by CR LF, in UTF-8
    std::size_t lines = 0;
    std::optional<WalkFailure> failure; // set when a folder could not be read; the lines before it stay
    bool stopped = false;               // set when asked to stop before the end
    std::vector<WalkFailure> notes;     // the parts of the medium that could not be read, the rest being read
    // What the walk saw beside its lines: each entry, one for each line and in the same order, and the
    // medium.
    Entries entries;
    Medium medium;
};

// Told before each folder is read: the lines gathered so far and the folder's path.
using FolderVisit = std::function<void(std::size_t lines, std::string_view folder)>;

// What a walk reads beside the names.
struct WalkOptions {
    bool hash = false; // each file's content hash, read from its bytes
    // Told the bytes read for the hashes, block by block, on the walk's thread.
    HashProgress hashed = {};
};

// Takes each line of a walk (without its line end) and its entry, in the walk's order, in place of the walk's
// result: an entry's parent is the place of its folder's entry in that order.
using EntrySink = std::function<void(std::string_view line, const Entry& entry)>;

// Walks the tree of `source` from its root; ends soon after `stop` is set from another thread. Each entry
// comes with what the source knows of it, and the medium with what the source knows of it and the walk's
// totals. With `sink`, the lines and entries go there as they come, and the result keeps only their count.
WalkResult walk_tree(TreeSource& source, const std::atomic<bool>& stop, const FolderVisit& visit = {},
                     const EntrySink& sink = {});

// Walks the folder `root` (a path as the system spells it): the walk stays on the root's file system and
// never follows a symbolic link.
WalkResult walk_contents(const std::string& root, const std::atomic<bool>& stop,
                         const FolderVisit& visit = {}, const WalkOptions& options = {});

// The moment now, in UTC: when a scan starts.
Timestamp utc_now();

// Appends the contents line of an entry and its CR LF: `prefix` (the line form of its folder below the root,
// ending with '\', empty for the root) then `text` (the entry as the list shows it) with the ASCII letters
// in lower case, a CR or LF as '?', cut to kContentsLineLength characters.
void append_contents_line(std::string& out, std::string_view prefix, std::string_view text);

} // namespace ktb

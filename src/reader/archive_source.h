#pragma once
// An archive as a tree source, read with libarchive: zip, 7z, tar under any compression libarchive itself
// reads, cpio, ar, cab, rar, ISO 9660. Only the headers are read: nothing is extracted or written, and a name
// is only a line, so "../x" or "/etc/passwd" names nothing outside. A folder that only prefixes other paths
// is a folder too. No other program is ever started: a compression that libarchive would hand to one is not
// read.
#include "core/scan/tree_source.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct archive;
struct archive_entry;

namespace ktb {

class ArchiveSource : public TreeSource {
public:
    // Told now and then while the names are read.
    using Alive = std::function<void()>;

    // Reads the list of names of the archive `file` (a path as the system spells it), with what each header
    // tells of its entry. Nothing when libarchive does not know the file as an archive, or when it holds
    // nothing and starts with a block of zeros (a file of zeros, which an empty tar cannot be told from);
    // SourceError when libarchive knows it but cannot read it to its end. With `hashing` asked, each file's
    // data is read for its hash as its header is.
    static std::unique_ptr<ArchiveSource> open(const std::string& file, const Alive& alive = {},
                                               const Hashing& hashing = {});
    // True when `file` starts as an archive that libarchive reads: its first entry, or its end, can be read.
    static bool probe(const std::string& file);

    void list(std::uint64_t key, Listing& out) override;
    std::string path(std::uint64_t key) const override;
    std::size_t size_hint() const override { return lines_size_; }
    std::size_t entries_hint() const override { return children_.size(); }
    std::size_t names_hint() const override { return names_.size(); }
    // The archive file and its format; an archive has no label or UUID.
    Medium medium() const override;

private:
    struct Node {
        std::uint32_t parent;
        std::uint32_t name_offset;
        std::uint32_t name_size;
        bool folder;
    };
    // What an entry's header told of it, for each node: kept small, a million of them may be read.
    struct Seen {
        std::int64_t size;
        std::int64_t seconds;
        std::uint32_t nanoseconds;
        EntryKind kind;
        std::uint8_t known; // which figures the header gave
    };
    class Builder;
    static std::unique_ptr<ArchiveSource> read(const std::string& file, ::archive* a, const Alive& alive,
                                               const Hashing& hashing);

    explicit ArchiveSource(std::string file) : file_(std::move(file)) {}
    std::string_view name(const Node& n) const { return {names_.data() + n.name_offset, n.name_size}; }
    Figures figures(std::uint32_t node) const;
    // Keeps what the header of the entry read last tells of the node `node`.
    void take_header(std::uint32_t node, ::archive_entry* entry);

    std::string file_;
    std::string format_; // the archive's format, as the system names it ("zip", "tar")
    bool hashed_ = false;
    std::string names_;                                          // every name, one after the other
    std::vector<Node> nodes_;                                    // the root first
    std::vector<Seen> seen_;                                     // one for each node
    std::vector<std::pair<std::uint32_t, std::string>> targets_; // the links' texts, by node, in order
    std::vector<std::pair<std::uint32_t, ContentHash>> hashes_;  // the files' hashes, by node, in order
    std::vector<std::uint32_t>
        first_; // for each node, where its children start in children_; one more at the end
    std::vector<std::uint32_t> children_;
    std::size_t lines_size_ = 0; // every path, its brackets and its line end
};

} // namespace ktb

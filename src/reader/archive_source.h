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

namespace ktb {

class ArchiveSource : public TreeSource {
public:
    // Told now and then while the names are read.
    using Alive = std::function<void()>;

    // Reads the list of names of the archive `file` (a path as the system spells it). Nothing when libarchive
    // does not know the file as an archive, or when it holds nothing and starts with a block of zeros (a file
    // of zeros, which an empty tar cannot be told from); SourceError when libarchive knows it but cannot read
    // it to its end.
    static std::unique_ptr<ArchiveSource> open(const std::string& file, const Alive& alive = {});
    // True when `file` starts as an archive that libarchive reads: its first entry, or its end, can be read.
    static bool probe(const std::string& file);

    void list(std::uint64_t key, Listing& out) override;
    std::string path(std::uint64_t key) const override;
    std::size_t size_hint() const override { return lines_size_; }

private:
    struct Node {
        std::uint32_t parent;
        std::uint32_t name_offset;
        std::uint32_t name_size;
        bool folder;
    };
    class Builder;
    static std::unique_ptr<ArchiveSource> read(const std::string& file, ::archive* a, const Alive& alive);

    explicit ArchiveSource(std::string file) : file_(std::move(file)) {}
    std::string_view name(const Node& n) const { return {names_.data() + n.name_offset, n.name_size}; }

    std::string file_;
    std::string names_;       // every name, one after the other
    std::vector<Node> nodes_; // the root first
    std::vector<std::uint32_t>
        first_; // for each node, where its children start in children_; one more at the end
    std::vector<std::uint32_t> children_;
    std::size_t lines_size_ = 0; // every path, its brackets and its line end
};

} // namespace ktb

#pragma once
// A folder of the local file system as a tree source: each folder's entries with their figures as statx gives
// them from the folder's descriptor, never following a symbolic link, never entering another file system
// mounted inside.
#include "core/scan/tree_source.h"

#include <memory>
#include <string>

namespace ktb {

class FolderSource : public TreeSource {
public:
    // The tree under `root`, a path as the system spells it; the root itself may be reached through a link.
    // With `hashing` asked, each file is read for its content hash as its folder is listed.
    explicit FolderSource(std::string root, Hashing hashing = {});
    ~FolderSource() override;

    void list(std::uint64_t key, Listing& out) override;
    std::string path(std::uint64_t key) const override;
    // The folder as the system names it, and the volume it lies on.
    Medium medium() const override;

private:
    class Tree;
    std::unique_ptr<Tree> tree_;
};

} // namespace ktb

#pragma once
// A folder of the local file system as a tree source: each folder's entries with the type its entry gives (no
// look-up per file), never following a symbolic link, never entering another file system mounted inside.
#include "core/scan/tree_source.h"

#include <memory>
#include <string>

namespace ktb {

class FolderSource : public TreeSource {
public:
    // The tree under `root`, a path as the system spells it; the root itself may be reached through a link.
    explicit FolderSource(std::string root);
    ~FolderSource() override;

    void list(std::uint64_t key, Listing& out) override;
    std::string path(std::uint64_t key) const override;

private:
    class Tree;
    std::unique_ptr<Tree> tree_;
};

} // namespace ktb

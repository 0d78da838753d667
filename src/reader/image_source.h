#pragma once
// A file-system image as a tree source, read with The Sleuth Kit's library: FAT, exFAT, NTFS, ext2/3/4,
// ISO 9660, HFS+ and the others it reads. An image of a whole disk lists each partition that holds a file
// system as a folder of the root, named by its number in the partition table. Deleted entries and the file
// systems' own files ($MFT, $ALLOC_BITMAP, the volume label and the like) are not listed; what a mounted file
// system shows (ext's lost+found) is.
#include "core/base/volumes.h"
#include "core/scan/tree_source.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ktb {

class ImageSource : public TreeSource {
public:
    // Told now and then during a long count.
    using Alive = std::function<void()>;

    // Opens the image `file` (a path as the system spells it); nothing when the library finds no file system
    // in it. The partitions of a disk that hold no file system the library reads are added to `unread`, each
    // with why. Throws SourceError for an image cut short, or whose file system claims more than its
    // partition. With `hashing` asked, each file is read for its hash as its folder is listed.
    static std::unique_ptr<ImageSource> open(const std::string& file, std::vector<WalkFailure>& unread,
                                             const Hashing& hashing = {});
    ~ImageSource() override;

    void list(std::uint64_t key, Listing& out) override;
    std::string path(std::uint64_t key) const override;
    // The image file, its file systems' types, and the label and UUID (or serial number) of the first that
    // has them, as each keeps them: ext's volume name and UUID, FAT's and exFAT's label and serial, NTFS's
    // name and serial, a disc's volume id and the moment it was made.
    Medium medium() const override;

    // What its file systems would report mounted: their clusters (or blocks) and those free, as each keeps
    // the count; a disc's file system has no free space.
    VolumeSpace space(const Alive& alive = {}) const;
    // True when the image is one ISO 9660 file system.
    bool iso9660() const;

private:
    class Handles;
    ImageSource(std::string file, std::unique_ptr<Handles> handles, Hashing hashing);

    std::string file_;
    std::unique_ptr<Handles> h_;
    Hashing hashing_;
    std::vector<char> block_; // the files' bytes as they are read for their hashes
};

} // namespace ktb

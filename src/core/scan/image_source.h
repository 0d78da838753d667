#pragma once
// A file-system image as a tree source, read with The Sleuth Kit's library: FAT, exFAT, NTFS, ext2/3/4,
// ISO 9660, HFS+ and the others it reads. An image of a whole disk lists each partition that holds a file
// system as a folder of the root, named by its number in the partition table. Deleted entries and the file
// systems' own files ($MFT, the volume label, lost+found and the like) are not listed.
#include "core/base/volumes.h"
#include "core/scan/tree_source.h"

#include <memory>
#include <string>

namespace ktb {

class ImageSource : public TreeSource {
public:
    // Opens the image `file` (a path as the system spells it); nothing when the library finds no file system
    // in it.
    static std::unique_ptr<ImageSource> open(const std::string& file);
    ~ImageSource() override;

    void list(std::uint64_t key, Listing& out) override;
    std::string path(std::uint64_t key) const override;

    // The size of its file systems and their free bytes, as each counts them; a disc's file system has no
    // free space.
    VolumeSpace space() const;
    // True when the image is one ISO 9660 file system.
    bool iso9660() const;

private:
    class Handles;
    explicit ImageSource(std::string file, std::unique_ptr<Handles> handles);
    static void check_whole(const std::string& file, const Handles& h);

    std::string file_;
    std::unique_ptr<Handles> h_;
};

} // namespace ktb

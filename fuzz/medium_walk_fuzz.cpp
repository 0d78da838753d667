// A crafted disk image or archive, read as the reader program reads one for a scan: opened as an image when
// The Sleuth Kit finds a file system in it, else as an archive libarchive reads, walked into its contents
// lines, its space counted. The same target runs from the seeds of images and from those of archives.
#include "core/scan/walk.h"
#include "memory_file.h"
#include "reader/medium_file.h"

#include <atomic>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ktb::fuzz::MemoryFile file(data, size);
    const std::atomic<bool> stop{false};
    try {
        const ktb::MediumFile medium = ktb::open_medium_file(file.path(), {});
        ktb::walk_tree(*medium.source, stop);
        ktb::medium_file_space(file.path(), {});
    } catch (const ktb::SourceError&) {
        // A damaged medium is told as such: what a scan shows the person.
    }
    return 0;
}

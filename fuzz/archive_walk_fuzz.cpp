// A crafted archive, its names read with libarchive and walked into contents lines as a scan reads one.
#include "core/scan/archive_source.h"
#include "core/scan/walk.h"
#include "medium_file.h"

#include <atomic>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ktb::fuzz::MediumFile file(data, size);
    const std::atomic<bool> stop{false};
    try {
        const auto source = ktb::ArchiveSource::open(file.path(), stop);
        if (source) ktb::walk_tree(*source, stop);
    } catch (const ktb::SourceError&) {
        // A damaged archive is told as such: what a scan shows the person.
    }
    return 0;
}

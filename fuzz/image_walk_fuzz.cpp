// A crafted disk image, opened and walked as a scan reads one: its partitions and file systems through The
// Sleuth Kit's library, every folder into its contents lines, and its space.
#include "core/scan/image_source.h"
#include "core/scan/walk.h"
#include "medium_file.h"

#include <atomic>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ktb::fuzz::MediumFile file(data, size);
    try {
        const auto source = ktb::ImageSource::open(file.path());
        if (!source) return 0;
        const std::atomic<bool> stop{false};
        ktb::walk_tree(*source, stop);
        source->space();
    } catch (const ktb::SourceError&) {
        // A damaged image is told as such: what a scan shows the person.
    }
    return 0;
}

#include "reader/medium_file.h"

#include "reader/archive_source.h"
#include "reader/image_source.h"

namespace ktb {

namespace {

[[noreturn]] void not_a_medium(const std::string& file, const std::vector<WalkFailure>& unread) {
    // A disk whose partitions hold nothing the library reads says why, rather than that it is no disk.
    if (!unread.empty()) throw SourceError(unread.front());
    throw SourceError(WalkFailure{file, 0, Msg::not_medium_file, {}});
}

} // namespace

MediumFile open_medium_file(const std::string& file, const Alive& alive, const Hashing& hashing) {
    MediumFile out;
    if (std::unique_ptr<ImageSource> image = ImageSource::open(file, out.unread, hashing)) {
        // The disc's names as Rock Ridge and Joliet give them, which libarchive reads; the disc's own
        // reading where it cannot.
        if (image->iso9660()) try {
                if (std::unique_ptr<ArchiveSource> disc = ArchiveSource::open(file, alive, hashing)) {
                    out.medium = image->medium();
                    out.source = std::move(disc);
                    return out;
                }
            } catch (const SourceError&) {
            }
        out.source = std::move(image);
        return out;
    }
    if (std::unique_ptr<ArchiveSource> archive = ArchiveSource::open(file, alive, hashing)) {
        out.source = std::move(archive);
        out.unread.clear();
        return out;
    }
    not_a_medium(file, out.unread);
}

void probe_medium_file(const std::string& file) {
    std::vector<WalkFailure> unread;
    if (ImageSource::open(file, unread)) return;
    if (ArchiveSource::probe(file)) return;
    not_a_medium(file, unread);
}

VolumeSpace medium_file_space(const std::string& file, const Alive& alive) {
    std::vector<WalkFailure> unread;
    try {
        if (const std::unique_ptr<ImageSource> image = ImageSource::open(file, unread))
            return image->space(alive);
    } catch (const SourceError&) {
    }
    return VolumeSpace{};
}

} // namespace ktb

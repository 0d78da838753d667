#pragma once
// A file that holds a medium, as the reader opens it: an image when The Sleuth Kit finds a file system in it,
// else an archive when libarchive reads it; never by its name.
#include "core/base/volumes.h"
#include "core/scan/tree_source.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ktb {

struct MediumFile {
    std::unique_ptr<TreeSource> source;
    std::vector<WalkFailure> unread; // the parts of the medium that cannot be read, the rest being read
    // The medium as the file tells of it, where its names are read otherwise (a disc's, by libarchive).
    std::optional<Medium> medium;
};

// Told now and then while a file is read.
using Alive = std::function<void()>;

// Opens `file` to walk it, with `hashing` each file read for its hash. Throws SourceError for a file that is
// neither an image nor an archive Kartabel reads, or that it cannot read.
MediumFile open_medium_file(const std::string& file, const Alive& alive, const Hashing& hashing = {});

// Throws the SourceError of a file that is neither an image nor an archive Kartabel reads; reads no more of
// an archive than its first entry.
void probe_medium_file(const std::string& file);

// The capacity and free bytes of the image `file`; -1 for both for an archive or any other file.
VolumeSpace medium_file_space(const std::string& file, const Alive& alive);

} // namespace ktb

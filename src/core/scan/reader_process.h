#pragma once
// Disk images and archives are read by a program of their own, `ktb-read`, in a child process: the libraries
// that read them may hang or crash on a crafted file, and neither may take the program with them. The child
// streams back what it reads; the parent ends it at once when asked to stop, or when it stays silent too
// long, and turns its crash or a stream that makes no sense into an error naming the file.
#include "core/base/volumes.h"
#include "core/scan/walk.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace ktb {

// The reader program beside the running program (a build folder), else where an installed program keeps it.
std::string reader_program();

// The longest the reader may give no sign of life before it is taken as hung and ended: during a walk one
// library call may read a whole folder of a slow medium; a check or a count of free space reads little, and
// the window waits for them.
inline constexpr std::chrono::milliseconds kWalkSilence = std::chrono::minutes(5);
inline constexpr std::chrono::milliseconds kQuickSilence = std::chrono::seconds(30);

// How a medium held in a file is read.
struct Reader {
    std::string program = reader_program();
    std::chrono::milliseconds silence = kWalkSilence;
};

// Walks the image or archive `file` (a path as the system spells it) in the reader, each entry with its
// figures, and with `options.hash` each file's content hash. Ends the reader within a fraction of a second of
// `stop` being set, as stopped, with no line.
WalkResult reader_walk(const std::string& file, const std::atomic<bool>& stop, const FolderVisit& visit,
                       const Reader& reader, const WalkOptions& options = {});
// The capacity and free bytes of the image `file`; -1 for both for an archive, or when it cannot be read.
VolumeSpace reader_space(const std::string& file, const Reader& reader);
// Why `file` is not a medium the reader reads; nothing when it is one.
std::optional<WalkFailure> reader_check(const std::string& file, const Reader& reader);

} // namespace ktb

#pragma once
// A medium as the scan reads it: a folder, or a file that holds a disk image or an archive. A file is known
// by what it holds, never by its name: an image when The Sleuth Kit finds a file system in it, else an
// archive when libarchive reads it. A folder is read here; a file is read by the reader program, in a
// process of its own (core/scan/reader_process.h).
#include "core/base/volumes.h"
#include "core/scan/walk.h"

#include <QString>
#include <atomic>
#include <string>

namespace ktb {

// Opens the file `file` as a medium and forgets it: the check made when a person chooses one. Throws the
// error the person reads.
void check_medium_file(const QString& file);

// Walks the medium at `root` (a path as the system spells it), whatever it is: the walk of the scan dialog
// and of the command, each entry with its figures and the medium with its own. A folder, or anything that is
// neither a file nor a device, is walked as a folder, whose faults show when it is listed.
WalkResult walk_medium(const std::string& root, const std::atomic<bool>& stop, const FolderVisit& visit = {},
                       const WalkOptions& options = {});

// The medium's capacity and free bytes: a folder's volume as the system counts it, an image's file systems
// as they count themselves; -1 for both for an archive and for a medium that cannot be read.
VolumeSpace medium_space(const QString& root);

} // namespace ktb

#pragma once
// The words of the Browse window, in English and French: its captions, each access key unique in the window
// in each language, and what it says of the medium shown.
#include "core/texts/caption.h"

#include <span>

namespace ktb {

std::span<const Caption> browse_captions();

struct BrowseWords {
    static const Words kTitle;       // the window's title before the catalogue's file name
    static const Words kScanAgain;   // a record scanned before sizes and dates were kept
    static const Words kEdited;      // contents edited after the scan
    static const Words kEditedLines; // ... so that no entry stands on its line any more
    static const Words kNoContents;  // a record whose contents are empty
    static const Words kReading;     // while a medium is read
    static const Words kMediumLine;  // "%1: %2 files, %3 folders, %4, scanned %5"
    static const Words kFileSystem;  // "file system %1"
    static const Words kNoSizes;     // the treemap of a medium without sizes
    static const Words kEmptyFolder; // the treemap of a folder that fills nothing
};

} // namespace ktb

/*
 * Keeps one function table, whose loading concurrent first callers wait for.
 */
#include "core/scan/archive_library.h"

namespace ktb {

const ArchiveLibrary& archive_library() {
    static const ArchiveLibrary library(KTB_ARCHIVE_SONAME);
    return library;
}

} // namespace ktb

#pragma once
// The functions of libarchive that the archive source calls, loaded when the first archive is opened. Each
// has the type its header declares, so a call through the table is checked as a direct one.
#include "core/base/shared_library.h"

#include <archive.h>
#include <archive_entry.h>

namespace ktb {

struct ArchiveLibrary {
    // Loads the library `soname`; LibraryError when it or one of the functions is missing.
    explicit ArchiveLibrary(const char* soname) : lib(soname) {}

    SharedLibrary lib;
    KTB_LIBRARY_FUNCTION(archive_read_new);
    KTB_LIBRARY_FUNCTION(archive_read_free);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_bzip2);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_compress);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_grzip);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_gzip);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_lrzip);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_lz4);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_lzip);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_lzma);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_lzop);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_rpm);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_uu);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_xz);
    KTB_LIBRARY_FUNCTION(archive_read_support_filter_zstd);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_zip_seekable);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_zip_streamable);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_7zip);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_tar);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_cpio);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_cab);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_rar);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_rar5);
    KTB_LIBRARY_FUNCTION(archive_read_support_format_iso9660);
    KTB_LIBRARY_FUNCTION(archive_read_open_filename);
    KTB_LIBRARY_FUNCTION(archive_read_next_header);
    KTB_LIBRARY_FUNCTION(archive_error_string);
    KTB_LIBRARY_FUNCTION(archive_errno);
    KTB_LIBRARY_FUNCTION(archive_format);
    KTB_LIBRARY_FUNCTION(archive_entry_pathname);
    KTB_LIBRARY_FUNCTION(archive_entry_pathname_utf8);
    KTB_LIBRARY_FUNCTION(archive_entry_filetype);
};

// The library the program was built with, loaded once for the life of the process; LibraryError when it
// cannot be, and the next call tries again.
const ArchiveLibrary& archive_library();

} // namespace ktb

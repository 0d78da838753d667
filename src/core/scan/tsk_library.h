#pragma once
// The functions of The Sleuth Kit's library that the image source calls, loaded when the first image is
// opened. Each has the type its header declares, so a call through the table is checked as a direct one.
#include "core/base/shared_library.h"

#include <tsk/libtsk.h>

namespace ktb {

struct TskLibrary {
    // Loads the library `soname`; LibraryError when it or one of the functions is missing.
    explicit TskLibrary(const char* soname) : lib(soname) {}

    SharedLibrary lib;
    KTB_LIBRARY_FUNCTION(tsk_error_get);
    KTB_LIBRARY_FUNCTION(tsk_error_reset);
    KTB_LIBRARY_FUNCTION(tsk_img_open_sing);
    KTB_LIBRARY_FUNCTION(tsk_img_close);
    KTB_LIBRARY_FUNCTION(tsk_vs_open);
    KTB_LIBRARY_FUNCTION(tsk_vs_part_get);
    KTB_LIBRARY_FUNCTION(tsk_vs_close);
    KTB_LIBRARY_FUNCTION(tsk_fs_open_img);
    KTB_LIBRARY_FUNCTION(tsk_fs_open_vol);
    KTB_LIBRARY_FUNCTION(tsk_fs_close);
    KTB_LIBRARY_FUNCTION(tsk_fs_dir_open_meta);
    KTB_LIBRARY_FUNCTION(tsk_fs_dir_getsize);
    KTB_LIBRARY_FUNCTION(tsk_fs_dir_get_name);
    KTB_LIBRARY_FUNCTION(tsk_fs_dir_close);
    KTB_LIBRARY_FUNCTION(tsk_fs_file_open_meta);
    KTB_LIBRARY_FUNCTION(tsk_fs_file_close);
    KTB_LIBRARY_FUNCTION(tsk_fs_block_walk);
};

// The library the program was built with, loaded once for the life of the process; LibraryError when it
// cannot be, and the next call tries again.
const TskLibrary& tsk_library();

} // namespace ktb

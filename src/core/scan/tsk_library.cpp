/*
 * Builds the one function table on the first call, while concurrent callers wait for it.
 */
#include "core/scan/tsk_library.h"

namespace ktb {

const TskLibrary& tsk_library() {
    static const TskLibrary library(KTB_TSK_SONAME);
    return library;
}

} // namespace ktb

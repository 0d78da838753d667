#include "core/base/shared_library.h"

#include <dlfcn.h>

namespace ktb {

namespace {

// The loader's words for its last failure, naming the library where they do not already.
std::string reason(const std::string& soname) {
    const char* text = ::dlerror();
    const std::string why = text && *text ? text : "unknown error";
    return why.find(soname) == std::string::npos ? soname + ": " + why : why;
}

} // namespace

// The library stays mapped when closed: it may have left thread-exit handlers of its own in threads that
// outlive this handle.
SharedLibrary::SharedLibrary(const char* soname)
    : soname_(soname), handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (!handle_) throw LibraryError(reason(soname_));
}

SharedLibrary::~SharedLibrary() {
    ::dlclose(handle_);
}

void* SharedLibrary::address(const char* name) const {
    ::dlerror();
    void* p = ::dlsym(handle_, name);
    if (!p) throw LibraryError(reason(soname_));
    return p;
}

} // namespace ktb

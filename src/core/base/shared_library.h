#pragma once
// A shared library loaded when it is first needed rather than at the program's start: the libraries that read
// disk images and archives bring dozens of others with them, which every run would pay for.
#include <stdexcept>
#include <string>

namespace ktb {

// A library that could not be loaded, or lacks a function: the text names the library and gives the
// loader's reason.
class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SharedLibrary {
public:
    // Loads the library `soname` with all its symbols resolved now; LibraryError when it cannot.
    explicit SharedLibrary(const char* soname);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The library's function `name`, of the type `Function` that its header declares; LibraryError when the
    // library has no such function.
    template <class Function> Function function(const char* name) const {
        return reinterpret_cast<Function>(address(name));
    }

private:
    void* address(const char* name) const;

    std::string soname_;
    void* handle_;
};

} // namespace ktb

// A member of a table of a library's functions: the function `f`, of the type its header declares, found in
// the table's member `lib` as the table is built. The name is written once, so name and type always agree.
#define KTB_LIBRARY_FUNCTION(f) const decltype(&::f) f = lib.function<decltype(&::f)>(#f)

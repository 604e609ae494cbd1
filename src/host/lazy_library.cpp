#include "host/lazy_library.h"

#include <dlfcn.h>

namespace host {

LazyLibrary sndfile_library("libsndfile.so.1");
LazyLibrary soxr_library("libsoxr.so.0");
LazyLibrary sqlite_library("libsqlite3.so.0");
LazyLibrary alsa_library("libasound.so.2");
LazyLibrary vterm_library("libvterm.so.0");
LazyLibrary png_library("libpng16.so.16");

void* LazyLibrary::address(const char* name) {
    // Global, so that the default search below finds the library's functions after those of the
    // program and of what it preloaded.
    if (!opened_ && !::dlopen(soname_, RTLD_LAZY | RTLD_GLOBAL))
        throw std::runtime_error(std::string("cannot load ") + soname_ + ": " + ::dlerror());
    opened_ = true;
    void* found = ::dlsym(RTLD_DEFAULT, name);
    if (!found) throw std::runtime_error(std::string(soname_) + ": no " + name + " in it");
    return found;
}

}  // namespace host

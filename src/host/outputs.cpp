#include "host/outputs.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace host {

namespace {

constexpr const char* LIBRARY_NAME = "korvanta-outputs.so";

// Beside the program as built, else where it is installed.
std::filesystem::path library_path() {
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (!ec && std::filesystem::exists(beside / LIBRARY_NAME, ec)) return beside / LIBRARY_NAME;
    return std::filesystem::path(KORVANTA_OUTPUTS_DIR) / LIBRARY_NAME;
}

const OutputEntries& entries() {
    static const OutputEntries* loaded = nullptr;
    if (loaded) return *loaded;
    const std::string path = library_path().string();
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(std::string("cannot load the window and sound output: ") + ::dlerror());
    loaded = static_cast<const OutputEntries*>(::dlsym(library, OUTPUTS_ENTRIES));
    if (!loaded) throw std::runtime_error(path + ": no window and sound output in it");
    return *loaded;
}

}  // namespace

std::unique_ptr<WindowOutput> open_window(pc::Machine& machine, const WindowChoice& choice) {
    return std::unique_ptr<WindowOutput>(entries().open_window(machine, choice));
}

void push_window_drop(const std::string& host_path) {
    entries().push_drop(host_path);
}

std::unique_ptr<SoundOutput> open_sound_output() {
    return std::unique_ptr<SoundOutput>(entries().open_sound());
}

}  // namespace host

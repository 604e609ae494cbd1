// Writes the window's icon at the sizes a desktop asks for, as DIR/NxN/apps/korvanta.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/png.h"
#include "host/window/window_icon.h"

// Sizes go from smallest to largest and the first failed write ends the run with 1, so smaller
// icons already written stay on disk; a wrong argument count returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_icons DIR\n", stderr);
        return 2;
    }
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / size / "apps";
        std::error_code ec;
        // Passing ec selects the overload that reports failure without throwing; a folder that
        // already exists is no error, so reruns work.
        std::filesystem::create_directories(folder, ec);
        std::string error;
        if (!host::write_png((folder / "korvanta.png").string(), host::icon_picture(side), error)) {
            std::fprintf(stderr, "make_icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

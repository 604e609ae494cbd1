/*
 * Makes a uniquely named folder with mkdtemp, which fills in the pattern's Xs in place.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>

namespace test {

std::string make_temp_dir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace test

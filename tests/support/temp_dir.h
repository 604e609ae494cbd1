// A fresh folder under the host's temporary directory, for tests, benchmarks and fuzzers alike.
#pragma once

#include <string>

namespace test {

// Its path, or empty when none could be made.
std::string make_temp_dir(const std::string& prefix);

}  // namespace test

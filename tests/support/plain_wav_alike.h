// The plainest WAV's reader beside libsndfile on one file, for the tests and the fuzzer: what the
// reader takes, libsndfile must read alike.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace test {

struct WavRead {
    bool opened = false;
    SF_INFO info{};
    std::vector<float> values;  // the whole file, then again from the frame asked for
};

WavRead read_by_libsndfile(const std::string& path, sf_count_t from);
WavRead read_by_plain_reader(const std::string& path, sf_count_t from);

// Empty when the reader leaves the file to libsndfile or reads it as libsndfile does: the same
// shape and the same float for every value, after a seek too; otherwise what differs.
std::string plain_reader_differs(const std::string& path, sf_count_t from);

}  // namespace test

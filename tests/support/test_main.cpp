// The tests' main: every test starts from the program's load state, as a fresh process would, so
// one binary runs whole in one process.
#include <gtest/gtest.h>

#include "frame/program_load.h"

namespace {

class LoadStateEachTest final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { program_load(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new LoadStateEachTest);
    return RUN_ALL_TESTS();
}

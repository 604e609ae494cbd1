// What every harness does with the judgement of one input: a broken promise stops the run.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "support/sample_feed.h"

inline int fuzz_check(test::FeedResult result) {
    if (result == test::FeedResult::ChangedOnRefusal || result == test::FeedResult::KeptMemory) {
        std::fprintf(stderr, "broken promise: %s\n", test::feed_result_text(result));
        std::abort();
    }
    return 0;
}

// What every harness does with the judgement of one input: a broken promise stops the run.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "support/sample_feed.h"

inline int fuzz_check(test::FeedResult result) {
    if (result != test::FeedResult::Loaded && result != test::FeedResult::Refused) {
        std::fprintf(stderr, "broken promise: %s\n", test::feed_result_text(result));
        std::abort();
    }
    return 0;
}

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

// The no-allocation tests are only meaningful if the counter really sees allocations.
TEST (AllocationCounter, SeesHeapAllocations)
{
#if defined (__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer owns operator new";
#else
    nerio::test::AllocationCounter counter;
    auto p = std::make_unique<int> (1);
    EXPECT_GE (counter.count(), 1u);
#endif
}

/*
 * Tests the visualiser ring with one producer and one consumer. The checks cover its capacity and
 * what it keeps when full, draining in chunks no larger than consumerChunk, sample order under a
 * concurrent producer thread, clearing, and push and drain without allocation.
 */
#include "engine/VisualiserRing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (VisualiserRing, HoldsAtMostCapacityMinusOneAndKeepsTheOldestSamples)
{
    VisualiserRing ring;
    std::vector<float> block (1000);
    int next = 0;
    int kept = 0;

    // Pushes 20000 numbered samples; push reports how many it kept, and once the ring is full the
    // rest are refused.
    for (int b = 0; b < 20; ++b)
    {
        for (auto& s : block)
            s = static_cast<float> (next++);
        kept += ring.push (block.data(), static_cast<int> (block.size()));
    }

    EXPECT_EQ (kept, VisualiserRing::capacity - 1);
    EXPECT_EQ (ring.available(), VisualiserRing::capacity - 1);
    EXPECT_EQ (ring.freeSlots(), 0);

    std::vector<float> out;
    ring.drain ([&] (const float* chunk, int n) {
        EXPECT_LE (n, VisualiserRing::consumerChunk);
        out.insert (out.end(), chunk, chunk + n);
    });

    ASSERT_EQ (static_cast<int> (out.size()), VisualiserRing::capacity - 1);
    // The kept values are 0 up to capacity − 2, so the samples that were refused are the newest
    // ones.
    for (int i = 0; i < static_cast<int> (out.size()); ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], static_cast<float> (i));
    EXPECT_EQ (ring.available(), 0);
}

TEST (VisualiserRing, ThreadedProducerAndConsumerSeeEverySampleInOrder)
{
    VisualiserRing ring;
    constexpr int total = 2'000'000;
    std::vector<float> received;
    received.reserve (total);

    std::thread producer ([&] {
        std::vector<float> block (333);
        int next = 0;
        while (next < total)
        {
            const int n = std::min (static_cast<int> (block.size()), total - next);
            for (int i = 0; i < n; ++i)
                block[static_cast<size_t> (i)] = static_cast<float> (next + i);
            int pushed = 0;
            // push may accept only part of a block while the ring is full, so the producer retries
            // from where it stopped.
            while (pushed < n)
                pushed += ring.push (block.data() + pushed, n - pushed);
            next += n;
        }
    });

    // The main thread drains concurrently until every sample has arrived.
    while (static_cast<int> (received.size()) < total)
        ring.drain ([&] (const float* chunk, int n) { received.insert (received.end(), chunk, chunk + n); });

    producer.join();

    for (int i = 0; i < total; ++i)
        ASSERT_EQ (received[static_cast<size_t> (i)], static_cast<float> (i)) << "at " << i;
}

TEST (VisualiserRing, ClearEmptiesIt)
{
    VisualiserRing ring;
    const float samples[3] { 1, 2, 3 };
    ring.push (samples, 3);
    ring.clear();
    EXPECT_EQ (ring.available(), 0);
    // Draining an empty ring returns 0 and never calls the callback.
    EXPECT_EQ (ring.drain ([] (const float*, int) { FAIL(); }), 0);
}

#include "support/AllocationCounter.h"

TEST (VisualiserRing, PushAndDrainNeverAllocate)
{
    VisualiserRing ring;
    std::vector<float> block (512, 0.5f);
    nerio::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        ring.push (block.data(), 512);
        ring.drain ([] (const float*, int) {});
    }
    // The callbacks hold no captures, so any allocation counted here would come from push or
    // drain.
    EXPECT_EQ (counter.count(), 0u);
}

// Speed of the reverb engine: realtime factor per space and block size, and the
// worst single block around a space switch and under decay automation.

#include "engine/ReverbEngine.h"
#include "engine/SignalMath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numSpaces = 8;
    constexpr int noiseLength = 1 << 16;

    /** Flush-to-zero and denormals-are-zero, as the processor sets them around
        every block: a benchmark without them would time subnormal arithmetic
        that never happens in the plug-in. */
    void setFlushToZero()
    {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr (_mm_getcsr() | 0x8040);
#endif
    }

    double threadCpuSeconds()
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
    }

    /** A prepared engine fed with a fixed stretch of seeded stereo noise, block by block. */
    struct Harness
    {
        std::unique_ptr<ReverbEngine> engine = std::make_unique<ReverbEngine>();
        EngineParameters params;
        std::vector<float> noiseL, noiseR, left, right;
        int blockSize;
        int position = 0;

        Harness (int space, int block) : blockSize (block)
        {
            setFlushToZero();
            engine->prepare (sampleRate, block);
            params.space = space;
            params.mix = 35.0f;
            params.lowCut = 80.0f;
            params.highCut = 12000.0f;

            std::uint32_t seed = 0x5EEDu;
            for (auto* v : { &noiseL, &noiseR })
            {
                v->resize (noiseLength);
                for (auto& x : *v)
                {
                    seed = nerio::dsp::xorshift32 (seed);
                    x = static_cast<float> (seed & 0xFFFFFFu) / 16777215.0f - 0.5f;
                }
            }
            left.resize (static_cast<size_t> (block));
            right.resize (static_cast<size_t> (block));
        }

        void processBlock()
        {
            if (position + blockSize > noiseLength)
                position = 0;

            std::copy_n (noiseL.begin() + position, blockSize, left.begin());
            std::copy_n (noiseR.begin() + position, blockSize, right.begin());
            position += blockSize;

            float* channels[] = { left.data(), right.data() };
            engine->process (channels, 2, blockSize, params);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }

        /** Two seconds of audio before timing, so tails, fades and fits have settled. */
        void preRoll()
        {
            for (int done = 0; done < static_cast<int> (2.0 * sampleRate); done += blockSize)
                processBlock();
        }
    };

    /** Tracks single blocks in microseconds of thread CPU time: the slowest, the
        99.9th percentile (which a busy machine's interrupts do not reach as
        easily as the single worst) and the mean. */
    struct WorstBlock
    {
        std::vector<double> seconds;

        WorstBlock() { seconds.reserve (1 << 20); }

        template <typename Fn>
        void time (benchmark::State& state, Fn&& fn)
        {
            const double start = threadCpuSeconds();
            fn();
            const double elapsed = threadCpuSeconds() - start;
            state.SetIterationTime (elapsed);
            seconds.push_back (elapsed);
        }

        void report (benchmark::State& state, int blockSize)
        {
            if (seconds.empty())
                return;

            std::sort (seconds.begin(), seconds.end());
            double total = 0.0;
            for (const auto s : seconds)
                total += s;

            state.counters["worst_us"] = seconds.back() * 1.0e6;
            state.counters["p999_us"] = seconds[seconds.size() * 999 / 1000] * 1.0e6;
            state.counters["mean_us"] = total / static_cast<double> (seconds.size()) * 1.0e6;
            state.counters["budget_us"] = blockSize / sampleRate * 1.0e6;
        }
    };
}

/** Seconds of 48 kHz stereo audio processed per CPU second ("realtime"), per space and block size. */
static void Realtime (benchmark::State& state)
{
    Harness h (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    h.preRoll();

    for (auto _ : state)
        h.processBlock();

    state.counters["realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * h.blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK (Realtime)->ArgNames ({ "space", "block" })->ArgsProduct ({ benchmark::CreateDenseRange (0, numSpaces - 1, 1), { 32, 128, 512 } });

/** The block that switches into a space (from the previous one in the list and
    back, alternately), with the blocks between switches untimed. */
static void SpaceSwitch (benchmark::State& state)
{
    const int space = static_cast<int> (state.range (0));
    const int previous = (space + numSpaces - 1) % numSpaces;
    Harness h (previous, 512);
    h.preRoll();
    WorstBlock worst;
    bool toSpace = true;

    for (auto _ : state)
    {
        h.params.space = toSpace ? space : previous;
        toSpace = ! toSpace;
        worst.time (state, [&] { h.processBlock(); });

        // Let the 120 ms crossfade run out before the next switch.
        for (int i = 0; i < 12; ++i)
            h.processBlock();
    }

    worst.report (state, h.blockSize);
}
BENCHMARK (SpaceSwitch)->ArgName ("space")->DenseRange (0, numSpaces - 1)->UseManualTime();

/** Every block under a decay sweep (0.5 s to 12 s and back in about 1.4
    seconds), as host automation of the decay knob would drive it. */
static void DecayAutomation (benchmark::State& state)
{
    Harness h (static_cast<int> (state.range (0)), 512);
    h.preRoll();
    WorstBlock worst;
    float decay = 0.5f, stepFactor = 1.05f;

    for (auto _ : state)
    {
        decay *= stepFactor;
        if (decay > 12.0f || decay < 0.5f)
            stepFactor = 1.0f / stepFactor;
        h.params.decay = decay;
        worst.time (state, [&] { h.processBlock(); });
    }

    worst.report (state, h.blockSize);
}
BENCHMARK (DecayAutomation)->ArgName ("space")->DenseRange (0, numSpaces - 1)->UseManualTime();

int main (int argc, char** argv)
{
    setFlushToZero();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

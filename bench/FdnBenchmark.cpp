// Speed of the eight-line tank's own parts: the band-loss fit, a tank refit as
// decay automation causes it every block, and the cost of a decaying tail
// against steady input, with the processor's flush-to-zero and without it.

#include "engine/BandLossFilter.h"
#include "engine/FdnTank.h"
#include "engine/ReverbEngine.h"
#include "engine/SignalMath.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace
{
    constexpr double sampleRate = 48000.0;

    /** Sets flush-to-zero and denormals-are-zero on (as the processor does
        around every block) or off for its lifetime; off, any subnormal
        arithmetic the engine lets happen is timed. */
    struct FlushToZero
    {
#if defined(__SSE__) || defined(__x86_64__)
        unsigned saved = _mm_getcsr();
        explicit FlushToZero (bool on) { _mm_setcsr (on ? (saved | 0x8040u) : (saved & ~0x8040u)); }
        ~FlushToZero() { _mm_setcsr (saved); }
#else
        explicit FlushToZero (bool) {}
#endif
    };
}

/** One fit of six band gains: arg 0 equal targets (met by the first guess),
    arg 1 a dark setting that runs all four iterations and the peak search. */
static void LossFit (benchmark::State& state)
{
    BandLossFilter filter;
    filter.prepare (sampleRate);
    const float flat[6] { -8.5f, -8.5f, -8.5f, -8.5f, -8.5f, -8.5f };
    const float dark[6] { -8.5f, -8.5f, -8.5f, -8.5f, -17.0f, -30.0f };
    const float* targets = state.range (0) == 0 ? flat : dark;
    float gains[6];

    for (auto _ : state)
    {
        filter.fitGains (targets, gains);
        benchmark::DoNotOptimize (gains);
    }

    state.counters["fits_per_s"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (LossFit)->ArgName ("dark")->DenseRange (0, 1);

/** A tank's per-block parameter update when the decay moved: all eight lines refitted. */
static void TankRefit (benchmark::State& state)
{
    auto tank = std::make_unique<FdnTank>();
    tank->prepare (sampleRate);
    tank->loadSpace (static_cast<int> (state.range (0)));
    TankParameters p;
    const float ratios[6] { 1.5f, 1.2f, 1.0f, 0.8f, 0.5f, 0.25f };
    float decay = 0.5f, stepFactor = 1.05f;

    for (auto _ : state)
    {
        decay *= stepFactor;
        if (decay > 12.0f || decay < 0.5f)
            stepFactor = 1.0f / stepFactor;

        for (int b = 0; b < 6; ++b)
            p.bandDecay[b] = decay * ratios[b];

        tank->setParameters (p);
    }

    state.counters["refits_per_s"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (TankRefit)->ArgName ("space")->Arg (0)->Arg (5);

/** Realtime factor of the engine at decay 1 s: tail 0 with steady noise,
    tail 1 with a 0.1 s burst every 10 s, so that most blocks carry a tail on
    its way down to exact zeros (reached after about 7.5 s); ftz 1 as in the
    plug-in, ftz 0 without flush-to-zero. */
static void TailVersusSteady (benchmark::State& state)
{
    FlushToZero flushToZero (state.range (2) != 0);
    constexpr int block = 512;
    const bool tail = state.range (1) != 0;
    auto engine = std::make_unique<ReverbEngine>();
    engine->prepare (sampleRate, block);
    EngineParameters p;
    p.space = static_cast<int> (state.range (0));
    p.decay = 1.0f;
    p.mix = 35.0f;

    std::vector<float> left (block), right (block);
    float* channels[] { left.data(), right.data() };
    std::uint32_t seed = 0x5EEDu;
    const auto burstBlocks = static_cast<std::int64_t> (0.1 * sampleRate / block);
    const auto cycleBlocks = static_cast<std::int64_t> (10.0 * sampleRate / block);
    std::int64_t blockIndex = 0;

    auto fill = [&] {
        const bool sounding = ! tail || blockIndex % cycleBlocks < burstBlocks;
        for (int i = 0; i < block; ++i)
        {
            seed = nerio::dsp::xorshift32 (seed);
            const float x = sounding ? static_cast<float> (seed & 0xFFFFu) / 65535.0f - 0.5f : 0.0f;
            left[static_cast<std::size_t> (i)] = x;
            right[static_cast<std::size_t> (i)] = -x;
        }
        ++blockIndex;
    };

    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        engine->process (channels, 2, block, p);
        benchmark::DoNotOptimize (left.data());
    }

    state.counters["realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * block / sampleRate,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK (TailVersusSteady)->ArgNames ({ "space", "tail", "ftz" })->ArgsProduct ({ { 0, 4 }, { 0, 1 }, { 1, 0 } })->Iterations (3 * 938);

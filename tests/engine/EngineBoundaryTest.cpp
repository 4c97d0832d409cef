// The engine's outward contract: meters, the visualiser feed and block
// handling. Deliberately independent of what the reverb chain does to the
// wet signal.

#include "engine/ReverbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    /** The slice of the framework's audio buffer that the engine uses. */
    class Block
    {
    public:
        // Each channel is a zero-filled vector of numSamples. The pointers are taken after every
        // channel vector exists, and data is never resized afterwards, so they stay valid for the
        // Block's life. With zero channels, pointers is empty.
        Block (int numChannels, int numSamples)
            : data (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (numSamples), 0.0f)),
              samples (numSamples)
        {
            for (auto& channel : data)
                pointers.push_back (channel.data());
        }

        // The engine writes through these pointers in place, so tests read the processed output
        // back with channel().
        float* const* getArrayOfWritePointers() noexcept { return pointers.data(); }
        int getNumChannels() const noexcept { return static_cast<int> (pointers.size()); }
        // The length is stored apart from the channels, so a block with zero channels still
        // reports its sample count.
        int getNumSamples() const noexcept { return samples; }

        std::vector<float>& channel (int c) { return data[static_cast<size_t> (c)]; }

        /** amplitude · sin(2π·frequency·i/rate) on the given channel. */
        void sine (int c, float amplitude, double frequency, double rate)
        {
            auto& ch = channel (c);
            for (size_t i = 0; i < ch.size(); ++i)
                ch[i] = amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * frequency * static_cast<double> (i) / rate));
        }

    private:
        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
        int samples;
    };

    // Copies each atomic meter once, so a later reading can be compared with an earlier one as a
    // whole.
    struct MeterReading
    {
        float inPeak, inRms, outPeak, outRms, wetRms, duck, freeze;

        explicit MeterReading (const EngineMeters& m)
            : inPeak (m.inPeakDb.load()), inRms (m.inRmsDb.load()), outPeak (m.outPeakDb.load()),
              outRms (m.outRmsDb.load()), wetRms (m.wetRmsDb.load()), duck (m.duckDb.load()),
              freeze (m.freezeAmount.load())
        {
        }

        // Exact float comparison of all seven fields; a meter that read NaN would never compare
        // equal.
        bool operator== (const MeterReading&) const = default;
    };

    using nerio::test::rate;
    constexpr float minus6dB = 0.5f;           // 20·log10(0.5) = -6.02 dBFS
    constexpr float sinePeakDb = -6.0206f;
    // A 0.5 peak gives an RMS of 0.5/√2 ≈ 0.354, and 20·log10(0.354) ≈ -9.03 dB.
    constexpr float sineRmsDb = -9.0309f;      // a sine's RMS is 3.01 dB below its peak

    class EngineBoundary : public ::testing::Test
    {
    protected:
        ReverbEngine engine;
        EngineParameters parameters;

        // Discards whatever the ring holds and returns how many samples were taken out.
        int drainRing()
        {
            return engine.ring.drain ([] (const float*, int) {});
        }
    };
}

// The three cases fix how input RMS is taken. A mono buffer reads the same as identical stereo. A
// silent right channel lowers RMS by 3.01 dB, so the meter averages power over the channels
// present rather than taking the louder one.
TEST_F (EngineBoundary, InputMetersMeasureAKnownSine)
{
    // 1 kHz at 48 kHz: 48 samples a period, so the block holds whole periods
    // and sample 12 of each period is the exact crest.
    struct Case { const char* what; int channels; bool rightSilent; float rmsDb; };
    const Case cases[] {
        { "stereo", 2, false, sineRmsDb },
        { "mono buffer", 1, false, sineRmsDb },
        { "left only", 2, true, sineRmsDb - 3.0103f }, // half the power of both channels
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The engine is prepared for the full 4800 samples (100 whole periods), so the input
        // meters see the entire block.
        engine.prepare (rate, 4800);
        Block block (c.channels, 4800);
        block.sine (0, minus6dB, 1000.0, rate);
        if (c.channels > 1 && ! c.rightSilent)
            block.sine (1, minus6dB, 1000.0, rate);

        engine.process (block, parameters);

        EXPECT_NEAR (engine.meters.inPeakDb.load(), sinePeakDb, 0.01f);
        EXPECT_NEAR (engine.meters.inRmsDb.load(), c.rmsDb, 0.01f);
        // The output and wet meters are only required to be finite, so the test does not depend on
        // the reverb chain.
        EXPECT_TRUE (std::isfinite (engine.meters.outPeakDb.load()));
        EXPECT_TRUE (std::isfinite (engine.meters.outRmsDb.load()));
        EXPECT_TRUE (std::isfinite (engine.meters.wetRmsDb.load()));
    }
}

TEST_F (EngineBoundary, NonFiniteInputIsMeasuredAsSilenceAndNeverComesOut)
{
    engine.prepare (rate, 256);
    Block block (2, 256);
    for (auto c : { 0, 1 })
        std::fill (block.channel (c).begin(), block.channel (c).end(), 0.25f);
    block.channel (0)[10] = std::numeric_limits<float>::quiet_NaN();
    block.channel (1)[20] = std::numeric_limits<float>::infinity();
    block.channel (1)[30] = -std::numeric_limits<float>::infinity();

    engine.process (block, parameters);

    // The peak reads 0.25 (-12.04 dB), so the NaN and infinite samples are left out of the
    // measurement rather than counted.
    EXPECT_NEAR (engine.meters.inPeakDb.load(), 20.0f * std::log10 (0.25f), 0.01f);
    EXPECT_TRUE (std::isfinite (engine.meters.inRmsDb.load()));
    for (auto c : { 0, 1 })
        for (auto s : block.channel (c))
            ASSERT_TRUE (std::isfinite (s));
}

TEST_F (EngineBoundary, SilenceReadsMinus100OnEveryLevel)
{
    engine.prepare (rate, 512);
    for (int i = 0; i < 4; ++i)
    {
        Block silence (2, 512);
        engine.process (silence, parameters);
    }

    const MeterReading m (engine.meters);
    // Silence must read the exact floor value -100, not just something near it.
    EXPECT_EQ (m.inPeak, -100.0f);
    EXPECT_EQ (m.inRms, -100.0f);
    EXPECT_EQ (m.outPeak, -100.0f);
    EXPECT_EQ (m.outRms, -100.0f);
    EXPECT_EQ (m.wetRms, -100.0f);
    EXPECT_EQ (m.duck, 0.0f);
    EXPECT_EQ (m.freeze, 0.0f);
}

TEST_F (EngineBoundary, ConstructedWithFloorMetersAndAnEmptyRing)
{
    const MeterReading m (engine.meters);
    EXPECT_EQ (m.inPeak, -100.0f);
    EXPECT_EQ (m.wetRms, -100.0f);
    EXPECT_EQ (m.duck, 0.0f);
    EXPECT_EQ (m.freeze, 0.0f);
    EXPECT_EQ (engine.ring.available(), 0);
    // Before any prepare(), the engine already reports 48 kHz and a 512-sample block.
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getMaxBlockSize(), 512);
}

TEST_F (EngineBoundary, EmptyBlocksChangeNothing)
{
    engine.prepare (rate, 512);
    Block sound (2, 300);
    sound.sine (0, minus6dB, 1000.0, rate);
    sound.sine (1, minus6dB, 1000.0, rate);
    engine.process (sound, parameters);

    const MeterReading before (engine.meters);
    const auto waiting = engine.ring.available();
    // A 300-sample block is below the prepared 512, so the ring holds all of it.
    ASSERT_EQ (waiting, 300);

    Block noSamples (2, 0);
    engine.process (noSamples, parameters);
    Block noChannels (0, 300);
    engine.process (noChannels, parameters);

    // A block with no samples, or with no channels, must leave the meters and the ring exactly as
    // they were.
    EXPECT_TRUE (MeterReading (engine.meters) == before);
    EXPECT_EQ (engine.ring.available(), waiting);
}

TEST_F (EngineBoundary, EachBlockFeedsTheRingUpToThePreparedBlockSize)
{
    struct Case { int preparedMax; int blockLength; int pushed; };
    // pushed = min(blockLength, max(preparedMax, 16)). For example, prepared 4 with a 40-sample
    // block gives max(4, 16) = 16, then min(40, 16) = 16.
    const Case cases[] {
        { 512, 512, 512 },
        { 512, 100, 100 },
        { 64, 200, 64 },   // longer than prepared: only the first 64 are kept
        { 4, 40, 16 },     // the block size is raised to at least 16
        { 0, 40, 16 },
    };

    for (const auto& c : cases)
    {
        // prepare() empties the ring each time, so each case counts only its own block.
        engine.prepare (rate, c.preparedMax);
        Block block (2, c.blockLength);
        block.sine (0, minus6dB, 1000.0, rate);
        engine.process (block, parameters);
        EXPECT_EQ (engine.ring.available(), c.pushed) << "prepared " << c.preparedMax << ", block " << c.blockLength;
    }
}

TEST_F (EngineBoundary, WithoutAConsumerTheRingFillsTo16383AndThenDrops)
{
    engine.prepare (rate, 512);
    // 40 × 512 = 20480 samples, more than the ring can hold. It stops at capacity − 1 (16383),
    // with one slot never filled.
    for (int i = 0; i < 40; ++i) // 20480 samples
    {
        Block block (2, 512);
        engine.process (block, parameters);
    }
    EXPECT_EQ (engine.ring.available(), VisualiserRing::capacity - 1);

    // Draining returns everything that was held. After that, a full 512-sample block fits again,
    // so the drops last only while the ring is full.
    EXPECT_EQ (drainRing(), VisualiserRing::capacity - 1);
    Block next (2, 512);
    engine.process (next, parameters);
    EXPECT_EQ (engine.ring.available(), 512);
}

TEST_F (EngineBoundary, PrepareEmptiesTheRing)
{
    engine.prepare (rate, 512);
    for (int i = 0; i < 5; ++i)
    {
        Block block (2, 512);
        engine.process (block, parameters);
    }
    ASSERT_GT (engine.ring.available(), 0);

    // prepare() with a new rate and block size empties the ring and stores both values.
    engine.prepare (44100.0, 256);
    EXPECT_EQ (engine.ring.available(), 0);
    EXPECT_EQ (drainRing(), 0);
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    EXPECT_EQ (engine.getMaxBlockSize(), 256);
}

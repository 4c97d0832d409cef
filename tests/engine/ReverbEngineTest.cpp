/*
 * Tests the reverb engine end to end. Each test runs deterministic noise, sines or constant
 * signals through prepared engines and compares the output bit for bit, exactly, or within a
 * tolerance. A Rig owns an engine that is prepared in its constructor and feeds channel buffers
 * through process in fixed-size blocks, in place. Most cases build fresh rigs, so each one starts
 * its own start fade from the same state. The checks cover the start and bypass fades,
 * dry/wet/trim blending, mono fold-down, width, the visualiser ring, meters, clamping of choices,
 * empty and unprepared calls, and freedom from allocation.
 */
#include "engine/LinearRamp.h"
#include "engine/ReverbEngine.h"
#include "engine/SignalMath.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::rate;
    // Tests that check samples from this index onward assume the engine's start or bypass fade has
    // finished by then.
    constexpr int fadeSamples = 1440;   // 30 ms at 48 kHz

    /** Deterministic noise in -0.5..0.5. */
    std::vector<float> noise (int n, std::uint32_t seed)
    {
        // Each sample advances the xorshift state, so the same seed always yields the same
        // sequence and two rigs fed copies of it can be compared bit for bit.
        std::vector<float> v (static_cast<size_t> (n));
        for (auto& x : v)
        {
            seed = nerio::dsp::xorshift32 (seed);
            // The low 24 bits are scaled to 0..1 and shifted down by 0.5, so 0 maps to -0.5 and
            // 0xFFFFFF maps to 0.5.
            x = static_cast<float> (seed & 0xFFFFFFu) / 16777215.0f - 0.5f;
        }
        return v;
    }

    // Compares through the raw bit pattern, so +0.0 and -0.0 count as different, which operator==
    // would not tell apart.
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    /** A prepared engine on the heap (it is large) and a helper that runs a
        stereo or mono signal through it in blocks. */
    struct Rig
    {
        std::unique_ptr<ReverbEngine> engine = std::make_unique<ReverbEngine>();
        EngineParameters params;

        // The engine is prepared before any process call; the unprepared-engine test builds its
        // engine directly instead of through a Rig.
        explicit Rig (int maxBlock = 512, double sampleRate = rate) { engine->prepare (sampleRate, maxBlock); }

        /** Processes the channels in place in blocks of `block` samples. */
        void run (std::vector<std::vector<float>>& channels, int block = 256)
        {
            // The length comes from channel 0, so every channel must be at least as long as it.
            const int total = static_cast<int> (channels[0].size());
            std::vector<float*> pointers (channels.size());
            for (int start = 0; start < total; start += block)
            {
                // The last block may be short: 6000 samples in blocks of 256 give 23 full blocks
                // and a final one of 112.
                const int n = std::min (block, total - start);
                for (size_t c = 0; c < channels.size(); ++c)
                    pointers[c] = channels[c].data() + start;
                engine->process (pointers.data(), static_cast<int> (pointers.size()), n, params);
            }
        }

        std::vector<std::vector<float>> runStereo (const std::vector<float>& l, const std::vector<float>& r, int block = 256)
        {
            // The inputs are copied, so the caller's vectors stay unchanged and can serve as the
            // dry reference.
            std::vector<std::vector<float>> ch { l, r };
            run (ch, block);
            return ch;
        }

        std::vector<float> runMono (const std::vector<float>& x, int block = 256)
        {
            std::vector<std::vector<float>> ch { x };
            run (ch, block);
            return ch[0];
        }
    };

    // Every other field keeps the EngineParameters default.
    EngineParameters withMix (float mix)
    {
        EngineParameters p;
        p.mix = mix;
        return p;
    }
}

TEST (ReverbEngine, DryPassesBitExactAtMixZeroAfterTheStartFadeInEverySpace)
{
    const auto l = noise (8192, 1), r = noise (8192, 2);

    for (int space = 0; space < 8; ++space)
    {
        // Fresh rigs for each space make every run start its own 30 ms fade from the first
        // prepare.
        Rig stereo, mono;
        stereo.params = mono.params = withMix (0.0f);
        stereo.params.space = mono.params.space = space;

        const auto out = stereo.runStereo (l, r);
        const auto outMono = mono.runMono (l);

        // The output fades in over 30 ms after the first prepare...
        EXPECT_EQ (out[0][0], l[0] * (1.0f / fadeSamples)) << "space " << space;
        // Halfway through the fade, the output is still quieter than the input.
        EXPECT_LT (std::abs (out[0][fadeSamples / 2]), std::abs (l[fadeSamples / 2]));

        // ...and afterwards the dry signal passes untouched.
        for (size_t i = fadeSamples; i < l.size(); ++i)
        {
            ASSERT_EQ (bitsOf (out[0][i]), bitsOf (l[i])) << "space " << space << " sample " << i;
            ASSERT_EQ (bitsOf (out[1][i]), bitsOf (r[i])) << "space " << space << " sample " << i;
            ASSERT_EQ (bitsOf (outMono[i]), bitsOf (l[i])) << "space " << space << " sample " << i;
        }
    }
}

TEST (ReverbEngine, MixAndTrimBlendDryAndWetExactly)
{
    const auto l = noise (6000, 3), r = noise (6000, 4);

    // With mix 100 the output is the wet signal alone; the wet path does not
    // depend on mix or trim, so every other setting is an exact blend of the two.
    Rig wetRig;
    // Its output after the fade serves as the pure wet signal for every blended case below.
    wetRig.params = withMix (100.0f);
    const auto wet = wetRig.runStereo (l, r);

    // The cases include a full-dry mix with +24 dB of trim and a cut of -24 dB.
    const struct { float mix, trimDb; } cases[] = { { 25.0f, 0.0f }, { 50.0f, -24.0f }, { 80.0f, 6.5f }, { 0.0f, 24.0f } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.params = withMix (c.mix);
        rig.params.outTrim = c.trimDb;
        const auto out = rig.runStereo (l, r);

        // The mix is given in percent, so 25 becomes 0.25.
        const float m = c.mix * 0.01f;
        // Trim in dB becomes gain as 10^(dB/20); for example, -24 dB gives 10^-1.2 ≈ 0.0631.
        const float g = std::pow (10.0f, c.trimDb * 0.05f);
        for (size_t i = fadeSamples; i < l.size(); ++i)
        {
            // Because this is an exact equality, the engine must produce the same float result as
            // this blend expression.
            ASSERT_EQ (out[0][i], (m * wet[0][i] + (1.0f - m) * l[i]) * g) << c.mix << "% " << c.trimDb << " dB, sample " << i;
            ASSERT_EQ (out[1][i], (m * wet[1][i] + (1.0f - m) * r[i]) * g) << c.mix << "% " << c.trimDb << " dB, sample " << i;
        }
    }

    EXPECT_FLOAT_EQ (std::pow (10.0f, -24.0f * 0.05f), static_cast<float> (std::pow (10.0, -1.2)));
}

TEST (ReverbEngine, BypassCrossfadesToTheDryInputOver30Milliseconds)
{
    const auto l = noise (9000, 5), r = noise (9000, 6);
    Rig on, off;
    on.params = off.params = withMix (60.0f);

    // Settle, then switch bypass on in one of two identical engines.
    std::vector<std::vector<float>> a { std::vector<float> (l.begin(), l.begin() + 3072), std::vector<float> (r.begin(), r.begin() + 3072) };
    // The copy gives both engines identical input, so the only difference between them is the
    // bypass switch.
    auto b = a;
    on.run (a);
    off.run (b);

    std::vector<std::vector<float>> restOn { std::vector<float> (l.begin() + 3072, l.end()), std::vector<float> (r.begin() + 3072, r.end()) };
    auto restOff = restOn;
    // The input is kept because run overwrites restOn in place.
    const auto dry = restOn;
    on.params.bypass = true;
    on.run (restOn);
    off.run (restOff);

    // Models the dry share during bypass: a ramp toward 1 over fadeSamples steps, advanced once
    // per sample just as the engine is expected to do.
    LinearRamp expectedShare;
    expectedShare.reset (fadeSamples);
    expectedShare.setTarget (1.0f);

    for (size_t i = 0; i < dry[0].size(); ++i)
    {
        const float share = expectedShare.next();
        for (int c = 0; c < 2; ++c)
        {
            // Fully bypassed, the input itself (o + (dry - o) would round it).
            const float o = restOff[static_cast<size_t> (c)][i];
            const float d = dry[static_cast<size_t> (c)][i];
            // The expected value is the crossfade o + share·(d − o). Once the share reaches 1, the
            // expected value is the input exactly.
            ASSERT_EQ (restOn[static_cast<size_t> (c)][i], share >= 1.0f ? d : o + share * (d - o)) << "sample " << i;
        }

        // After fadeSamples samples the ramp is complete, so the output must match the dry input
        // closely.
        if (i >= fadeSamples)
        {
            ASSERT_NEAR (restOn[0][i], dry[0][i], 1.0e-7f);
            ASSERT_NEAR (restOn[1][i], dry[1][i], 1.0e-7f);
        }
    }
}

TEST (ReverbEngine, MonoFoldsTheWetPairAndLeavesFurtherChannelsAlone)
{
    const auto x = noise (6000, 7);
    const auto extra = noise (6000, 8);

    for (int space : { 0, 2, 6, 7 })
    {
        Rig stereo, mono, three;
        stereo.params = mono.params = three.params = withMix (100.0f);
        stereo.params.space = mono.params.space = three.params.space = space;

        // Feeding identical channels to a stereo engine gives the wet pair that the mono and
        // three-channel runs are compared against.
        const auto wet = stereo.runStereo (x, x);
        const auto folded = mono.runMono (x);
        // The third channel is compared against extra afterwards.
        std::vector<std::vector<float>> ch { x, x, extra };
        three.run (ch);

        for (size_t i = fadeSamples; i < x.size(); ++i)
        {
            // A mono engine outputs the sum of the wet pair scaled by 0.70710677, about 1/√2.
            ASSERT_EQ (folded[i], (wet[0][i] + wet[1][i]) * 0.70710677f) << "space " << space << " sample " << i;
            ASSERT_EQ (ch[0][i], wet[0][i]);
            ASSERT_EQ (ch[1][i], wet[1][i]);
        }
        // Any channel beyond the first two must come back unchanged.
        EXPECT_EQ (ch[2], extra);
    }
}

TEST (ReverbEngine, WidthZeroGivesIdenticalChannels)
{
    const auto l = noise (6000, 19), r = noise (6000, 20);

    for (int space : { 0, 2, 6, 7 })
    {
        Rig rig;
        rig.params = withMix (100.0f);
        rig.params.space = space;
        rig.params.width = 0.0f;
        const auto out = rig.runStereo (l, r);

        for (size_t i = fadeSamples; i < l.size(); ++i)
            ASSERT_EQ (out[0][i], out[1][i]) << "space " << space << " sample " << i;
    }
}

TEST (ReverbEngine, RingCarriesTheMonoWetSignalUpToTheMaximumBlock)
{
    // The maximum block of 256 limits how much a single process call pushes to the ring.
    Rig rig (256);
    rig.params = withMix (100.0f);
    rig.params.space = 7;
    // Runs through the whole start fade, then drains everything, so the ring holds only what the
    // two runs below push.
    rig.runStereo (noise (fadeSamples, 21), noise (fadeSamples, 22));
    rig.engine->ring.drain ([] (const float*, int) {});

    // At mix 100 after the fade the output is the wet pair itself.
    const auto l = noise (400, 23), r = noise (400, 24);
    const auto shortBlock = rig.runStereo (std::vector<float> (l.begin(), l.begin() + 200), std::vector<float> (r.begin(), r.begin() + 200), 200);
    // A single 400-sample block exceeds the prepared maximum.
    const auto longBlock = rig.runStereo (l, r, 400);

    std::vector<float> expected;
    for (size_t i = 0; i < 200; ++i)
        expected.push_back ((shortBlock[0][i] + shortBlock[1][i]) * 0.5f);
    for (size_t i = 0; i < 256; ++i)   // only the first maximum-block samples of a longer block
        expected.push_back ((longBlock[0][i] + longBlock[1][i]) * 0.5f);

    std::vector<float> received;
    rig.engine->ring.drain ([&] (const float* chunk, int n) { received.insert (received.end(), chunk, chunk + n); });
    EXPECT_EQ (received, expected);

    // Preparing again leaves the ring empty.
    rig.engine->prepare (rate, 256);
    EXPECT_EQ (rig.engine->ring.available(), 0);
}

TEST (ReverbEngine, NonFiniteAndSubnormalInputGiveFiniteOutputAndUntouchedDry)
{
    auto l = noise (4096, 9), r = noise (4096, 10);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                               -1.0e-40f, std::numeric_limits<float>::min() / 2.0f };
    auto cleanL = l, cleanR = r;

    // Every 7th left sample cycles through the six specials. The right channel gets a special 3
    // samples later, two entries further along the list; at i = 7, for example, l[7] is +inf and
    // r[10] is denorm_min.
    for (size_t i = 0; i < l.size(); i += 7)
    {
        const float s = specials[(i / 7) % std::size (specials)];
        l[i] = s;
        r[(i + 3) % r.size()] = specials[(i / 7 + 2) % std::size (specials)];
    }
    for (size_t i = 0; i < l.size(); ++i)
    {
        // The reference input has its non-finite values scrubbed. Subnormals are finite, so both
        // engines still receive them.
        cleanL[i] = nerio::dsp::scrubNonFinite (l[i]);
        cleanR[i] = nerio::dsp::scrubNonFinite (r[i]);
    }

    for (const float mix : { 0.0f, 35.0f, 100.0f })
    {
        Rig dirty, clean;
        dirty.params = clean.params = withMix (mix);
        const auto out = dirty.runStereo (l, r);
        const auto reference = clean.runStereo (cleanL, cleanR);

        for (size_t i = 0; i < l.size(); ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float o = out[static_cast<size_t> (c)][i];
                ASSERT_FALSE (nerio::dsp::isNonFinite (o)) << "mix " << mix << " sample " << i;
                // Non-finite samples count as silence: the output is that of the scrubbed input.
                ASSERT_EQ (bitsOf (o), bitsOf (reference[static_cast<size_t> (c)][i])) << "mix " << mix << " sample " << i;
            }

            // At mix 0 after the fade, the scrubbed input, subnormals included, must pass bit for
            // bit.
            if (mix == 0.0f && i >= fadeSamples)
            {
                ASSERT_EQ (bitsOf (out[0][i]), bitsOf (cleanL[i])) << i;
                ASSERT_EQ (bitsOf (out[1][i]), bitsOf (cleanR[i])) << i;
            }
        }
    }
}

TEST (ReverbEngine, MetersReadTheLevelsOfTheBlock)
{
    Rig rig;
    rig.params = withMix (0.0f);

    // Digital silence: the floor everywhere, no ducking, no freeze.
    rig.runStereo (std::vector<float> (2048), std::vector<float> (2048));
    EXPECT_EQ (rig.engine->meters.inPeakDb.load(), -100.0f);
    EXPECT_EQ (rig.engine->meters.inRmsDb.load(), -100.0f);
    EXPECT_EQ (rig.engine->meters.outPeakDb.load(), -100.0f);
    EXPECT_EQ (rig.engine->meters.outRmsDb.load(), -100.0f);
    EXPECT_EQ (rig.engine->meters.wetRmsDb.load(), -100.0f);
    EXPECT_EQ (rig.engine->meters.duckDb.load(), 0.0f);
    EXPECT_EQ (rig.engine->meters.freezeAmount.load(), 0.0f);

    // A -6 dBFS sine of whole cycles per block: peak -6, RMS 3.01 dB lower.
    const float amplitude = std::pow (10.0f, -6.0f / 20.0f);
    std::vector<float> sine (4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = amplitude * static_cast<float> (std::sin (2.0 * 3.14159265358979 * 1000.0 * static_cast<double> (i) / rate));

    for (const bool mono : { false, true })
    {
        if (mono)
            rig.runMono (sine, 480);
        else
            rig.runStereo (sine, sine, 480);

        // The meters reflect the last block. At mix 0, after the earlier 2048 silent samples, the
        // output equals the input, so input and output read the same; the RMS is the peak minus
        // 3.0103 dB, giving -9.0103.
        EXPECT_NEAR (rig.engine->meters.inPeakDb.load(), -6.0f, 0.01f);
        EXPECT_NEAR (rig.engine->meters.inRmsDb.load(), -9.0103f, 0.01f);
        EXPECT_NEAR (rig.engine->meters.outPeakDb.load(), -6.0f, 0.01f);
        EXPECT_NEAR (rig.engine->meters.outRmsDb.load(), -9.0103f, 0.01f);
    }
}

TEST (ReverbEngine, DuckMeterReadsTheDepthOfALoudSteadyInput)
{
    for (const float amount : { 0.0f, 10.0f, 50.0f, 100.0f })
    {
        Rig rig;
        rig.params.duckAmount = amount;
        const std::vector<float> loud (9600, 0.8f);
        rig.runStereo (loud, loud);
        // On a steady 0.8 input the duck meter reads 0.24 dB per percent of amount: 50 gives 12 dB
        // and 100 gives 24 dB.
        EXPECT_NEAR (rig.engine->meters.duckDb.load(), 0.24f * amount, 1.0e-4f) << amount;
    }
}

TEST (ReverbEngine, FreezeAmountFollowsTheSwitchWithinAFewTimeConstants)
{
    Rig rig;
    rig.params.freeze = true;
    rig.runStereo (noise (4800, 11), noise (4800, 12));
    const float afterTenth = rig.engine->meters.freezeAmount.load();
    // 4800 samples last 0.1 s at 48 kHz; with a 0.08 s time constant the expected amount is 1 −
    // e^-1.25 ≈ 0.713.
    EXPECT_NEAR (afterTenth, 1.0f - std::exp (-0.1f / 0.08f), 0.01f);

    rig.runStereo (std::vector<float> (48000), std::vector<float> (48000));
    // One further second is about 12.5 more time constants, so the amount is essentially 1.
    EXPECT_GT (rig.engine->meters.freezeAmount.load(), 0.999f);
}

TEST (ReverbEngine, OutOfRangeChoicesBehaveAsTheNearestValidChoice)
{
    const auto l = noise (6000, 13), r = noise (6000, 14);
    const struct { EngineParameters odd, valid; } cases[] = {
        { [] { EngineParameters p; p.space = 99; return p; }(), [] { EngineParameters p; p.space = 7; return p; }() },
        { [] { EngineParameters p; p.space = -5; return p; }(), [] { EngineParameters p; p.space = 0; return p; }() },
        { [] { EngineParameters p; p.era = 7; return p; }(), [] { EngineParameters p; p.era = 2; return p; }() },
        { [] { EngineParameters p; p.era = -1; return p; }(), [] { EngineParameters p; p.era = 0; return p; }() },
        { [] { EngineParameters p; p.predelaySync = 42; p.hostBpm = 120.0; return p; }(),
          [] { EngineParameters p; p.predelaySync = 8; p.hostBpm = 120.0; return p; }() },
        { [] { EngineParameters p; p.predelaySync = -3; p.hostBpm = 120.0; return p; }(),
          [] { EngineParameters p; p.predelaySync = 0; p.hostBpm = 120.0; return p; }() },
        { [] { EngineParameters p; p.space = 7; p.nerioInterval = 17; return p; }(),
          [] { EngineParameters p; p.space = 7; p.nerioInterval = 4; return p; }() },
    };

    // Each odd setting must give exactly the same output as its clamped counterpart; for example,
    // space 99 acts as 7 and space -5 acts as 0.
    for (size_t k = 0; k < std::size (cases); ++k)
    {
        Rig odd, valid;
        odd.params = cases[k].odd;
        valid.params = cases[k].valid;
        EXPECT_EQ (odd.runStereo (l, r), valid.runStereo (l, r)) << "case " << k;
    }
}

TEST (ReverbEngine, EmptyBlocksChangeNothing)
{
    Rig rig;
    rig.runStereo (noise (512, 15), noise (512, 16));
    const float before = rig.engine->meters.inPeakDb.load();

    std::vector<float> l (4, 1.0f), r (4, 1.0f);
    float* ch[] = { l.data(), r.data() };
    // A call with zero samples, followed by a call with zero channels; neither may touch the
    // buffers, the meters or the ring.
    rig.engine->process (ch, 2, 0, rig.params);
    rig.engine->process (ch, 0, 4, rig.params);
    EXPECT_EQ (rig.engine->meters.inPeakDb.load(), before);
    EXPECT_EQ (l, std::vector<float> (4, 1.0f));
    // The ring still holds the 512 samples from the earlier run, two blocks of 256 within the
    // prepared maximum of 512.
    EXPECT_EQ (rig.engine->ring.available(), 512);
}

TEST (ReverbEngine, IsSilentAndPublishesNothingUntilPreparedWithAUsableRate)
{
    for (const double badRate : { -1.0, 0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        auto engine = std::make_unique<ReverbEngine>();
        EngineParameters p;

        std::vector<float> l (600, 0.5f), r (600, -0.5f);
        float* ch[] = { l.data(), r.data() };
        // An engine that was never prepared outputs silence in place of its input.
        engine->process (ch, 2, 600, p);   // never prepared
        EXPECT_EQ (l, std::vector<float> (600, 0.0f));
        EXPECT_EQ (r, std::vector<float> (600, 0.0f));

        // Negative, zero, NaN and infinite rates leave the engine unprepared.
        engine->prepare (badRate, 512);
        EXPECT_FALSE (engine->isPrepared());
        std::fill (l.begin(), l.end(), 0.5f);
        engine->process (ch, 1, 600, p);
        EXPECT_EQ (l, std::vector<float> (600, 0.0f));
        EXPECT_EQ (engine->meters.inPeakDb.load(), -100.0f);
        EXPECT_EQ (engine->ring.available(), 0);

        // A usable rate afterwards brings it to life.
        engine->prepare (44100.0, 0);
        EXPECT_TRUE (engine->isPrepared());
        EXPECT_EQ (engine->getMaxBlockSize(), 16);
        std::fill (l.begin(), l.end(), 0.5f);
        engine->process (ch, 2, 600, p);
        // 600 samples of 0.5 read about -6 dB, above the -7 dB bound.
        EXPECT_GT (engine->meters.inPeakDb.load(), -7.0f);
        EXPECT_EQ (engine->ring.available(), 16);
    }
}

TEST (ReverbEngine, ProcessNeverAllocates)
{
    Rig rig (256);
    const auto input = noise (2048, 17);
    std::vector<float> l (2048), r (2048);
    float* stereo[] = { l.data(), r.data() };

    auto refill = [&] { l = input; r = input; };   // outside the counted region: sizes never change
    refill();

    nerio::test::AllocationCounter counter;
    for (int step = 0; step < 40; ++step)
    {
        // Every step changes the space, tempo, sync, era, cuts, freeze and duck, and every 6th
        // step also requests a reset, so changes to the parameters must not allocate either.
        rig.params.space = step % 8;
        rig.params.hostBpm = 60.0 + step * 7.0;
        rig.params.predelaySync = step % 9;
        rig.params.era = step % 3;
        rig.params.lowCut = step % 2 ? 300.0f : 20.0f;
        rig.params.freeze = step % 5 == 0;
        rig.params.duckAmount = static_cast<float> (step % 4) * 30.0f;
        if (step % 6 == 0)
            rig.engine->requestReset();

        // Every third step uses 2048 samples, more than the prepared 256, and channel count 1 is
        // used when step % 4 == 1.
        const int n = step % 3 == 0 ? 2048 : 97 + step;   // longer than the prepared maximum, and odd sizes
        rig.engine->process (stereo, step % 4 == 1 ? 1 : 2, n, rig.params);
        // Only the first n samples are restored, copied into vectors that already have their full
        // size, so this needs no allocation.
        std::copy (input.begin(), input.begin() + n, l.begin());
        std::copy (input.begin(), input.begin() + n, r.begin());
    }
    EXPECT_EQ (counter.count(), 0u);
}

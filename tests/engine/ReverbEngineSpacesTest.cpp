// The eight-line spaces and the early reflections as the engine runs them.

#include "engine/EarlyReflections.h"
#include "engine/ReverbEngine.h"
#include "engine/SpaceProfiles.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::rate;
    constexpr int block = 256;
    constexpr std::size_t settle = 2400;   // past the 30 ms fade-in after prepare

    struct Stereo { std::vector<float> left, right; };

    /** A prepared engine on the heap (it is large), run block by block. */
    struct SpacesRig
    {
        std::unique_ptr<ReverbEngine> engine = std::make_unique<ReverbEngine>();
        EngineParameters params;

        SpacesRig() { engine->prepare (rate, block); }

        /** Processes the next stretch of stereo input and returns the output. */
        Stereo run (std::vector<float> left, std::vector<float> right)
        {
            for (std::size_t start = 0; start < left.size(); start += block)
            {
                const int n = static_cast<int> (std::min<std::size_t> (block, left.size() - start));
                float* channels[] { left.data() + start, right.data() + start };
                engine->process (channels, 2, n, params);
            }

            return { std::move (left), std::move (right) };
        }

        Stereo silence (std::size_t n) { return run (std::vector<float> (n), std::vector<float> (n)); }
    };

    std::vector<float> noiseBurst (std::size_t n, float gain = 0.5f)
    {
        nerio::test::Noise noise;
        std::vector<float> v (n);
        for (auto& x : v)
            x = gain * noise.next();
        return v;
    }

    EngineParameters wetOnly (int space, float earlyLate)
    {
        EngineParameters p;
        p.space = space;
        p.mix = 100.0f;
        p.earlyLate = earlyLate;
        return p;
    }
}

TEST (ReverbEngineSpaces, EarlyReflectionsKeepTheSidesApartAtThreeQuartersOfTheLevel)
{
    struct Case { int space; float size; };
    std::vector<Case> cases;
    for (int space = 0; space < kNumSpaces; ++space)
        cases.push_back ({ space, 100.0f });
    for (float size : { 50.0f, 200.0f })
        for (int space : { 0, 5 })
            cases.push_back ({ space, size });

    for (const auto [space, size] : cases)
    {
        SpacesRig rig;
        rig.params = wetOnly (space, 0.0f);
        rig.params.size = size;
        rig.params.predelay = 20.0f;   // where prepare leaves it: no glide
        rig.silence (settle);
        rig.engine->requestReset();   // snaps the taps that were gliding toward the size

        std::vector<float> impulse (static_cast<std::size_t> (0.5 * rate));
        impulse[0] = 1.0f;
        const auto out = rig.run (impulse, std::vector<float> (impulse.size()));

        double energy = 0.0;
        std::size_t first = 0;
        for (std::size_t n = 0; n < out.left.size(); ++n)
        {
            ASSERT_EQ (out.right[n], 0.0f) << "space " << space << " sample " << n;
            energy += double (out.left[n]) * out.left[n];
            if (first == 0 && out.left[n] != 0.0f)
                first = n;
        }

        // earlyLate 0 sends the early reflections alone, at 0.85.
        EXPECT_NEAR (10.0 * std::log10 (energy), 20.0 * std::log10 (0.85), 0.1) << "space " << space << " size " << size;

        // The first arrival is the predelay plus the earliest tap, inside the space's range.
        EarlyReflections reference;
        reference.prepare (rate);
        reference.setSpace (space, size * 0.01f);
        float earliest = 1.0e9f;
        for (int k = 0; k < EarlyReflections::numTaps; ++k)
            earliest = std::min (earliest, reference.getTargetDelay (0, k));

        const auto predelay = static_cast<std::size_t> (0.020 * rate);
        const auto& row = kSpaceProfiles[space];
        EXPECT_EQ (first, predelay + static_cast<std::size_t> (earliest)) << "space " << space;
        EXPECT_GE (earliest, std::round (row.reflectionStart * size * 0.00001 * rate));

        // Past the last tap's range only the 5.3 ms allpass still rings,
        // losing three quarters of its energy per round.
        const auto end = predelay + static_cast<std::size_t> (((row.reflectionStart + 1.0403 * row.reflectionSpread) * size * 0.00001 + 0.04) * rate);
        double late = 0.0;
        for (std::size_t n = end; n < out.left.size(); ++n)
            late += double (out.left[n]) * out.left[n];
        EXPECT_LT (late, 0.001 * energy) << "space " << space << " size " << size;
    }
}

TEST (ReverbEngineSpaces, SpaceSwitchFadesTheOldSlotOutLinearlyOver120Milliseconds)
{
    // Two engines hear the same Hall tail; one switches to Chamber with no
    // input left, so its output is the old slot's tail times the fading level.
    SpacesRig hall, switching;
    hall.params = switching.params = wetOnly (0, 100.0f);
    const auto burst = noiseBurst (static_cast<std::size_t> (0.5 * rate));
    hall.run (burst, burst);
    switching.run (burst, burst);
    hall.silence (static_cast<std::size_t> (0.5 * rate));
    switching.silence (static_cast<std::size_t> (0.5 * rate));

    switching.params.space = 1;
    const auto fadeLength = static_cast<std::size_t> (0.12 * rate);
    const auto reference = hall.silence (2 * fadeLength);
    const auto faded = switching.silence (2 * fadeLength);

    // (The level steps down in single precision: allow for its rounding.)
    for (std::size_t n = 0; n < fadeLength - 1; ++n)
    {
        const float level = 1.0f - static_cast<float> (n + 1) / static_cast<float> (fadeLength);
        ASSERT_NEAR (faded.left[n], level * reference.left[n], 1.0e-4f * (std::abs (reference.left[n]) + 1.0e-3f)) << n;
        ASSERT_NEAR (faded.right[n], level * reference.right[n], 1.0e-4f * (std::abs (reference.right[n]) + 1.0e-3f)) << n;
    }

    // Once faded the old slot is silent; the new one started from silence and had no input.
    const double tail = nerio::test::rms (reference.left, fadeLength, 2 * fadeLength);
    EXPECT_LT (nerio::test::rms (faded.left, fadeLength, 2 * fadeLength), 1.0e-5 * tail);
}

TEST (ReverbEngineSpaces, SwitchingBackWithinTheFadeReloadsTheFadingSlot)
{
    SpacesRig rig;
    rig.params = wetOnly (0, 100.0f);
    const auto burst = noiseBurst (static_cast<std::size_t> (0.5 * rate));
    rig.run (burst, burst);
    rig.silence (static_cast<std::size_t> (0.2 * rate));

    rig.params.space = 1;
    const auto halfway = rig.silence (static_cast<std::size_t> (0.06 * rate));
    EXPECT_GT (nerio::test::rms (halfway.left, halfway.left.size() - block, halfway.left.size()), 1.0e-3);

    // Back to Hall 60 ms into the fade: the new slot is again the other one,
    // the one still fading out with the old Hall tail, and loading it clears it.
    rig.params.space = 0;
    const auto after = rig.silence (static_cast<std::size_t> (0.1 * rate));
    EXPECT_LT (nerio::test::rms (after.left, 0, after.left.size()), 1.0e-7);
    EXPECT_LT (nerio::test::rms (after.right, 0, after.right.size()), 1.0e-7);

    // The reloaded slot reverberates new input as Hall.
    std::vector<float> impulse (static_cast<std::size_t> (0.5 * rate));
    impulse[0] = 1.0f;
    const auto ring = rig.run (impulse, impulse);
    EXPECT_GT (nerio::test::rms (ring.left, 0, ring.left.size()), 1.0e-4);
}

TEST (ReverbEngineSpaces, FreezeHoldsTheTailWhileNewInputStillReachesEarlyReflectionsAndDry)
{
    SpacesRig rig;
    rig.params = wetOnly (0, 100.0f);
    rig.run (noiseBurst (static_cast<std::size_t> (1.0 * rate)), noiseBurst (static_cast<std::size_t> (1.0 * rate)));

    rig.params.freeze = true;
    const auto held = rig.silence (static_cast<std::size_t> (10.0 * rate));
    const auto second = [&] (const std::vector<float>& v, double from) {
        return nerio::test::rms (v, static_cast<std::size_t> (from * rate), static_cast<std::size_t> ((from + 1.0) * rate));
    };

    const double early = second (held.left, 1.0) + second (held.right, 1.0);
    const double late = second (held.left, 9.0) + second (held.right, 9.0);
    EXPECT_GT (early, 1.0e-3);
    EXPECT_LT (std::abs (nerio::test::decibels (late / early)), 0.5);

    // Frozen or not, the early reflections and the dry signal are the same:
    // at earlyLate 0 the frozen tail is out of the mix.
    SpacesRig frozen, running;
    frozen.params = running.params = wetOnly (3, 0.0f);
    frozen.params.mix = running.params.mix = 40.0f;
    frozen.params.freeze = true;
    frozen.silence (static_cast<std::size_t> (0.5 * rate));
    running.silence (static_cast<std::size_t> (0.5 * rate));

    const auto input = noiseBurst (static_cast<std::size_t> (0.3 * rate));
    const auto a = frozen.run (input, input);
    const auto b = running.run (input, input);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_GT (nerio::test::rms (a.left, 0, a.left.size()), 0.1);
}

TEST (ReverbEngineSpaces, SilenceAfterABurstEndsInExactZeros)
{
    // Recirculating paths store tiny values as 0, so a tail ends in true
    // silence instead of lingering in subnormal numbers (at 0.5 s within about
    // 4.5 s in every space; Ambience, with the most passes, is the slowest).
    for (int space : { 4, 5 })
    {
        SpacesRig rig;
        rig.params.space = space;
        rig.params.decay = 0.5f;
        rig.params.mix = 100.0f;
        const auto burst = noiseBurst (static_cast<std::size_t> (0.2 * rate), 1.0f);
        rig.run (burst, burst);
        rig.silence (static_cast<std::size_t> (5.5 * rate));

        const auto out = rig.silence (static_cast<std::size_t> (0.5 * rate));
        EXPECT_EQ (out.left, std::vector<float> (out.left.size())) << space;
        EXPECT_EQ (out.right, std::vector<float> (out.right.size())) << space;
    }
}

TEST (ReverbEngineSpaces, ResetSilencesTheEightLinePathFromTheNextBlock)
{
    SpacesRig rig;
    rig.params = wetOnly (5, 65.0f);
    rig.run (noiseBurst (static_cast<std::size_t> (0.5 * rate)), noiseBurst (static_cast<std::size_t> (0.5 * rate)));
    EXPECT_GT (nerio::test::rms (rig.silence (block).left, 0, block), 1.0e-3);

    rig.engine->requestReset();
    const auto out = rig.silence (4 * block);
    EXPECT_EQ (out.left, std::vector<float> (out.left.size()));
    EXPECT_EQ (out.right, std::vector<float> (out.right.size()));
}

TEST (ReverbEngineSpaces, DuckingScalesTheWetSignalByTheDepth)
{
    // A loud steady input holds the envelope at full scale: the wet signal is
    // 10^(-0.012·amount) of the unducked one.
    std::vector<float> loud (static_cast<std::size_t> (0.5 * rate));
    nerio::test::Noise noise;
    for (auto& x : loud)
        x = 0.6f + 0.2f * noise.next();

    SpacesRig plain;
    plain.params = wetOnly (0, 65.0f);
    const auto reference = plain.run (loud, loud);

    for (float amount : { 25.0f, 100.0f })
    {
        SpacesRig ducked;
        ducked.params = wetOnly (0, 65.0f);
        ducked.params.duckAmount = amount;
        ducked.params.duckAttack = 1.0f;
        const auto out = ducked.run (loud, loud);
        const auto from = static_cast<std::size_t> (0.1 * rate);
        const double ratio = nerio::test::rms (out.left, from, out.left.size()) / nerio::test::rms (reference.left, from, reference.left.size());
        EXPECT_NEAR (nerio::test::decibels (ratio), -0.24 * amount, 0.01) << amount;
    }
}

TEST (ReverbEngineSpaces, APreparedEngineStartsInItsSpaceWithNoFade)
{
    // The first impulse after prepare rings as it does after a long run-in in
    // the same space: no fade in from another space, no losses or predelay
    // still settling. (The first 30 ms hold the output's own fade-in after the
    // first prepare.)
    for (const int space : { 2, 5 })
    {
        EngineParameters p = wetOnly (space, 65.0f);
        p.predelay = 0.0f;
        p.size = 140.0f;

        std::vector<float> impulse (static_cast<std::size_t> (1.5 * rate));
        impulse[0] = 1.0f;

        SpacesRig fresh, runIn;
        fresh.params = runIn.params = p;
        const auto first = fresh.run (impulse, impulse);
        runIn.silence (static_cast<std::size_t> (3.0 * rate));
        const auto later = runIn.run (impulse, impulse);

        // Windows of 50 ms: the modulators sit elsewhere after the run-in, which
        // moves the finer structure.
        constexpr double window = 0.05;
        for (double from = 0.04; from + window <= 1.0; from += window)
        {
            const auto a = static_cast<std::size_t> (from * rate), b = static_cast<std::size_t> ((from + window) * rate);
            const double difference = nerio::test::decibels ((nerio::test::rms (first.left, a, b) + nerio::test::rms (first.right, a, b))
                                                             / (nerio::test::rms (later.left, a, b) + nerio::test::rms (later.right, a, b)));
            EXPECT_LT (std::abs (difference), 1.0) << "space " << space << " at " << from << " s";
        }
    }
}

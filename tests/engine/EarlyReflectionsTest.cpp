#include "engine/EarlyReflections.h"
#include "engine/SpaceProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    /** Taps sit between start and start + spread·(12.3/12)^1.6 milliseconds, times the size. */
    constexpr double lastTapReach = 1.0403;

    struct Energy { double left = 0.0, right = 0.0; };

    Energy impulseEnergy (EarlyReflections& er, float inL, float inR, int samples)
    {
        Energy e;
        float l, r;

        for (int n = 0; n < samples; ++n)
        {
            er.process (n == 0 ? inL : 0.0f, n == 0 ? inR : 0.0f, l, r);
            e.left += double (l) * l;
            e.right += double (r) * r;
        }

        return e;
    }
}

TEST (EarlyReflections, EachChannelKeepsItsOwnSignalAtUnitEnergy)
{
    for (int space = 0; space < kNumSpaces; ++space)
    {
        for (float size : { 0.5f, 1.0f, 2.0f })
        {
            auto er = std::make_unique<EarlyReflections>();
            er->prepare (48000.0);
            er->setSpace (space, size);
            er->snapTaps();

            const auto e = impulseEnergy (*er, 1.0f, 0.0f, 24000);
            EXPECT_EQ (e.right, 0.0) << space;
            EXPECT_NEAR (10.0 * std::log10 (e.left), 0.0, 0.1) << "space " << space << " size " << size;

            er->clear();
            EXPECT_NEAR (10.0 * std::log10 (impulseEnergy (*er, 0.0f, 1.0f, 24000).right), 0.0, 0.1);
        }
    }
}

TEST (EarlyReflections, TapsFallInTheSpacesRangeScaledBySize)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto er = std::make_unique<EarlyReflections>();
        er->prepare (rate);

        for (int space = 0; space < kNumSpaces; ++space)
        {
            const auto& row = kSpaceProfiles[space];

            for (float size : { 0.5f, 1.0f, 2.0f })
            {
                er->setSpace (space, size);
                er->snapTaps();   // a jump fades, and the next one would wait for its end
                const double msToSamples = size * 0.001 * rate;
                const double first = std::max (2.0, std::round (row.reflectionStart * msToSamples));
                const double last = std::round ((row.reflectionStart + lastTapReach * row.reflectionSpread) * msToSamples);

                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < EarlyReflections::numTaps; ++k)
                    {
                        EXPECT_GE (er->getTargetDelay (c, k), first) << "space " << space << " tap " << k;
                        EXPECT_LE (er->getTargetDelay (c, k), last) << "space " << space << " tap " << k;
                    }
            }
        }
    }
}

TEST (EarlyReflections, SizeGlidesTapsAndKeepsGains)
{
    auto er = std::make_unique<EarlyReflections>();
    er->prepare (48000.0);
    er->setSpace (0, 1.0f);
    er->snapTaps();
    const float gain = er->getGain (0, 11);
    const float before = er->getCurrentDelay (0, 11);

    // A knob's step: the last tap moves about 45 samples, less than it glides in a jump's fade.
    er->setSpace (0, 1.01f);
    EXPECT_EQ (er->getGain (0, 11), gain);
    EXPECT_FALSE (er->fading());
    float l, r;
    for (int n = 0; n < 100; ++n)
        er->process (0.0f, 0.0f, l, r);

    EXPECT_NEAR (er->getCurrentDelay (0, 11), before + 3.0f, 0.05f);   // 0.03 samples per sample
    er->snapTaps();
    EXPECT_EQ (er->getCurrentDelay (0, 11), er->getTargetDelay (0, 11));
}

TEST (EarlyReflections, ASizeJumpFadesToTheNewPatternWithin150Milliseconds)
{
    // A program change: one jump, or the same jump reaching the block over two
    // blocks (the second waits for the first fade). The block calls setSpace
    // every 256 samples, as the engine does.
    struct Case { float via, to; };
    for (const auto [via, to] : { Case { 2.0f, 2.0f }, Case { 1.4f, 2.0f }, Case { 0.5f, 1.6f } })
    {
        auto er = std::make_unique<EarlyReflections>();
        er->prepare (48000.0);
        er->setSpace (5, 1.0f);
        er->snapTaps();

        auto fresh = std::make_unique<EarlyReflections>();
        fresh->prepare (48000.0);
        fresh->setSpace (5, to);
        fresh->snapTaps();

        float l, r;
        for (int n = 0; n < static_cast<int> (0.15 * 48000.0); ++n)
        {
            if (n % 256 == 0)
                er->setSpace (5, n == 0 ? via : to);
            er->process (0.1f, 0.1f, l, r);
        }

        EXPECT_FALSE (er->fading()) << via << " " << to;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < EarlyReflections::numTaps; ++k)
            {
                ASSERT_EQ (er->getTargetDelay (c, k), fresh->getTargetDelay (c, k)) << via << " " << to;
                ASSERT_EQ (er->getCurrentDelay (c, k), er->getTargetDelay (c, k)) << via << " " << to << " tap " << k;
            }
    }
}

TEST (EarlyReflections, MonoInputGivesDifferentChannels)
{
    auto er = std::make_unique<EarlyReflections>();
    er->prepare (48000.0);
    float l, r;
    double sum = 0.0, difference = 0.0;

    for (int n = 0; n < 9600; ++n)
    {
        er->process (n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f, l, r);
        sum += double (l + r) * (l + r);
        difference += double (l - r) * (l - r);
    }

    // Independent patterns: side and mid carry about the same energy.
    EXPECT_GT (difference, 0.5 * sum);
}

TEST (EarlyReflections, LineHoldsTheLongestTapAtEveryRate)
{
    // Cathedral at size 200 % reaches about 300 ms. A fixed 0.29 s plus the
    // power-of-two rounding falls short just below 13.89, 28.0, 56.3, 112.8 and
    // 225.8 kHz; the common rates are checked too.
    for (double rate : { 8000.0, 11025.0, 13850.0, 16000.0, 22050.0, 27800.0, 32000.0, 44100.0, 48000.0,
                         56000.0, 88200.0, 96000.0, 112000.0, 176400.0, 192000.0, 224000.0, 352800.0, 384000.0 })
    {
        EarlyReflections er;
        er.prepare (rate);
        float longest = 0.0f;

        for (int space = 0; space < kNumSpaces; ++space)
        {
            er.setSpace (space, 2.0f);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < EarlyReflections::numTaps; ++k)
                    longest = std::max (longest, er.getTargetDelay (c, k));
        }

        // A Hermite read at delay d touches the sample d + 2 back from the newest.
        for (int c = 0; c < 2; ++c)
            ASSERT_GE (er.getLine (c).getSize(), static_cast<int> (longest) + 3) << rate;
    }
}

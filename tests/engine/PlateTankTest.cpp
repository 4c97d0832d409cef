#include "engine/PlateTank.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    PlateParameters plateSetting (float decay)
    {
        PlateParameters p;
        for (auto& d : p.bandDecay)
            d = decay;
        return p;
    }
}

// The modulated allpasses are read up to the modulation depth beyond their
// length; at no rate and no depth may that read wrap onto newer samples.
TEST (PlateTank, DeepestModulationNeverWrapsAtAnyRate)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        PlateTank plate;
        plate.prepare (rate);

        PlateParameters p = plateSetting (2.0f);
        p.depthScale = 100.0f / 35.0f;   // modDepth 100 %
        plate.setParameters (p);

        const float deepest = plate.getModulationDepth();
        EXPECT_NEAR (deepest, static_cast<float> (rate / 48000.0) * 12.0f * p.depthScale, 1.0e-3f * deepest);

        for (int h = 0; h < 2; ++h)
            EXPECT_LE (std::ceil (deepest), static_cast<float> (plate.getModulationHeadroom (h)));

        // A depth beyond the parameter's range is held to what the lines allow.
        p.depthScale = 50.0f;
        plate.setParameters (p);
        for (int h = 0; h < 2; ++h)
            EXPECT_LE (plate.getModulationDepth(), static_cast<float> (plate.getModulationHeadroom (h)));
    }
}

TEST (PlateTank, FreezeSustainsAndAClearedPlateIsSilent)
{
    constexpr double rate = 48000.0;
    PlateTank plate;
    plate.prepare (rate);
    PlateParameters p = plateSetting (1.0f);
    plate.setParameters (p);

    float l = 0.0f, r = 0.0f;
    auto energyOver = [&] (double seconds, float input)
    {
        double sum = 0.0;
        for (int i = 0; i < static_cast<int> (seconds * rate); ++i)
        {
            if (i % 256 == 0)
                plate.setParameters (p);
            plate.process (input, input, l, r);
            sum += static_cast<double> (l) * l + static_cast<double> (r) * r;
        }
        return sum;
    };

    energyOver (0.5, 0.0f);
    plate.process (1.0f, 1.0f, l, r);
    energyOver (0.5, 0.0f);

    // Frozen: lossless loops and no modulation; two seconds later the level holds.
    p.freeze = 1.0f;
    energyOver (0.2, 0.0f);
    const double early = energyOver (0.5, 0.0f);
    energyOver (2.0, 0.0f);
    const double late = energyOver (0.5, 0.0f);
    EXPECT_GT (early, 0.0);
    EXPECT_NEAR (10.0 * std::log10 (late / early), 0.0, 1.0);

    p.freeze = 0.0f;
    plate.clear();
    EXPECT_EQ (energyOver (0.5, 0.0f), 0.0);
}

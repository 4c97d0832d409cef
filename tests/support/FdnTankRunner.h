#pragma once

#include "engine/FdnTank.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** Drives an eight-line tank the way the engine does (parameters once per
    block), for the engine's tests and tools. */
namespace nerio::test
{
    inline constexpr int tankBlock = 512;
    inline const char* const spaceNames[] { "Hall", "Chamber", "Plate", "Room", "Ambience", "Cathedral", "Nonlin", "Nerio" };
    inline constexpr int fdnSpaces[] { 0, 1, 3, 4, 5, 7 };

    /** Tank settings as the engine builds them from a decay, six band ratios and a size. */
    inline TankParameters tankParametersFor (float decay, const std::array<float, 6>& ratios = { 1, 1, 1, 1, 1, 1 }, float size = 1.0f)
    {
        TankParameters p;
        for (int b = 0; b < 6; ++b)
            p.bandDecay[b] = std::clamp (decay * ratios[b], 0.05f, 240.0f);
        p.sizeScale = std::clamp (size, 0.5f, 2.0f);
        // The tank alone: Nerio's regeneration is its own block's concern.
        p.regenOn = false;
        return p;
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    /** Runs the tank over a mono input (fed to both channels) padded with silence to `length` samples. */
    inline Stereo runTank (FdnTank& tank, const TankParameters& p, const std::vector<float>& input, std::size_t length)
    {
        Stereo out { std::vector<float> (length), std::vector<float> (length) };

        for (std::size_t n = 0; n < length; ++n)
        {
            if (n % tankBlock == 0)
                tank.setParameters (p);
            const float x = n < input.size() ? input[n] : 0.0f;
            tank.process (x, x, out.left[n], out.right[n]);
        }

        return out;
    }

    /** A tank in a space, run through half a second of silence so that its
        losses have settled on their fit, as they have in use. On the heap: the
        tank is a large value. */
    inline std::unique_ptr<FdnTank> settledTank (double sampleRate, int space, const TankParameters& p)
    {
        auto tank = std::make_unique<FdnTank>();
        tank->prepare (sampleRate);
        tank->loadSpace (space);
        runTank (*tank, p, {}, static_cast<std::size_t> (0.5 * sampleRate));
        return tank;
    }

    /** One point of the stability sweep: band ratios from {0.25, 1, 4}, a size of
        50 to 200 % and a decay of 0.1 to 60 s in one of the six spaces. */
    struct StabilityCase
    {
        int space;
        float decay;
        float size;
        std::array<float, 6> ratios;
    };

    inline constexpr float stabilityDecays[] { 0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 60.0f };
    inline constexpr float stabilitySizes[] { 0.5f, 1.0f, 1.5f, 2.0f };
    inline constexpr float stabilityRatios[] { 0.25f, 1.0f, 4.0f };

    /** The case at `index` of the whole grid (6 spaces × 6 decays × 4 sizes × 729 ratio sets). */
    inline StabilityCase stabilityCase (std::uint32_t index)
    {
        StabilityCase c {};
        c.space = fdnSpaces[index % 6];
        index /= 6;
        c.decay = stabilityDecays[index % 6];
        index /= 6;
        c.size = stabilitySizes[index % 4];
        index /= 4;

        for (auto& r : c.ratios)
        {
            r = stabilityRatios[index % 3];
            index /= 3;
        }

        return c;
    }

    inline constexpr std::uint32_t stabilityCaseCount = 6u * 6u * 4u * 729u;

    /** Runs a noise burst of 0.1 s through a (settled) tank followed by `seconds`
        of silence and returns by how many decibels the loudest quarter second
        after the first second exceeds the loudest one of the first second (the
        tail may still build up while the longest lines deliver their first passes). */
    double tailGrowthDb (FdnTank& tank, const TankParameters& p, double sampleRate, double seconds);
}

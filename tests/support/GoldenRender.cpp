/*
 * Produces the fixed renders the golden tests hash. goldenCases lists 88 cases (72 plus 16 under
 * automation). renderGolden drives a fresh engine through a 0.8 s timeline, rebuilding the base
 * settings from settingsFor every block and laying the timeline's events over them. goldenHash
 * folds the samples into one FNV-1a value. Any change to the timeline, the seed, the settings or
 * the order of the output changes the hashes, so the stored values must be recorded again.
 */
#include "support/GoldenRender.h"

#include "engine/EngineTestConstants.h"

#include "engine/ReverbEngine.h"
#include "engine/SignalMath.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace nerio::test
{
    namespace
    {
        constexpr int length = 38400;   // 0.8 s

        // Where the timeline's events fall, in samples.
        constexpr int burstEnd = 7200;
        // Events are tested against each block's start, so they take effect on block boundaries.
        // At block 512 the size jump begins at 9728, the first start at or past 9600.
        constexpr int sizeJump = 9600;
        constexpr int freezeOn = 14400;
        // The second burst starts at 0.4 s, inside the freeze that runs from 0.3 s to 0.55 s.
        constexpr int frozenBurst = 19200;
        constexpr int freezeOff = 26400;
        constexpr int automationStart = 19200;
        constexpr int spaceSwitch = 31200;

        EngineParameters settingsFor (const GoldenCase& c)
        {
            EngineParameters p;
            p.space = c.space;
            p.era = c.era;
            p.decay = 1.6f;
            p.predelay = 12.0f;
            p.bloom = 70.0f;
            p.diffusion = 80.0f;
            p.modRate = 1.1f;
            p.modDepth = 60.0f;
            p.earlyLate = 55.0f;
            const float ratios[6] { 1.3f, 1.1f, 1.0f, 0.9f, 0.7f, 0.5f };
            std::copy (std::begin (ratios), std::end (ratios), p.decayBand);
            p.lowCut = 60.0f;
            p.highCut = 15000.0f;
            p.loTone = 2.0f;
            p.hiTone = -3.0f;
            p.duckAmount = 30.0f;
            p.nerioBloom = 60.0f;
            // Varies the interval across cases: era 2 at block 77 gives 79 % 5 = 4, and era 0 at
            // block 512 gives 2.
            p.nerioInterval = (c.era + c.block) % 5;
            p.nerioDecay = 70.0f;
            p.nerioTone = c.era == 1 ? -40.0f : 40.0f;
            p.width = 130.0f;
            p.mix = 60.0f;
            p.outTrim = -1.0f;
            return p;
        }
    }

    std::string GoldenCase::name() const
    {
        return "space" + std::to_string (space) + "_era" + std::to_string (era) + "_block" + std::to_string (block)
             + (mono ? "_mono" : "") + (decayAutomation ? "_automation" : "");
    }

    std::vector<GoldenCase> goldenCases()
    {
        std::vector<GoldenCase> cases;

        for (int space = 0; space < 8; ++space)
            for (int era = 0; era < 3; ++era)
            {
                cases.push_back ({ space, era, 32, false, false });
                cases.push_back ({ space, era, 512, false, false });
                // 77 does not divide 38400, so the last block is short: 38400 − 498·77 = 54
                // samples.
                cases.push_back ({ space, era, 77, true, false });
            }

        for (int space = 0; space < 8; ++space)
            for (int block : { 32, 512 })
                cases.push_back ({ space, 0, block, false, true });

        return cases;
    }

    std::vector<float> renderGolden (const GoldenCase& c)
    {
        auto engine = std::make_unique<ReverbEngine>();
        engine->prepare (rate, c.block);

        const int channels = c.mono ? 1 : 2;
        std::vector<float> out;
        out.reserve (static_cast<std::size_t> (length * channels));
        std::vector<float> left (static_cast<std::size_t> (c.block)), right (left.size());
        // Seeded by space, so every case of one space gets the same input.
        std::uint32_t seed = 0x601DE4u + static_cast<std::uint32_t> (c.space);
        float decay = 1.6f, decayStep = 1.04f;

        for (int start = 0; start < length; start += c.block)
        {
            const int n = std::min (c.block, length - start);
            auto p = settingsFor (c);

            if (start >= sizeJump)
                p.size = 140.0f;
            p.freeze = start >= freezeOn && start < freezeOff;
            // Moves three spaces on and wraps, so space 6 becomes 1.
            if (start >= spaceSwitch)
                p.space = (c.space + 3) % 8;

            if (c.decayAutomation && start >= automationStart)
            {
                // Up to 8 s and back down, a step every block.
                decay *= decayStep;
                // The step inverts once the decay leaves the range 0.3 to 8, so the decay turns
                // back from just past a bound.
                if (decay > 8.0f || decay < 0.3f)
                    decayStep = 1.0f / decayStep;
                p.decay = decay;
            }

            for (int i = 0; i < n; ++i)
            {
                const int t = start + i;
                // Outside the bursts the left channel gets a 0.7 click every 4801 samples and the
                // right stays silent. A click that falls inside a burst, such as 19204, is
                // replaced by the noise.
                const bool loud = t < burstEnd || (t >= frozenBurst && t < frozenBurst + 2400);
                seed = nerio::dsp::xorshift32 (seed);
                // The low 16 bits are scaled to the range −0.5 to 0.5.
                const float a = static_cast<float> (seed & 0xFFFFu) / 65535.0f - 0.5f;
                seed = nerio::dsp::xorshift32 (seed);
                const float b = static_cast<float> (seed & 0xFFFFu) / 65535.0f - 0.5f;
                left[static_cast<std::size_t> (i)] = loud ? a : (t % 4801 == 0 ? 0.7f : 0.0f);
                right[static_cast<std::size_t> (i)] = loud ? b : 0.0f;
            }

            float* pointers[] { left.data(), right.data() };
            // A mono case passes one channel, so only the left buffer is processed and kept.
            engine->process (pointers, channels, n, p);

            for (int i = 0; i < n; ++i)
            {
                out.push_back (left[static_cast<std::size_t> (i)]);
                if (! c.mono)
                    out.push_back (right[static_cast<std::size_t> (i)]);
            }
        }

        return out;
    }

    std::uint64_t goldenHash (const std::vector<float>& samples)
    {
        std::uint64_t h = 0xcbf29ce484222325ull;

        for (const float x : samples)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);

            for (int k = 0; k < 4; ++k)
            {
                // Each float's four bytes go in low byte first, so the hash follows the exact
                // bits: 0.0 and −0.0 hash differently.
                h ^= (bits >> (8 * k)) & 0xFFu;
                h *= 0x100000001b3ull;
            }
        }

        return h;
    }
}

// Clicks and zipper noise: a 1 kHz sine at -6 dBFS runs through the wet-only
// engine while one setting steps or sweeps. Everything the change adds above
// 8 kHz (the sine and its reverb hold nothing there) is a discontinuity; its
// peak must stay far below the signal. NERIO_PRINT_CLICKS=1 prints the table.

#include "engine/ReverbEngine.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/EngineTestConstants.h"

namespace
{
    using nerio::test::rate;
    constexpr int block = 256;
    constexpr double changeAt = 1.0;     // seconds; the sine has faded in and its tail built up
    constexpr double sweepTime = 0.5;    // a sweep runs from changeAt over this long
    constexpr double listenAfter = 0.3;  // and is heard this long after its end

    /** What a change does to the setting at time t (seconds from the change; negative before it). */
    using Change = std::function<void (EngineParameters&, double t)>;

    struct Case
    {
        std::string name;
        Change change;
    };

    /** 0 before the change, rising linearly to 1 over the sweep, 1 after it. */
    double sweepShare (double t) { return std::clamp (t / sweepTime, 0.0, 1.0); }

    float between (float from, float to, double t) { return from + (to - from) * static_cast<float> (sweepShare (t)); }

    /** A step of a float field from `from` to `to` at the change. */
    Case step (std::string name, float EngineParameters::* field, float from, float to)
    {
        return { std::move (name), [=] (EngineParameters& p, double t) { p.*field = t < 0.0 ? from : to; } };
    }

    /** A sweep of a float field, geometric when `logarithmic` (frequencies). */
    Case sweep (std::string name, float EngineParameters::* field, float from, float to, bool logarithmic = false)
    {
        return { std::move (name), [=] (EngineParameters& p, double t)
        {
            p.*field = logarithmic ? from * std::pow (to / from, static_cast<float> (sweepShare (t))) : between (from, to, t);
        } };
    }

    std::vector<Case> cases()
    {
        std::vector<Case> list;

        // Every neighbouring pair of spaces, both ways.
        for (int space = 0; space + 1 < kNumSpaces; ++space)
            for (const bool up : { true, false })
            {
                const int from = up ? space : space + 1, to = up ? space + 1 : space;
                list.push_back ({ "space " + std::to_string (from) + " to " + std::to_string (to),
                                  [=] (EngineParameters& p, double t) { p.space = t < 0.0 ? from : to; } });
            }

        list.push_back (step ("Hi Tone step 0 to +6 dB", &EngineParameters::hiTone, 0.0f, 6.0f));
        list.push_back (sweep ("Hi Tone sweep -12 to +12 dB", &EngineParameters::hiTone, -12.0f, 12.0f));
        list.push_back (step ("Lo Tone step 0 to +6 dB", &EngineParameters::loTone, 0.0f, 6.0f));
        list.push_back (sweep ("Lo Tone sweep -12 to +12 dB", &EngineParameters::loTone, -12.0f, 12.0f));
        list.push_back (sweep ("High Cut sweep 20 kHz to 1 kHz", &EngineParameters::highCut, 20000.0f, 1000.0f, true));
        list.push_back (sweep ("High Cut sweep 1 kHz to 20 kHz", &EngineParameters::highCut, 1000.0f, 20000.0f, true));
        list.push_back (step ("High Cut step 20 kHz to 2 kHz", &EngineParameters::highCut, 20000.0f, 2000.0f));
        list.push_back (sweep ("Low Cut sweep 20 Hz to 1 kHz", &EngineParameters::lowCut, 20.0f, 1000.0f, true));
        list.push_back (step ("Low Cut step 20 Hz to 500 Hz", &EngineParameters::lowCut, 20.0f, 500.0f));
        list.push_back ({ "Freeze on", [] (EngineParameters& p, double t) { p.freeze = t >= 0.0; } });
        list.push_back ({ "Bypass on", [] (EngineParameters& p, double t) { p.bypass = t >= 0.0; } });
        list.push_back (sweep ("Decay sweep 2 to 8 s", &EngineParameters::decay, 2.0f, 8.0f));
        list.push_back (step ("Decay step 2 to 0.5 s", &EngineParameters::decay, 2.0f, 0.5f));
        list.push_back ({ "Plate Decay step 2 to 0.5 s", [] (EngineParameters& p, double t) { p.space = 2; p.decay = t < 0.0 ? 2.0f : 0.5f; } });
        list.push_back (sweep ("Size sweep 100 to 200 %", &EngineParameters::size, 100.0f, 200.0f));
        list.push_back (step ("Size step 100 to 60 %", &EngineParameters::size, 100.0f, 60.0f));
        list.push_back (sweep ("Predelay sweep 20 to 200 ms", &EngineParameters::predelay, 20.0f, 200.0f));
        list.push_back (sweep ("Mix sweep 100 to 20 %", &EngineParameters::mix, 100.0f, 20.0f));
        list.push_back (step ("Mix step 100 to 50 %", &EngineParameters::mix, 100.0f, 50.0f));
        list.push_back (step ("Early/Late step 65 to 0 %", &EngineParameters::earlyLate, 65.0f, 0.0f));
        list.push_back ({ "Era Modern to Vintage", [] (EngineParameters& p, double t) { p.era = t < 0.0 ? 0 : 2; } });
        list.push_back ({ "Era Vintage to Modern", [] (EngineParameters& p, double t) { p.era = t < 0.0 ? 2 : 0; } });
        list.push_back (step ("Diffusion step 0 to 100 %", &EngineParameters::diffusion, 0.0f, 100.0f));
        list.push_back (step ("Bloom step 50 to 100 %", &EngineParameters::bloom, 50.0f, 100.0f));
        list.push_back (step ("Mod Depth step 35 to 100 %", &EngineParameters::modDepth, 35.0f, 100.0f));
        list.push_back ({ "Plate Mod Depth step 35 to 100 %", [] (EngineParameters& p, double t) { p.space = 2; p.modDepth = t < 0.0 ? 35.0f : 100.0f; } });
        list.push_back (step ("Duck step 0 to 100 %", &EngineParameters::duckAmount, 0.0f, 100.0f));
        list.push_back (step ("Width step 100 to 0 %", &EngineParameters::width, 100.0f, 0.0f));
        list.push_back (step ("Out Trim step 0 to -24 dB", &EngineParameters::outTrim, 0.0f, -24.0f));
        list.push_back ({ "Air ratio step 1 to 0.5", [] (EngineParameters& p, double t) { p.decayBand[5] = t < 0.0 ? 1.0f : 0.5f; } });
        // Program changes: many settings jump in one block; the moving taps fade to their new places.
        list.push_back ({ "Program Gate Slam to Reverse Riser", [] (EngineParameters& p, double t)
        {
            p.space = 6;
            p.decay = t < 0.0 ? 0.18f : 1.1f;
            p.bloom = t < 0.0 ? 65.0f : 0.0f;
        } });
        list.push_back ({ "Program Gated Snare 80s to Reverse Tom Sweep", [] (EngineParameters& p, double t)
        {
            p.space = 6;
            p.decay = t < 0.0 ? 0.35f : 0.6f;
            p.bloom = t < 0.0 ? 50.0f : 0.0f;
            p.era = t < 0.0 ? 1 : 0;
        } });
        list.push_back ({ "Nonlin Decay sweep 0.2 to 1.2 s", [] (EngineParameters& p, double t) { p.space = 6; p.decay = between (0.2f, 1.2f, t); } });
        list.push_back ({ "Cathedral Size step 100 to 200 %", [] (EngineParameters& p, double t) { p.space = 5; p.size = t < 0.0 ? 100.0f : 200.0f; } });
        list.push_back ({ "Nerio Bloom step 25 to 100 %", [] (EngineParameters& p, double t) { p.space = 7; p.nerioBloom = t < 0.0 ? 25.0f : 100.0f; } });
        return list;
    }

    /** Peak of the part of x above 8 kHz over [from, to) seconds, in dBFS. */
    double residualPeakDb (const std::vector<double>& residual, double from, double to)
    {
        double peak = 0.0;
        for (auto i = static_cast<std::size_t> (from * rate); i < std::min (residual.size(), static_cast<std::size_t> (to * rate)); ++i)
            peak = std::max (peak, std::abs (residual[i]));
        return nerio::test::decibels (peak);
    }

    struct Residual
    {
        double beforeDb, duringDb;
    };

    Residual measure (const Change& change)
    {
        auto engine = std::make_unique<ReverbEngine>();
        engine->prepare (rate, block);

        const double end = changeAt + sweepTime + listenAfter;
        const auto total = static_cast<std::size_t> (end * rate);
        std::vector<float> outL (total), outR (total);
        std::vector<float> left (block), right (block);

        for (std::size_t start = 0; start < total; start += block)
        {
            EngineParameters p;
            p.mix = 100.0f;
            change (p, static_cast<double> (start) / rate - changeAt);

            for (std::size_t i = 0; i < block; ++i)
            {
                const double t = static_cast<double> (start + i) / rate;
                // A raised-cosine onset over 0.1 s puts nothing above 8 kHz into the tail.
                const double onset = t < 0.1 ? 0.5 - 0.5 * std::cos (3.14159265358979 * t / 0.1) : 1.0;
                left[i] = right[i] = static_cast<float> (0.5 * onset * std::sin (2.0 * 3.14159265358979 * 1000.0 * t));
            }

            float* channels[] { left.data(), right.data() };
            engine->process (channels, 2, block, p);

            for (std::size_t i = 0; i < block && start + i < total; ++i)
            {
                outL[start + i] = left[i];
                outR[start + i] = right[i];
            }
        }

        const auto hpL = nerio::test::highPass8k (outL, rate);
        const auto hpR = nerio::test::highPass8k (outR, rate);
        Residual r;
        r.beforeDb = std::max (residualPeakDb (hpL, 0.6, changeAt), residualPeakDb (hpR, 0.6, changeAt));
        r.duringDb = std::max (residualPeakDb (hpL, changeAt, end), residualPeakDb (hpR, changeAt, end));
        return r;
    }
}

TEST (ReverbEngineClicks, NoChangeOrSweepPutsABurstAboveMinus60DbIntoTheHighPassedResidual)
{
    for (const auto& c : cases())
    {
        const auto r = measure (c.change);
        if (std::getenv ("NERIO_PRINT_CLICKS") != nullptr)
            std::printf ("%-34s before %7.1f dBFS  during %7.1f dBFS\n", c.name.c_str(), r.beforeDb, r.duringDb);

        EXPECT_LT (r.beforeDb, -70.0) << c.name;   // nothing moving (Vintage's jitter alone reaches -76 dBFS)
        EXPECT_LT (r.duringDb, -60.0) << c.name;
    }
}

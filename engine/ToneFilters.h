#pragma once

#include "engine/Biquad.h"
#include "engine/LinearRamp.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

/** The engine's eight fixed-role biquads: low and high cut of each channel in
    front of the reverb, low and high shelf of each channel behind it. The cuts
    at their end stops are switched out entirely, so the default settings colour
    nothing.

    A new setting glides: the cut frequencies (in octaves) and the shelf gains
    (in decibels) move to it in a straight line over glideSeconds and the
    designs follow every redesignInterval samples, and a cut switched in or out
    fades between its filtered and its plain signal over the same time. A
    redesign once a block would step the coefficients, which clicks at a step
    and zips under a sweep. The first setting after reset() or clear() applies
    at once. */
class ToneFilters
{
public:
    enum Role { lowCutL, lowCutR, highCutL, highCutR, lowShelfL, lowShelfR, highShelfL, highShelfR, numFilters };

    static constexpr float butterworthQ = 0.70710677f;
    static constexpr double lowShelfHz = 150.0;
    static constexpr double highShelfHz = 6000.0;

    /** A cut is in below this low-cut and above this high-cut frequency. */
    static constexpr float lowCutOffHz = 21.0f;
    static constexpr float highCutOffHz = 19900.0f;

    static constexpr double glideSeconds = 0.03;
    static constexpr std::int32_t redesignInterval = 8;

    /** All eight become the identity with zero states; the next setting applies at once. */
    void reset() noexcept
    {
        for (auto& f : filters)
        {
            f.setIdentity();
            f.clear();
        }

        for (auto& d : designs)
            d.in = false;

        snapNext = true;
    }

    /** Zeroes the states; the next setting applies at once. */
    void clear() noexcept
    {
        for (auto& f : filters)
            f.clear();

        snapNext = true;
    }

    /** Cut frequencies in hertz (low cut above 21 Hz and high cut below 19900 Hz
        are in), shelf gains in decibels. Once per block. */
    void setParameters (double sampleRate, float lowCut, float highCut, float loTone, float hiTone) noexcept
    {
        if (sampleRate != rate)
        {
            rate = sampleRate;
            glideLength = static_cast<std::int32_t> (glideSeconds * sampleRate);
            snapNext = true;
        }

        // Unchanged settings (the usual block) cost nothing.
        const float inputs[numDesigns] { lowCut, highCut, loTone, hiTone };
        if (! snapNext && std::equal (std::begin (inputs), std::end (inputs), shown))
            return;
        std::copy (std::begin (inputs), std::end (inputs), shown);

        const bool lowIn = lowCut > lowCutOffHz, highIn = highCut < highCutOffHz;
        // A cut that is out parks its design at its end stop, where it fades in from.
        endHz[lowCut_] = lowIn ? lowCut : lowCutOffHz;
        endHz[highCut_] = highIn ? highCut : highCutOffHz;
        const float values[numDesigns] { std::log2 (endHz[lowCut_]), std::log2 (endHz[highCut_]), loTone, hiTone };
        const float amounts[numDesigns] { lowIn ? 1.0f : 0.0f, highIn ? 1.0f : 0.0f, 1.0f, 1.0f };

        for (int d = 0; d < numDesigns; ++d)
        {
            auto& design = designs[d];

            if (snapNext)
            {
                // Straight to the setting: the values become their targets.
                design.value.setTarget (values[d]);
                design.value.reset (glideLength);
                design.amount.setTarget (amounts[d]);
                design.amount.reset (glideLength);
                design.share = amounts[d];
                redesign (d, values[d]);
                design.moving = false;
                design.in = amounts[d] > 0.0f;

                if (! design.in)
                    switchOut (d);

                continue;
            }

            design.value.setTarget (values[d]);
            design.amount.setTarget (amounts[d]);

            if (design.value.isRamping() || design.amount.isRamping())
            {
                if (! design.moving)
                    countdown[isCut (d) ? 0 : 1] = 0;   // the next sample redesigns
                design.moving = true;
                design.in = true;
            }
        }

        snapNext = false;
    }

    /** Low cut, then high cut, per channel. */
    void processCuts (float& left, float& right) noexcept
    {
        if (designs[lowCut_].moving || designs[highCut_].moving)
            tick (0, lowCut_, highCut_);

        runCut (designs[lowCut_], filters[lowCutL], filters[lowCutR], left, right);
        runCut (designs[highCut_], filters[highCutL], filters[highCutR], left, right);
    }

    /** Low shelf, then high shelf, per channel. */
    void processShelves (float& left, float& right) noexcept
    {
        if (designs[lowShelf_].moving || designs[highShelf_].moving)
            tick (1, lowShelf_, highShelf_);

        left = filters[highShelfL].process (filters[lowShelfL].process (left));
        right = filters[highShelfR].process (filters[lowShelfR].process (right));
    }

    const Biquad& get (Role role) const noexcept { return filters[role]; }

private:
    enum Design { lowCut_, highCut_, lowShelf_, highShelf_, numDesigns };

    /** One design's gliding parameter (octaves for a cut, decibels for a shelf)
        and, for a cut, the gliding share of its filtered signal. */
    struct Glide
    {
        LinearRamp value, amount;
        float share = 0.0f;   // the amount at this sample
        bool moving = false, in = false;
    };

    static constexpr bool isCut (int d) noexcept { return d == lowCut_ || d == highCut_; }

    /** One sample of a stage's glides: the amounts every sample, the designs every redesignInterval. */
    void tick (int stage, int first, int second) noexcept
    {
        for (const int d : { first, second })
            if (isCut (d))
                designs[d].share = designs[d].amount.next();

        if (--countdown[stage] > 0)
            return;

        countdown[stage] = redesignInterval;

        for (const int d : { first, second })
        {
            auto& design = designs[d];
            if (! design.moving)
                continue;

            redesign (d, design.value.skip (redesignInterval));
            design.moving = design.value.isRamping() || design.amount.isRamping();

            // A cut faded fully out leaves the signal untouched and forgets its past.
            if (isCut (d) && ! design.amount.isRamping() && design.amount.getTarget() <= 0.0f)
            {
                design.in = false;
                switchOut (d);
            }
        }
    }

    void redesign (int d, float value) noexcept
    {
        // A glide that has arrived designs at the setting itself, not at its
        // round trip through octaves.
        const auto hz = [&] { return designs[d].value.isRamping() ? static_cast<double> (std::exp2 (value)) : static_cast<double> (endHz[d]); };

        switch (d)
        {
            case lowCut_:
                filters[lowCutL].setHighPass (rate, hz(), butterworthQ);
                filters[lowCutR].setCoefficients (filters[lowCutL].getCoefficients());
                break;
            case highCut_:
                filters[highCutL].setLowPass (rate, hz(), butterworthQ);
                filters[highCutR].setCoefficients (filters[highCutL].getCoefficients());
                break;
            case lowShelf_:
                filters[lowShelfL].setShelf (rate, lowShelfHz, value, true);
                filters[lowShelfR].setCoefficients (filters[lowShelfL].getCoefficients());
                break;
            default:
                filters[highShelfL].setShelf (rate, highShelfHz, value, false);
                filters[highShelfR].setCoefficients (filters[highShelfL].getCoefficients());
                break;
        }
    }

    void switchOut (int d) noexcept
    {
        const auto roleL = d == lowCut_ ? lowCutL : highCutL;
        for (const auto role : { roleL, static_cast<Role> (roleL + 1) })
        {
            filters[role].setIdentity();
            filters[role].clear();
        }
    }

    static void runCut (const Glide& design, Biquad& left, Biquad& right, float& l, float& r) noexcept
    {
        if (! design.in)
            return;

        const float yL = left.process (l), yR = right.process (r);

        if (design.share >= 1.0f)
        {
            l = yL;
            r = yR;
        }
        else
        {
            l += design.share * (yL - l);
            r += design.share * (yR - r);
        }
    }

    Biquad filters[numFilters];
    Glide designs[numDesigns];
    float endHz[2] {};   // where each cut's glide ends: its setting, or its end stop when out
    float shown[numDesigns] {};   // the settings last applied
    std::int32_t countdown[2] {};   // samples to the next redesign: cuts, shelves
    double rate = 0.0;
    std::int32_t glideLength = 0;
    bool snapNext = true;
};

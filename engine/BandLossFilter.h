#pragma once

#include "engine/Biquad.h"

/** The loss of one recirculating loop: five low shelves at the band edges plus a
    broadband gain, so that each of the six decay bands loses its own level per
    pass. The gains come from fitGains(), a small damped Gauss-Newton fit on one
    probe frequency per band, and are then limited so the filter never gains. */
class BandLossFilter
{
public:
    static constexpr int numSections = 5;
    static constexpr int numBands = 6;

    /** Section corners in hertz, between the six bands. */
    static constexpr float edgeHz[numSections] { 150.0f, 400.0f, 1200.0f, 3500.0f, 8000.0f };

    /** One probe per band: geometric band centres, the outer two 2.37 times beyond the edges. */
    static constexpr float probeHz[numBands] { 63.29114f, 244.94897f, 692.82031f, 2049.3901f, 5291.5024f, 18960.0f };

    /** The highest level a fitted filter may reach anywhere, in decibels.
        Just below unity so that a loop always loses a little, yet far above
        what any legitimate decay asks for: the longest band decay (240 s) on
        the shortest loop (about 7 ms) still needs 0.0017 dB per pass. */
    static constexpr float peakCeilingDb = -0.0005f;

    /** Stores the rate's corner and probe angles and makes the filter transparent. */
    void prepare (double sampleRate) noexcept;

    /** The section at corner k for a gain in decibels (identity near 0 dB). */
    SectionCoefficients sectionCoefficients (int k, float gainDb) const noexcept;

    /** Five section gains and the broadband gain, in decibels. Leaves the states alone. */
    void setGains (const float gainsDb[numBands]) noexcept;

    /** Zeroes the section states. */
    void clear() noexcept;

    /** Zeroes states too small to matter, so a silent loop cannot linger in denormals. */
    void flushStates() noexcept;

    /** The most a band may lose per pass, in decibels: the floor of the
        broadband gain, which alone sets the Air band. A band asked to lose more
        would make the least-squares fit trade the other bands away for it. */
    static constexpr float deepestLossDb = -30.0f;

    /** Fits the six gains (decibels) to the per-band targets (decibels of level
        change per pass; raised to deepestLossDb), then lowers the broadband gain
        when needed so that the whole response stays at or below peakCeilingDb.
        A pure function of the rate; no allocation. */
    void fitGains (const float targetsDb[numBands], float gainsDb[numBands]) const noexcept;

    /** The largest level in decibels that the filter with these gains reaches
        between 0 Hz and the Nyquist frequency. */
    float peakResponseDb (const float gainsDb[numBands]) const noexcept;

    /** The designed section k and the broadband gain, for filters that keep their states elsewhere. */
    const SectionCoefficients& getSection (int k) const noexcept { return sections[k]; }
    float getBroadbandGain() const noexcept { return broadbandGain; }

    /** Sets the broadband gain alone (linear), for a tank that glides it between designs. */
    void setBroadbandGain (float gain) noexcept { broadbandGain = gain; }

    inline float process (float x) noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            const auto& c = sections[k];
            const float y = c.b0 * x + s1[k];
            s1[k] = c.b1 * x - c.a1 * y + s2[k];
            s2[k] = c.b2 * x - c.a2 * y;
            x = y;
        }

        return x * broadbandGain;
    }

private:
    /** The damped Gauss-Newton fit on the six probes. */
    void gaussNewtonFit (const float targetsDb[numBands], float gainsDb[numBands]) const noexcept;

    /** 10·log10 of one section's power gain at each probe, single precision:
        the section is designed once for all six. */
    void probeSectionDb (int k, float gainDb, float db[numBands]) const noexcept;

    SectionCoefficients sections[numSections];
    float s1[numSections] {};
    float s2[numSections] {};
    float cornerCos[numSections] {};
    float cornerSin[numSections] {};
    float broadbandGain = 1.0f;
    float probeOmega[numBands] {};

    // The probes' cos ω, cos 2ω, sin ω, sin 2ω, computed once per rate.
    float probeCos1[numBands] {}, probeCos2[numBands] {}, probeSin1[numBands] {}, probeSin2[numBands] {};

    // sin²(ω/2) on a logarithmic frequency grid from 5 Hz to the Nyquist frequency,
    // for finding the peak of a fitted response.
    static constexpr int peakGridSize = 160;
    double peakGridPhi[peakGridSize] {};
};

/*
 * Fits a chain of five shelving sections plus one broadband gain to six per-band targets in dB,
 * and finds the peak of the chain's whole response. prepare must run first: it caches each
 * section's corner cosine and sine, the cosines and sines of each probe frequency, and a grid of
 * sin²(ω/2) points. setGains turns five section gains and the broadband gain into coefficients.
 * fitGains raises the targets to the deepest reachable loss and runs a damped Gauss-Newton fit
 * over the six probes. It then measures the peak on the grid, refines it by golden-section search,
 * and lowers the broadband gain by any excess over the ceiling.
 */
#include "engine/BandLossFilter.h"

#include "engine/WideInstructions.h"

#include <algorithm>
#include <cmath>

namespace
{
    using nerio::dsp::twoPi;

    /** |H|² of one section as two quadratics in phi = sin²(ω/2), a form that needs no trigonometry:
        (n0 - n1·phi + n2·phi²) / (d0 - d1·phi + d2·phi²). */
    struct SectionPower
    {
        // These expand |B(e^jω)|² with cos ω = 1 − 2·phi and cos 2ω = 1 − 8·phi + 8·phi², and do
        // the same for the denominator with b replaced by 1, a1, a2.
        double n0, n1, n2, d0, d1, d2;

        explicit SectionPower (const SectionCoefficients& c) noexcept
        {
            const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
            const double bSum = b0 + b1 + b2;
            const double aSum = 1.0 + a1 + a2;
            n0 = bSum * bSum;
            n1 = 4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2);
            n2 = 16.0 * b0 * b2;
            d0 = aSum * aSum;
            d1 = 4.0 * (a1 + 4.0 * a2 + a1 * a2);
            d2 = 16.0 * a2;
        }

        // phi = 0 is DC and phi = 1 is Nyquist: there the ratio is (b0+b1+b2)²/(1+a1+a2)² and
        // (b0−b1+b2)²/(1−a1+a2)².
        double at (double phi) const noexcept
        {
            const double num = n0 - n1 * phi + n2 * phi * phi;
            const double den = d0 - d1 * phi + d2 * phi * phi;
            // Flooring both sides keeps the power positive and finite even when rounding drives a
            // quadratic to zero or just below it.
            return std::max (num, 1.0e-300) / std::max (den, 1.0e-300);
        }
    };

    constexpr int numSections = BandLossFilter::numSections;

    /** The power of all sections at every point of a grid, the sections
        multiplied in order; written so that the compiler runs the points as lanes. */
    template <int size>
    inline __attribute__ ((always_inline)) void gridPowers (const SectionPower* sections, const double* phi, double* power) noexcept
    {
        for (int i = 0; i < size; ++i)
            power[i] = 1.0;

        // Sections are the outer loop and points the inner one, so each inner pass repeats the
        // same arithmetic on independent points.
        for (int k = 0; k < numSections; ++k)
        {
            const auto s = sections[k];

            for (int i = 0; i < size; ++i)
                power[i] *= s.at (phi[i]);
        }
    }

    // The same loop is compiled twice, plainly and, on x86, for AVX2, so the caller can choose
    // between them at run time.
    template <int size>
    void gridPowersPlain (const SectionPower* sections, const double* phi, double* power) noexcept
    {
        gridPowers<size> (sections, phi, power);
    }

    template <int size>
#if defined(__x86_64__) || defined(__i386__)
    __attribute__ ((target ("avx2")))
#endif
    void gridPowersWide (const SectionPower* sections, const double* phi, double* power) noexcept
    {
        gridPowers<size> (sections, phi, power);
    }

    /** Inverts a 6 × 6 matrix by Gauss-Jordan elimination with partial pivoting;
        a vanishing pivot zeroes its row instead of dividing by it. */
    void invert6 (float a[6][6], float inverse[6][6]) noexcept
    {
        // The left half starts as a and the right as the identity; the row operations that turn
        // the left into the identity turn the right into the inverse.
        float m[6][12];

        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
            {
                m[r][c] = a[r][c];
                m[r][c + 6] = r == c ? 1.0f : 0.0f;
            }

        for (int col = 0; col < 6; ++col)
        {
            int pivotRow = col;

            for (int r = col + 1; r < 6; ++r)
                if (std::abs (m[r][col]) > std::abs (m[pivotRow][col]))
                    pivotRow = r;

            if (pivotRow != col)
                for (int c = 0; c < 12; ++c)
                    std::swap (m[col][c], m[pivotRow][c]);

            const float pivot = m[col][col];
            // Because a zeroed row stays zero through every later elimination, that row of the
            // inverse comes out zero and the matching gain's step is 0.
            const float scale = std::abs (pivot) <= 1.0e-12f ? 0.0f : 1.0f / pivot;

            for (int c = 0; c < 12; ++c)
                m[col][c] *= scale;

            for (int r = 0; r < 6; ++r)
            {
                if (r == col)
                    continue;

                // Every other row is cleared, above as well as below, so no back-substitution is
                // needed.
                const float factor = m[r][col];

                for (int c = 0; c < 12; ++c)
                    m[r][c] -= factor * m[col][c];
            }
        }

        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                inverse[r][c] = m[r][c + 6];
    }
}

void BandLossFilter::prepare (double sampleRate) noexcept
{
    for (int k = 0; k < numSections; ++k)
    {
        // Corners are capped at 0.45·fs, so at 44.1 kHz an edge of 22 kHz becomes 19845 Hz.
        // Sections stay default-constructed until setGains runs.
        const double w = twoPi * std::min (static_cast<double> (edgeHz[k]), 0.45 * sampleRate) / sampleRate;
        cornerCos[k] = static_cast<float> (std::cos (w));
        cornerSin[k] = static_cast<float> (std::sin (w));
        sections[k] = SectionCoefficients {};
    }

    for (int j = 0; j < numBands; ++j)
    {
        // Probes are capped at 0.47·fs. The cosines and sines of ω and 2ω are cached so that
        // probeSectionDb needs no trigonometry.
        const double w = twoPi * std::min (static_cast<double> (probeHz[j]), 0.47 * sampleRate) / sampleRate;
        probeOmega[j] = static_cast<float> (w);
        probeCos1[j] = std::cos (probeOmega[j]);
        probeCos2[j] = std::cos (2.0f * probeOmega[j]);
        probeSin1[j] = std::sin (probeOmega[j]);
        probeSin2[j] = std::sin (2.0f * probeOmega[j]);
    }

    // DC, then logarithmic steps from 5 Hz up to exactly the Nyquist frequency.
    const double nyquist = 0.5 * sampleRate;
    // Only below 40 Hz sample rate does this drop under 5 Hz, so the log sweep always rises toward
    // Nyquist.
    const double lowest = std::min (5.0, 0.25 * nyquist);
    peakGridPhi[0] = 0.0;

    for (int i = 1; i < peakGridSize; ++i)
    {
        // The exponent runs from 0 at i = 1 to 1 at i = peakGridSize − 1, so the grid spans lowest
        // to Nyquist.
        const double f = lowest * std::pow (nyquist / lowest, static_cast<double> (i - 1) / (peakGridSize - 2));
        const double s = std::sin (0.5 * twoPi * std::min (f, nyquist) / sampleRate);
        peakGridPhi[i] = std::min (s * s, 1.0);
    }

    // Set exactly to 1 because pow and sin rounding can land just short of Nyquist.
    peakGridPhi[peakGridSize - 1] = 1.0;

    broadbandGain = 1.0f;
    clear();
}

SectionCoefficients BandLossFilter::sectionCoefficients (int k, float gainDb) const noexcept
{
    return nerio::dsp::shelfCoefficients (cornerCos[k], cornerSin[k], gainDb, true);
}

void BandLossFilter::setGains (const float gainsDb[numBands]) noexcept
{
    for (int k = 0; k < numSections; ++k)
        sections[k] = sectionCoefficients (k, gainsDb[k]);

    // gainsDb[5] is the broadband gain in dB: −6 dB gives about 0.501.
    broadbandGain = std::pow (10.0f, gainsDb[5] / 20.0f);
}

void BandLossFilter::clear() noexcept
{
    for (int k = 0; k < numSections; ++k)
        s1[k] = s2[k] = 0.0f;
}

void BandLossFilter::flushStates() noexcept
{
    for (int k = 0; k < numSections; ++k)
    {
        // States below 1e-20 are zeroed so a decaying state never sinks into subnormals.
        if (std::abs (s1[k]) < 1.0e-20f) s1[k] = 0.0f;
        if (std::abs (s2[k]) < 1.0e-20f) s2[k] = 0.0f;
    }
}

void BandLossFilter::probeSectionDb (int k, float gainDb, float db[numBands]) const noexcept
{
    const auto s = sectionCoefficients (k, gainDb);

    for (int j = 0; j < numBands; ++j)
    {
        // These are the real and imaginary parts of the numerator and denominator of H at the
        // probe frequency, built from the cached cosines and sines of ω and 2ω.
        const float nr = s.b0 + s.b1 * probeCos1[j] + s.b2 * probeCos2[j];
        const float ni = -(s.b1 * probeSin1[j] + s.b2 * probeSin2[j]);
        const float dr = 1.0f + s.a1 * probeCos1[j] + s.a2 * probeCos2[j];
        const float di = -(s.a1 * probeSin1[j] + s.a2 * probeSin2[j]);
        const float p = (nr * nr + ni * ni) / std::max (dr * dr + di * di, 1.0e-24f);
        // The floors keep the division and the log finite: a vanishing power reads as −240 dB.
        db[j] = 10.0f * std::log10 (std::max (p, 1.0e-24f));
    }
}

// Solves for six unknowns (five section gains and the broadband gain) against six probe targets in
// at most four iterations, stopping once every error is below 0.05 dB.
void BandLossFilter::gaussNewtonFit (const float targetsDb[numBands], float gainsDb[numBands]) const noexcept
{
    // A low shelf at edge k lifts everything below it, so the step between
    // neighbouring bands is a first guess for that section.
    for (int k = 0; k < numSections; ++k)
        gainsDb[k] = std::clamp (targetsDb[k] - targetsDb[k + 1], -24.0f, 24.0f);

    // The broadband gain starts at the top band's target, clamped to −60..24 dB.
    gainsDb[5] = std::clamp (targetsDb[5], -60.0f, 24.0f);

    for (int iteration = 0; iteration < 4; ++iteration)
    {
        float errors[numBands];
        float largest = 0.0f;
        float sectionDb[numSections][numBands];

        for (int k = 0; k < numSections; ++k)
            probeSectionDb (k, gainsDb[k], sectionDb[k]);

        for (int j = 0; j < numBands; ++j)
        {
            // Section responses add in dB because the sections multiply in amplitude.
            float response = gainsDb[5];

            for (int k = 0; k < numSections; ++k)
                response += sectionDb[k][j];

            errors[j] = targetsDb[j] - response;
            largest = std::max (largest, std::abs (errors[j]));
        }

        if (largest < 0.05f)
            return;

        float jacobian[numBands][numBands];

        for (int k = 0; k < numSections; ++k)
        {
            float up[numBands], down[numBands];
            // This is a central difference with steps of ±0.25 dB: the slope (up − down)/0.5 is
            // written as ×2.
            probeSectionDb (k, gainsDb[k] + 0.25f, up);
            probeSectionDb (k, gainsDb[k] - 0.25f, down);

            for (int j = 0; j < numBands; ++j)
                jacobian[j][k] = (up[j] - down[j]) * 2.0f;
        }

        // The broadband gain adds its dB to every band equally, so its column is all ones.
        for (int j = 0; j < numBands; ++j)
            jacobian[j][5] = 1.0f;

        float normal[numBands][numBands];
        float rhs[numBands];

        for (int r = 0; r < numBands; ++r)
        {
            rhs[r] = 0.0f;

            for (int j = 0; j < numBands; ++j)
                rhs[r] += jacobian[j][r] * errors[j];

            for (int c = 0; c < numBands; ++c)
            {
                float sum = 0.0f;

                for (int j = 0; j < numBands; ++j)
                    sum += jacobian[j][r] * jacobian[j][c];

                // These are the normal equations JᵀJ·Δ = Jᵀe. The 0.02 added on the diagonal damps
                // directions the probes barely see, so they get no huge step.
                normal[r][c] = sum + (r == c ? 0.02f : 0.0f);
            }
        }

        float inverse[numBands][numBands];
        invert6 (normal, inverse);

        for (int k = 0; k < numBands; ++k)
        {
            float delta = 0.0f;

            for (int c = 0; c < numBands; ++c)
                delta += inverse[k][c] * rhs[c];

            // A step of 10 dB from a gain of 28 is first cut to 6, giving 34, and then clamped to
            // 30.
            gainsDb[k] = std::clamp (gainsDb[k] + std::clamp (delta, -6.0f, 6.0f), -30.0f, 30.0f);
        }
    }
}

void BandLossFilter::fitGains (const float targetsDb[numBands], float gainsDb[numBands]) const noexcept
{
    float reachable[numBands];

    // Targets deeper than deepestLossDb are raised to it before fitting.
    for (int b = 0; b < numBands; ++b)
        reachable[b] = std::max (targetsDb[b], deepestLossDb);

    gaussNewtonFit (reachable, gainsDb);

    // The fit only sees six probes; between them the shelves can add up to a
    // wide region above 0 dB, and a loop that gains there grows without end.
    // Shifting the broadband gain moves the whole response, so lowering it by
    // the excess puts the peak exactly on the ceiling and leaves the band
    // ratios as fitted.
    const float peak = peakResponseDb (gainsDb);

    // A peak 1.5 dB over the ceiling lowers gainsDb[5] by exactly 1.5 dB.
    if (peak > peakCeilingDb)
        gainsDb[5] -= peak - peakCeilingDb;
}

float BandLossFilter::peakResponseDb (const float gainsDb[numBands]) const noexcept
{
    // The candidate gains are evaluated without touching the prepared sections, so fitting never
    // changes what process() uses.
    SectionPower powers[numSections] {
        SectionPower (sectionCoefficients (0, gainsDb[0])), SectionPower (sectionCoefficients (1, gainsDb[1])),
        SectionPower (sectionCoefficients (2, gainsDb[2])), SectionPower (sectionCoefficients (3, gainsDb[3])),
        SectionPower (sectionCoefficients (4, gainsDb[4]))
    };

    const auto powerAt = [&powers] (double phi)
    {
        double power = 1.0;

        for (const auto& s : powers)
            power *= s.at (phi);

        return power;
    };

    double grid[peakGridSize];

    if (nerio::dsp::useWideInstructions())
        gridPowersWide<peakGridSize> (powers, peakGridPhi, grid);
    else
        gridPowersPlain<peakGridSize> (powers, peakGridPhi, grid);

    // Starting at −1 lets the first grid point win, since every power is floored above zero.
    int best = 0;
    double bestPower = -1.0;

    for (int i = 0; i < peakGridSize; ++i)
    {
        if (grid[i] > bestPower)
        {
            bestPower = grid[i];
            best = i;
        }
    }

    // Golden-section refinement between the neighbours of the best grid point:
    // the shelves' response is smooth, so one maximum lies in that bracket.
    double lo = peakGridPhi[std::max (best - 1, 0)];
    // At an end of the grid the bracket is clamped: best = 0 gives the bracket [phi[0], phi[1]].
    double hi = peakGridPhi[std::min (best + 1, peakGridSize - 1)];
    constexpr double invGolden = 0.6180339887498949;
    double x1 = hi - invGolden * (hi - lo);
    double x2 = lo + invGolden * (hi - lo);
    double p1 = powerAt (x1);
    double p2 = powerAt (x2);

    // Forty steps shrink the bracket to 0.618^40, about 4e-9 of its width. Each step keeps the
    // higher inner point and evaluates only one new point.
    for (int i = 0; i < 40; ++i)
    {
        if (p1 < p2)
        {
            lo = x1;
            x1 = x2;
            p1 = p2;
            x2 = lo + invGolden * (hi - lo);
            p2 = powerAt (x2);
        }
        else
        {
            hi = x2;
            x2 = x1;
            p2 = p1;
            x1 = hi - invGolden * (hi - lo);
            p1 = powerAt (x1);
        }
    }

    // Taking the maximum with the grid value ensures the refined result never reports less than
    // the best grid point.
    bestPower = std::max ({ bestPower, p1, p2 });

    // The broadband gain exactly as process() applies it.
    const double broadband = std::pow (10.0f, gainsDb[5] / 20.0f);
    // Power is |H|², so it takes 10·log10; the broadband gain is an amplitude, so it takes
    // 20·log10. For example, a power of 2 with gainsDb[5] = −3 gives 3.01 − 3 ≈ 0.01 dB.
    return static_cast<float> (10.0 * std::log10 (bestPower) + 20.0 * std::log10 (broadband));
}

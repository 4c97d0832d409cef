/*
 * Turns audio drained from a ring into smoothed, log-spaced band levels. pull appends samples to a
 * sliding buffer, refreshes band-to-bin ranges for the rate, then either lets levels decay or runs
 * analyse, which windows, transforms and averages power per band. Levels are finally smoothed
 * across neighbouring bands into displayLevels.
 */
#include "editor/LightFieldSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nerio::ui
{
    LightFieldSpectrum::LightFieldSpectrum()
    {
        // Symmetric Hann window over the whole frame.
        for (int n = 0; n < fftSize; ++n)
            window[(size_t) n] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) n / (float) (fftSize - 1));

        // Levels are shown with a rising tilt of 4.5 dB per octave around 1 kHz,
        // so that a signal with equal energy per octave does not look bottom-heavy.
        for (int i = 0; i < numBands; ++i)
            bandTilt[(size_t) i] = 4.5f * std::log2 (bandFrequency (i) / 1000.0f);
    }

    float LightFieldSpectrum::bandFrequency (int band) noexcept
    {
        // Band 0 is 30 Hz and the last 30·600 = 18000 Hz, evenly spaced in log frequency.
        return 30.0f * std::pow (600.0f, (float) band / (float) (numBands - 1));
    }

    int LightFieldSpectrum::pull (VisualiserRing& ring, double sampleRate)
    {
        const auto got = ring.drain ([this] (const float* chunk, std::int32_t count)
                                     { append (chunk, count); });

        updateBins (sampleRate);

        // With nothing new, each level loses 6% per call instead of being reanalysed.
        if (got == 0)
        {
            for (auto& level : bandLevels)
                level -= 0.06f * level;
        }
        else
        {
            analyse();
        }

        // A 0.25/0.5/0.25 blend over neighbours; at the edges the band stands in for its missing
        // neighbour.
        for (int i = 0; i < numBands; ++i)
            displayLevels[(size_t) i] = 0.25f * bandLevels[(size_t) std::max (i - 1, 0)]
                                        + 0.5f * bandLevels[(size_t) i]
                                        + 0.25f * bandLevels[(size_t) std::min (i + 1, numBands - 1)];

        return got;
    }

    void LightFieldSpectrum::append (const float* samples, int count) noexcept
    {
        if (count <= 0)
            return;

        // The newest samples always end the buffer: a chunk that fills it keeps only its last
        // fftSize samples, and a shorter one shifts the old ones left.
        if (count >= fftSize)
        {
            std::memcpy (timeBuffer.data(), samples + count - fftSize, sizeof (float) * fftSize);
            return;
        }

        std::memmove (timeBuffer.data(), timeBuffer.data() + count, sizeof (float) * (size_t) (fftSize - count));
        std::memcpy (timeBuffer.data() + fftSize - count, samples, sizeof (float) * (size_t) count);
    }

    void LightFieldSpectrum::updateBins (double sampleRate) noexcept
    {
        // A rate that is not a positive number (a host that has not prepared us)
        // has no bins to give: the last good ones stay.
        if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
            return;

        // Bins are only recomputed when the rate moved over 1 Hz or the last band has no valid
        // range.
        if (std::abs (sampleRate - analysisSampleRate) <= 1.0 && bandHighBin[numBands - 1] > 1)
            return;

        analysisSampleRate = sampleRate;
        const auto binsPerHz = (double) fftSize / sampleRate;

        for (int i = 0; i < numBands; ++i)
        {
            const auto f = (double) bandFrequency (i);
            const auto low = i == 0 ? 30.0 : std::sqrt ((double) bandFrequency (i - 1) * f);
            const auto high = i == numBands - 1 ? 18000.0 : std::sqrt (f * (double) bandFrequency (i + 1));

            auto lowBin = (int) (low * binsPerHz);
            // Band edges are geometric means of neighbouring centres; bin 0 is skipped and highBin
            // never falls below lowBin, so every band covers at least one bin.
            lowBin = std::min (lowBin > 0 ? lowBin : 1, highestBin);
            const auto highBin = std::max (std::min ((int) (high * binsPerHz), highestBin), lowBin);

            bandLowBin[(size_t) i] = lowBin;
            bandHighBin[(size_t) i] = highBin;
        }
    }

    void LightFieldSpectrum::analyse() noexcept
    {
        for (int n = 0; n < fftSize; ++n)
            fftBuffer[(size_t) n] = timeBuffer[(size_t) n] * window[(size_t) n];

        std::fill (fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
        fft.performRealOnlyForwardTransform (fftBuffer.data());

        // Power relative to a full-scale sine through the window, lifted so that
        // a typical wet signal sits in the visible range.
        static const auto offsetDb = -20.0f * std::log10 ((float) fftSize) + 42.0f;

        for (int i = 0; i < numBands; ++i)
        {
            const auto lowBin = bandLowBin[(size_t) i];
            const auto highBin = bandHighBin[(size_t) i];
            double sum = 0.0;

            for (int k = lowBin; k <= highBin; ++k)
            {
                // The transform leaves bin k's real and imaginary parts at 2k and 2k + 1.
                const auto re = (double) fftBuffer[(size_t) (2 * k)];
                const auto im = (double) fftBuffer[(size_t) (2 * k + 1)];
                sum += re * re + im * im;
            }

            // Mean power over the band's bins, floored at 1e-12 so the logarithm stays finite.
            const auto power = std::max (sum / (double) (highBin - lowBin + 1), 1.0e-12);
            const auto db = 10.0f * (float) std::log10 (power) + offsetDb + bandTilt[(size_t) i];
            // -64 dB maps to 0 and -6 dB to 1.
            const auto target = juce::jlimit (0.0f, 1.0f, (db + 64.0f) / 58.0f);
            auto& level = bandLevels[(size_t) i];
            // Levels rise fast and fall slowly: from 0 toward a target of 1, one frame reaches
            // 0.55.
            level += (target - level) * (target > level ? 0.55f : 0.12f);
        }
    }

    void LightFieldSpectrum::clearLevels() noexcept
    {
        std::fill (bandLevels.begin(), bandLevels.end(), 0.0f);
        std::fill (displayLevels.begin(), displayLevels.end(), 0.0f);
    }

    float LightFieldSpectrum::getLargestDisplayLevel() const noexcept
    {
        return *std::max_element (displayLevels.begin(), displayLevels.end());
    }
} // namespace nerio::ui

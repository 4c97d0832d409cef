#pragma once

#include "engine/VisualiserRing.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace nerio::ui
{
    /** The light field's analysis of the wet signal: drains the engine's
        visualiser ring as its only consumer, keeps the latest 2048 samples,
        and turns each frame's spectrum into 112 smoothed levels (0..1) on the
        field's 30 Hz to 18 kHz axis. Not a component: the field owns one and
        reads its display levels.

        Message thread only. Every buffer is allocated in the constructor;
        pull() allocates nothing. */
    class LightFieldSpectrum
    {
    public:
        static constexpr int numBands = 112;
        static constexpr int fftOrder = 11;
        static constexpr int fftSize = 1 << fftOrder;
        static constexpr int highestBin = fftSize / 2 - 1;

        LightFieldSpectrum();

        /** Centre frequency of analysis band i: 30 x 600^(i / 111) Hz. */
        static float bandFrequency (int band) noexcept;

        /** One frame: takes every waiting sample from the ring, recomputes the
            band bins when the rate moved by more than 1 Hz, and moves the levels
            towards the new spectrum (rising fast, falling slowly); without new
            samples they fall by 6 %. A rate that is not a positive number keeps
            the bins of the last good rate. Returns the number of samples taken. */
        int pull (VisualiserRing& ring, double sampleRate);

        /** Silence at once (reduced visual effects). */
        void clearLevels() noexcept;

        const std::vector<float>& getDisplayLevels() const noexcept { return displayLevels; }
        const std::vector<float>& getBandLevels() const noexcept { return bandLevels; }
        float getLargestDisplayLevel() const noexcept;

        int getLowBin (int band) const noexcept { return bandLowBin[(size_t) band]; }
        int getHighBin (int band) const noexcept { return bandHighBin[(size_t) band]; }
        double getAnalysisSampleRate() const noexcept { return analysisSampleRate; }

    private:
        void append (const float* samples, int count) noexcept;
        void updateBins (double sampleRate) noexcept;
        void analyse() noexcept;

        juce::dsp::FFT fft { fftOrder };
        std::vector<float> timeBuffer = std::vector<float> (fftSize, 0.0f);
        std::vector<float> fftBuffer = std::vector<float> (2 * fftSize, 0.0f);
        std::vector<float> window = std::vector<float> (fftSize, 0.0f);
        std::vector<float> bandLevels = std::vector<float> (numBands, 0.0f);
        std::vector<float> displayLevels = std::vector<float> (numBands, 0.0f);
        std::vector<int> bandLowBin = std::vector<int> (numBands, 1);
        std::vector<int> bandHighBin = std::vector<int> (numBands, 1);
        std::array<float, numBands> bandTilt {};
        double analysisSampleRate = 48000.0;
    };
} // namespace nerio::ui

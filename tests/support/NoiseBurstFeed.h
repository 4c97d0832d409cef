#pragma once

#include "core/NerioReverbAudioProcessor.h"

#include <array>
#include <cstdint>

namespace nerio::test
{
    /** Plays a processor the way a host does, one display frame of audio at a
        time: seeded noise bursts (a quarter second on, a quarter second off),
        steeply low-passed at 1.5 kHz, so the wet spectrum has energy in the low
        and middle bands and none at the top of the range. */
    class NoiseBurstFeed
    {
    public:
        static constexpr double sampleRate = 48000.0;
        static constexpr int frameSamples = 800; // one frame at 60 Hz

        explicit NoiseBurstFeed (NerioReverbAudioProcessor& p) : processor (p)
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, frameSamples);
            processor.prepareToPlay (sampleRate, frameSamples);

            for (auto& channel : filters)
                for (auto& filter : channel)
                    filter.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 1500.0));
        }

        ~NoiseBurstFeed() { processor.releaseResources(); }

        /** Processes one frame's block; the wet signal lands in the engine's ring. */
        void processFrame()
        {
            for (int i = 0; i < frameSamples; ++i)
            {
                const auto on = (position / (int) (sampleRate / 4)) % 2 == 0;
                ++position;

                for (int c = 0; c < 2; ++c)
                {
                    seed = seed * 1664525u + 1013904223u;
                    auto x = on ? ((float) (seed >> 8) / 16777216.0f - 0.5f) : 0.0f;
                    for (auto& filter : filters[(size_t) c])
                        x = filter.processSingleSampleRaw (x);
                    buffer.setSample (c, i, x);
                }
            }

            processor.processBlock (buffer, midi);
        }

    private:
        NerioReverbAudioProcessor& processor;
        juce::AudioBuffer<float> buffer { 2, frameSamples };
        juce::MidiBuffer midi;
        std::array<std::array<juce::IIRFilter, 4>, 2> filters;
        std::uint32_t seed = 0x1234567u;
        int position = 0;
    };
} // namespace nerio::test

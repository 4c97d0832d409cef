#pragma once

#include "core/NerioReverbAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdint>

namespace nerio::test
{
    /** Plays a processor from a thread of its own at the pace of a real audio
        device (blocks of 512 at 48 kHz), as a host's audio thread does, so the
        editor's meters and light field move while it is watched. The signal
        and the host tempo can change while it runs. */
    class SignalFeed : private juce::Thread,
                       private juce::AudioPlayHead
    {
    public:
        enum class Signal
        {
            noiseBursts, // 200 ms of noise every 600 ms
            sine,        // 440 Hz at -12 dBFS
            silence
        };

        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 512;

        explicit SignalFeed (NerioReverbAudioProcessor& p) : juce::Thread ("editor host audio"), processor (p)
        {
            processor.setPlayHead (this);
            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            startThread (juce::Thread::Priority::high);
        }

        ~SignalFeed() override
        {
            stopThread (2000);
            processor.releaseResources();
            processor.setPlayHead (nullptr);
        }

        std::atomic<Signal> signal { Signal::noiseBursts };

        /** The tempo the host reports; 0 reports none. */
        std::atomic<double> bpm { 0.0 };

    private:
        void run() override
        {
            const auto blockMs = 1000.0 * blockSize / sampleRate;
            auto due = juce::Time::getMillisecondCounterHiRes();

            while (! threadShouldExit())
            {
                fill();
                processor.processBlock (buffer, midi);

                due += blockMs;
                const auto wait = due - juce::Time::getMillisecondCounterHiRes();
                if (wait > 1.0)
                    juce::Thread::sleep ((int) wait);
                else if (wait < -100.0)
                    due = juce::Time::getMillisecondCounterHiRes(); // fell behind: no catching up in a burst
            }
        }

        void fill()
        {
            const auto kind = signal.load();
            for (int i = 0; i < blockSize; ++i, ++position)
            {
                float left = 0.0f, right = 0.0f;

                if (kind == Signal::sine)
                {
                    left = right = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) position / sampleRate);
                }
                else if (kind == Signal::noiseBursts && position % (std::int64_t) (0.6 * sampleRate) < (std::int64_t) (0.2 * sampleRate))
                {
                    left = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
                    right = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
                }

                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
            }
        }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            if (const auto tempo = bpm.load(); tempo > 0.0)
                info.setBpm (tempo);
            return info;
        }

        NerioReverbAudioProcessor& processor;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
        juce::Random random { 0x5eed };
        std::int64_t position = 0;
    };
} // namespace nerio::test

#pragma once

#include "core/NerioReverbAudioProcessor.h"

#include <functional>

namespace nerio::test
{
    /** Counts what the host sees of a processor's parameters: gesture begins,
        values sent, gesture ends, as a VST3 wrapper would receive them. An
        optional reaction runs inside each begin, as a host's would. */
    class GestureRecorder : private juce::AudioProcessorListener
    {
    public:
        explicit GestureRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureRecorder() override { processor.removeListener (this); }

        int begins = 0, values = 0, ends = 0;
        float lastValue = -1.0f; // normalised
        std::function<void()> onBegin;

        void reset() { begins = values = ends = 0; }

        /** True when no gesture is left open. */
        bool balanced() const { return begins == ends; }

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override
        {
            ++values;
            lastValue = value;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
        {
            ++begins;
            if (onBegin)
                onBegin();
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

        juce::AudioProcessor& processor;
    };
} // namespace nerio::test

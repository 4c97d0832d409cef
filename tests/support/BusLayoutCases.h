#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace nerio::test
{
    inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }

    struct BusLayoutCase
    {
        juce::AudioChannelSet in, out;
        bool accepted;
        const char* what;
    };

    /** The product's layout rule: the main input and output are each mono or
        stereo, and the output has at least as many channels as the input.
        Shared by the processor test and the host-level test, which must agree. */
    inline std::vector<BusLayoutCase> channelLayoutCases()
    {
        using Set = juce::AudioChannelSet;
        return {
            { Set::mono(), Set::mono(), true, "mono to mono" },
            { Set::mono(), Set::stereo(), true, "mono to stereo" },
            { Set::stereo(), Set::stereo(), true, "stereo to stereo" },
            { Set::stereo(), Set::mono(), false, "stereo to mono" },
            { Set::create5point1(), Set::create5point1(), false, "5.1" },
            { Set::stereo(), Set::quadraphonic(), false, "stereo to quad" },
            { Set::createLCR(), Set::createLCR(), false, "LCR" },
        };
    }
}

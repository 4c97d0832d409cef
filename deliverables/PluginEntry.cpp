#include "core/NerioReverbAudioProcessor.h"

// The framework's standalone shell and VST3 wrapper both create the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NerioReverbAudioProcessor();
}

#pragma once

#include "core/NerioReverbAudioProcessor.h"

#include <vector>

namespace nerio::test
{
    /** The real (plain) value of a parameter, as the engine reads it. */
    inline float plainValue (NerioReverbAudioProcessor& processor, const juce::String& id)
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    /** Sets a parameter from a real value, the way a control or a host would. */
    inline void setPlainValue (NerioReverbAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Every parameter's real value in host order. */
    inline std::vector<float> allPlainValues (NerioReverbAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (plainValue (processor, ranged->getParameterID()));
        return values;
    }
}

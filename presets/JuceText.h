#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tessan::presets
{
    /** The library keeps text as UTF-8 bytes; the framework as juce::String. */
    inline std::string toUtf8 (const juce::String& text) { return text.toStdString(); }

    inline juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    }
} // namespace tessan::presets

#pragma once

#include <juce_core/juce_core.h>

namespace tessan::updates
{
    /** Compares two dot-separated versions component by component: negative
        when a is older than b, 0 when they are the same, positive when a is
        newer. Components of digits only compare as numbers, any other pair as
        text by character codes; a missing component counts as "0". */
    int compareVersions (const juce::String& a, const juce::String& b);
} // namespace tessan::updates

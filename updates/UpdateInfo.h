#pragma once

#include <juce_core/juce_core.h>

namespace tessan::updates
{
    /** The answer of one update check, or the one remembered from an earlier run. */
    struct UpdateInfo
    {
        juce::String productCode;    ///< the product code that was asked for
        juce::String currentVersion; ///< the version of the running product
        juce::String latestVersion;  ///< empty when the endpoint named none
        juce::String pageUrl;        ///< web page of the release; may be empty
        juce::String downloadUrl;    ///< download address for this platform; may be empty
        juce::int64 checkedAtMs = 0; ///< wall-clock time of the successful check (ms since 1970, UTC); 0 = never
    };
} // namespace tessan::updates

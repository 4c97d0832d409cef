#pragma once

#include "editor/CoordinatedSelector.h"

namespace nerio::ui
{
    /** A coordinated selector (the SPACE and ERA rows) whose tooltip is the tip
        of the segment under the mouse, and the selector's own tip outside
        the segments or over a segment without one. */
    class TabTipSelector : public CoordinatedSelector
    {
    public:
        TabTipSelector (juce::RangedAudioParameter& selectorParameter, const juce::StringArray& segmentLabels, juce::StringArray tips);
        ~TabTipSelector() override;

        juce::String getTooltip() override;

    private:
        juce::StringArray segmentTips;
        std::int32_t tipCount;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabTipSelector)
    };
} // namespace nerio::ui

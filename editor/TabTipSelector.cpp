/*
 * Picks a per-segment tooltip by turning the mouse's x position into a segment index, and falls
 * back to the selector's own tooltip everywhere else.
 */
#include "editor/TabTipSelector.h"

namespace nerio::ui
{
    TabTipSelector::TabTipSelector (juce::RangedAudioParameter& selectorParameter, const juce::StringArray& segmentLabels, juce::StringArray tips)
        : CoordinatedSelector (selectorParameter, segmentLabels, false, {}),
          segmentTips (std::move (tips)),
          tipCount (segmentLabels.size())
    {
    }

    TabTipSelector::~TabTipSelector() = default;

    juce::String TabTipSelector::getTooltip()
    {
        const auto p = getMouseXYRelative();
        const auto width = getWidth();

        if (tipCount > 0 && width > 0 && p.x >= 0 && p.x < width && p.y >= 0 && p.y < getHeight())
        {
            // Segments are taken as equal widths: 4 segments, width 200, x = 130 gives 4·130/200 =
            // 2; the product is widened to 64 bits before the division.
            const auto k = juce::jlimit (0, tipCount - 1, (std::int32_t) ((std::int64_t) tipCount * p.x / width));
            if (k < segmentTips.size() && segmentTips[k].isNotEmpty())
                return segmentTips[k];
        }

        return CoordinatedSelector::getTooltip();
    }
} // namespace nerio::ui

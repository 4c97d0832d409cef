#pragma once

#include "kit/FeelSpec.h"
#include "kit/SegmentSelector.h"

#include <cstdint>
#include <functional>

namespace nerio::ui
{
    /** The kit's segment selector with the owner's question hook in front of
        every change: a click, an arrow key or a wheel step asks the hook and
        then sets the parameter as one complete host gesture. A change to the
        segment already selected asks nothing and sends nothing. */
    class CoordinatedSelector : public loom5::glass::SegmentSelector
    {
    public:
        CoordinatedSelector (juce::RangedAudioParameter& parameter, const juce::StringArray& segmentLabels, bool isVertical, const juce::String& captionText);
        ~CoordinatedSelector() override;

        /** The segment the parameter holds now. */
        std::int32_t currentIndex() const;

        /** Asks the hook and, when allowed and enabled, sets segment index as
            one complete host gesture. May delete the selector. */
        void selectIndex (std::int32_t index);

        /** The owner's question hook; may delete the selector. */
        std::function<bool()> coordinationHook;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        std::int32_t limitToSegments (std::int32_t index) const noexcept;

        juce::RangedAudioParameter& parameter;
        std::int32_t segmentCount;
        loom5::ui::WheelStepAccumulator wheelSteps;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoordinatedSelector)
    };
} // namespace nerio::ui

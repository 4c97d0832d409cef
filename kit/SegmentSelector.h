#pragma once

#include "kit/FeelSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace loom5::glass
{
    /** The segment under (x, y) of a selector of this size: -1 outside it or
        in the caption row (17 px when there is a caption), else the cell by
        equal division, never beyond the last one. */
    int selectorSegmentAt (int x, int y, int width, int height, int count, bool vertical, bool hasCaption) noexcept;

    /** A segmented choice bound to one host parameter: a dark track of equal
        cells with labels and an accent pill that glides under the selected
        cell. It never selects by itself: clicks, wheel and arrow keys set the
        parameter as one complete gesture, and the selection shows what the
        parameter reports back. Message thread only; the owner advances the
        pill once per display frame. */
    class SegmentSelector : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        SegmentSelector (juce::RangedAudioParameter& parameter, const juce::StringArray& labels, bool vertical, const juce::String& caption);
        ~SegmentSelector() override;

        /** The pill's accent pair; repaints. */
        void setPillColours (juce::Colour pill, juce::Colour highlight);

        /** One frame of the pill's glide toward the selected cell. */
        void advanceAnimation();

        /** The segment under a point, or -1. */
        int segmentAt (juce::Point<int> point) const noexcept;

        int getSelected() const noexcept { return selected; }
        int getHovered() const noexcept { return hovered; }
        float getShownPosition() const noexcept { return shownPosition; }

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        void paint (juce::Graphics&) override;

    protected:
        /** Sets the parameter to segment index as one complete gesture when it
            differs from the selection (a target beyond either end is taken to
            that end). */
        void selectAsGesture (int index);

    private:
        void parameterChanged (float value);
        int lastIndex() const noexcept { return juce::jmax (labels.size() - 1, 0); }

        juce::StringArray labels;
        bool vertical;
        juce::String caption;
        int selected = 0;
        int hovered = -1;
        float shownPosition = 0.0f;
        juce::Colour pillColour { 0xffff4a2b };
        juce::Colour pillHighlight { 0xffff7d57 };
        ui::WheelStepAccumulator wheel;
        juce::ParameterAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentSelector)
    };
} // namespace loom5::glass

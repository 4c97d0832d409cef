#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace loom5::ui
{
    /** The separator of a titled tip: space, em dash, space. */
    juce::String tooltipTitleSeparator();

    /** The tip's text laid out for a card: a name before a separator that
        starts within the first 48 characters (not at the very start) in bold
        bright text, the separator and the rest in regular grey; wrapped by
        word at the given width. */
    juce::TextLayout layoutTooltipText (const juce::String& text, float maxWidth);

    /** Where a card of this size goes for a mouse at p inside the parent
        area: beside the pointer, away from the nearer edges, pushed fully
        inside the area and cut to its size. */
    juce::Rectangle<int> placeTooltip (int width, int height, juce::Point<int> p, juce::Rectangle<int> area);

    /** Dark rounded tooltip cards that wrap at 316 px and place themselves
        beside the mouse. Everything else is the V4 default. */
    class GlassTooltipLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePosition, juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    };

    /** A tooltip window inside its parent component (not on the desktop),
        drawn by its own glass tooltip look-and-feel. Message thread only. */
    class GlassTooltipWindow : public juce::TooltipWindow
    {
    public:
        GlassTooltipWindow (juce::Component* parent, int delayMs);
        ~GlassTooltipWindow() override;

    private:
        GlassTooltipLookAndFeel lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassTooltipWindow)
    };
} // namespace loom5::ui

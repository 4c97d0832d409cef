/*
 * Draws the parameter value box: a rounded background with inset shading, and an outline whose
 * colour and width show error, focus or hover. On top go the optional caption, a "!" marker while
 * typed text is refused, and the value text when not editing. The layout comes from the same
 * valueEntryLayout::layoutFor arguments that resized passes for the editor, so drawn text and the
 * text field line up.
 */
#include "kit/ParameterValueEntry.h"

#include "kit/GlassFont.h"
#include "kit/ValueEntryLayout.h"

namespace loom5::ui
{
    using loom5::glass::glassFont;

    namespace
    {
        const juce::Colour invalidOutline { 0xffff8677 };
    }

    void ParameterValueEntry::paint (juce::Graphics& g)
    {
        // The box is one pixel smaller than the component and offset by half a pixel, so the
        // outline falls on whole pixels inside the bounds; jmax keeps an empty component from
        // giving a negative size.
        const auto w = static_cast<float> (juce::jmax (0, getWidth() - 1));
        const auto h = static_cast<float> (juce::jmax (0, getHeight() - 1));
        const juce::Rectangle<float> box { 0.5f, 0.5f, w, h };

        g.setColour (backgroundColour);
        g.fillRoundedRectangle (box, 4.0f);

        // A shade under the top edge and a faint light along the bottom: the box sits in the panel.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (71)));
        g.drawLine (4.5f, 1.5f, w - 3.5f, 1.5f);
        g.setColour (textColour.withAlpha (static_cast<juce::uint8> (13)));
        g.drawLine (4.5f, h - 0.5f, w - 3.5f, h - 0.5f);

        // With true, focus held by the child text editor counts too, so the box keeps its focused
        // outline while typing.
        const auto focused = hasKeyboardFocus (true);
        // Error outranks focus, and focus outranks hover: a refused value keeps its error outline
        // even while the user types in the box.
        const auto outline = invalid   ? invalidOutline
                             : focused ? accentColour
                                       : textColour.withAlpha (isMouseOver (true) ? 0.45f : 0.16f);
        g.setColour (outline);
        g.drawRoundedRectangle (box, 4.0f, invalid || focused ? 1.4f : 1.0f);

        const auto layout = valueEntryLayout::layoutFor (getWidth(), getHeight(), scale, showCaption, invalid);
        const auto enabled = isEnabled();

        if (showCaption)
        {
            g.setColour (textColour.withAlpha (enabled ? 0.65f : 0.3f));
            g.setFont (glassFont (10.0f * scale, false).withExtraKerningFactor (0.06f));
            g.drawText (name.toUpperCase(), layout.caption, juce::Justification::centredLeft, true);
        }

        if (invalid)
        {
            g.setColour (textColour);
            g.setFont (glassFont (12.0f * scale, false));
            g.drawText ("!", layout.marker, juce::Justification::centred, false);
        }

        // While editing, the text editor child shows the text, so drawing the value as well would
        // show it twice.
        if (! editing)
        {
            g.setColour (enabled ? textColour : textColour.withAlpha (0.4f));
            g.setFont (glassFont (14.0f * scale, false));
            g.drawText (valueToText (value), layout.value, juce::Justification::centredLeft, true);
        }
    }
} // namespace loom5::ui

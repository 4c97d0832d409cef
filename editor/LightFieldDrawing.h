#pragma once

#include "kit/GlassFont.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** Small drawing helpers shared by the light field's painting files. */
namespace nerio::ui::lightFieldDrawing
{
    inline const juce::Colour gridMajor { 0xff272c35 };
    inline const juce::Colour gridMinor { 0xff1a1e25 };

    /** c with its alpha replaced by a (0..1, clamped, rounded to a byte). */
    inline juce::Colour at (juce::Colour c, float a)
    {
        return c.withAlpha ((juce::uint8) std::lround (juce::jlimit (0.0f, 1.0f, a) * 255.0f));
    }

    inline juce::Font font (float height, bool bold, float kerning = 0.0f)
    {
        return loom5::glass::glassFont (height, bold).withExtraKerningFactor (kerning);
    }

    /** Curved joints and butt ends, as every stroke of the field. */
    inline juce::PathStrokeType stroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
    }

    /** Seconds as the field writes them: two decimals below 10 s, else one. */
    inline juce::String secondsText (float seconds)
    {
        return juce::String (seconds, seconds < 10.0f ? 2 : 1);
    }
} // namespace nerio::ui::lightFieldDrawing

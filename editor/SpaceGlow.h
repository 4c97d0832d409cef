#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nerio::ui
{
    /** The recipe of one space background: the strength of each layer (0 or
        less leaves it out), the floor glow's hue shift as a fraction of the
        colour circle, and the glow's centre as fractions of the area. */
    struct GlowProfile
    {
        float wash = 0.0f;
        float mainGlow = 0.0f;
        float floorGlow = 0.0f;
        float floorHueShift = 0.0f;
        float horizon = 0.0f;
        float cornerShade = 0.0f;
        float grain = 0.0f;
        float centreX = 0.5f;
        float centreY = 0.5f;
        float innerGlow = 0.0f;
    };

    /** The two colours a glow derives from its accent: mix, the accent lifted
        in brightness and blended 40 % toward a paler accent, and warm, mix
        tinted toward a warm accent's hue. */
    struct GlowColours
    {
        juce::Colour mix;
        juce::Colour warm;
    };

    GlowColours glowColoursFor (juce::Colour accent);

    /** base pulled toward the hue of a warm reference (reds, oranges,
        yellows and magentas near red) and saturated; base unchanged for any
        other reference. The result is opaque. */
    juce::Colour warmTint (juce::Colour reference, juce::Colour base);

    /** Paints a space's background into area: wash, main glow, inner glow,
        floor glow and horizon in the accent (scaled by strength, 0..1), then
        always the corner shade and the grain of the profile. Expensive: meant
        for rendering cached background images, not for every frame. */
    void drawSpaceGlow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent, const GlowProfile& profile, float strength);

    /** Darkens the four corners of area a little (strength, at most 0.2 counts). */
    void drawCornerShade (juce::Graphics& g, juce::Rectangle<float> area, float strength);

    /** A fixed film grain over area at opacity (at most 0.012 counts); the same
        pattern on every call. */
    void drawGrain (juce::Graphics& g, juce::Rectangle<float> area, float opacity);
} // namespace nerio::ui

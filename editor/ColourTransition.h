#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nerio::ui
{
    /** A cross-fade from one colour to another through the HSB colour space,
        the shorter way round the colour circle, along the easing curve. A
        plain value: the owner advances elapsed by the frame time and asks for
        the colour of the moment. */
    struct ColourTransition
    {
        /** Shows c at once and ends any fade. */
        void jumpTo (juce::Colour c);

        /** Fades from the colour of the moment to c over durationMs; nothing
            when c is already the target, a jump when durationMs <= 0. A grey
            end takes the other end's hue, so no other hues flash by. */
        void startTo (juce::Colour c, float durationMs);

        /** The colour now: the target once the fade is over. */
        juce::Colour current() const;

        juce::Colour target { 0x00000000 };
        float fromHue = 0.0f, fromSaturation = 0.0f, fromBrightness = 0.0f, fromAlpha = 1.0f;
        float toHue = 0.0f, toSaturation = 0.0f, toBrightness = 0.0f, toAlpha = 1.0f;
        /** Signed hue distance, within -0.5..0.5. */
        float hueDelta = 0.0f;
        /** Length of the fade in milliseconds; 0 = no fade. */
        float duration = 0.0f;
        /** Milliseconds since the fade began. */
        float elapsed = 0.0f;
    };
} // namespace nerio::ui

/*
 * Cross-fades colours in HSB. startTo takes the colour of the moment as the start and the target's
 * components as the end, and current eases between them by elapsed over duration. jumpTo makes
 * both ends one colour and ends the fade.
 */
#include "editor/ColourTransition.h"

#include "editor/EaseOutCurve.h"

namespace nerio::ui
{
    namespace
    {
        // Saturation below this counts as grey, whose hue carries no meaning.
        constexpr float greySaturation = 0.001f;

        /** A colour from hue, saturation, brightness and a 0..1 alpha, whose
            byte is rounded half away from zero. */
        juce::Colour colourFromHsba (float hue, float saturation, float brightness, float alpha)
        {
            const auto alphaByte = (juce::uint8) std::lround (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f);
            return juce::Colour (hue, saturation, brightness, alphaByte);
        }
    } // namespace

    void ColourTransition::jumpTo (juce::Colour c)
    {
        target = c;
        fromHue = toHue = c.getHue();
        fromSaturation = toSaturation = c.getSaturation();
        fromBrightness = toBrightness = c.getBrightness();
        fromAlpha = toAlpha = c.getFloatAlpha();
        hueDelta = duration = elapsed = 0.0f;
    }

    void ColourTransition::startTo (juce::Colour c, float durationMs)
    {
        if (c == target)
            return;

        if (durationMs <= 0.0f)
        {
            jumpTo (c);
            return;
        }

        const auto now = current();
        fromHue = now.getHue();
        fromSaturation = now.getSaturation();
        fromBrightness = now.getBrightness();
        fromAlpha = now.getFloatAlpha();

        target = c;
        toHue = c.getHue();
        toSaturation = c.getSaturation();
        toBrightness = c.getBrightness();
        toAlpha = c.getFloatAlpha();

        // When exactly one end is grey, it takes the other end's hue, so the fade changes only
        // saturation, brightness and alpha.
        if (toSaturation < greySaturation && fromSaturation >= greySaturation)
            toHue = fromHue;
        else if (fromSaturation < greySaturation && toSaturation >= greySaturation)
            fromHue = toHue;

        // Wrapped into -0.5..0.5 for the shorter way round: from 0.9 to 0.1 gives -0.8, plus one
        // turn is 0.2, rising through 1.0.
        hueDelta = toHue - fromHue;
        if (hueDelta > 0.5f)
            hueDelta -= 1.0f;
        else if (hueDelta < -0.5f)
            hueDelta += 1.0f;

        duration = durationMs;
        elapsed = 0.0f;
    }

    juce::Colour ColourTransition::current() const
    {
        // Covers no fade at all (duration 0) and a finished one.
        if (! (duration > 0.0f && elapsed < duration))
            return target;

        const auto e = easeOutCurve (elapsed / duration);
        // The short way can cross 0 or 1; adding or removing one turn brings the hue back, so 0.9
        // + 0.2 becomes 0.1.
        auto hue = fromHue + hueDelta * e;
        if (hue < 0.0f)
            hue += 1.0f;
        else if (hue >= 1.0f)
            hue -= 1.0f;

        return colourFromHsba (hue,
                               fromSaturation + (toSaturation - fromSaturation) * e,
                               fromBrightness + (toBrightness - fromBrightness) * e,
                               fromAlpha + (toAlpha - fromAlpha) * e);
    }
} // namespace nerio::ui

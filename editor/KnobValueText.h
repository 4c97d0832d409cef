#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace nerio::ui
{
    /** A knob's value as text: "Hz" switches to " kHz" with three decimals
        from 1000 on (two decimals below); any other unit takes 0, 1 or 3
        decimals by the range's interval (>= 1, >= 0.099, smaller), never shows
        a negative zero, and ends with " " + unit (nothing for no unit).
        Trailing zeros after the point go. A displayMaximum above 0 caps the
        value shown. */
    juce::String formatKnobValue (double value, const juce::String& unit, double interval, double displayMaximum);

    /** Typed text to a knob's value: "k" or "kHz" multiply a Hz value by 1000,
        a millisecond knob takes seconds and a seconds knob milliseconds, and
        the unit itself may be typed (any case). No value for text that does
        not parse, and, when displayMaximum is above 0, for a value above it
        that still lies within the range's end (values beyond the end are
        left to the range check, which names the limits). */
    std::optional<float> parseKnobValue (const juce::String& text, const juce::String& unit, double displayMaximum, double rangeEnd);
} // namespace nerio::ui

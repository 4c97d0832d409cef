/*
 * Turns knob values into display text and typed text back into values, converting between Hz and
 * kHz and between seconds and milliseconds. Formatting caps the value, picks the decimals, prints
 * in the C locale and trims trailing zeros. Parsing trims the text, rescales a typed alternate
 * unit, then rejects values that fall between the shown maximum and the range's end.
 */
#include "editor/KnobValueText.h"

#include "editor/DecayAsPlayed.h"

#include "kit/ValueText.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace nerio::ui
{
    namespace
    {
        /** Fixed point in the C locale (a host may run with a decimal comma),
            trailing zeros and then a bare point removed. */
        juce::String fixedPoint (double value, int decimals)
        {
            std::ostringstream out;
            out.imbue (std::locale::classic());
            out.setf (std::ios::fixed);
            out.precision (decimals);
            out << value;

            auto text = juce::String (out.str());
            // Trimming only happens when there is a point, so a whole number keeps its zeros:
            // "100" stays "100", while 2.500 becomes "2.5" and 3.000 becomes "3".
            if (text.containsChar ('.'))
                text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
            return text;
        }

        // An empty parse stays empty, and a product that overflows to infinity, such as a huge
        // typed number times 1000, also yields no value.
        std::optional<float> scaled (std::optional<float> parsed, float factor)
        {
            if (! parsed.has_value())
                return std::nullopt;

            const auto result = *parsed * factor;
            return std::isfinite (result) ? std::optional<float> (result) : std::nullopt;
        }

        std::optional<float> parseWithUnit (const juce::String& t, const juce::String& unit)
        {
            using loom5::ui::parseValueText;

            if (unit == "Hz")
            {
                if (t.endsWithIgnoreCase ("kHz"))
                    return scaled (parseValueText (t, "kHz"), 1000.0f);
                // Both "12k" and "12 kHz" give 12000 on a Hz knob.
                if (t.endsWithIgnoreCase ("k"))
                    return scaled (parseValueText (t, "k"), 1000.0f);
            }
            else if (unit == "ms")
            {
                // "ms" also ends in "s", so without this exclusion every millisecond entry would
                // be read as seconds and multiplied by 1000.
                if (t.endsWithIgnoreCase ("s") && ! t.endsWithIgnoreCase ("ms"))
                    return scaled (parseValueText (t, "s"), 1000.0f);
            }
            else if (unit == "s")
            {
                if (t.endsWithIgnoreCase ("ms"))
                    return scaled (parseValueText (t, "ms"), 0.001f);
            }

            // The knob's own unit or a bare number, such as "440" or "440 Hz".
            return parseValueText (t, unit);
        }
    } // namespace

    juce::String formatKnobValue (double value, const juce::String& unit, double interval, double displayMaximum)
    {
        value = limitToDisplayMaximum (value, displayMaximum);

        // 1500 Hz gives "1.5 kHz" and 440 Hz gives "440 Hz".
        if (unit == "Hz")
            return value >= 1000.0 ? fixedPoint (value / 1000.0, 3) + " kHz" : fixedPoint (value, 2) + " Hz";

        const auto decimals = interval >= 1.0 ? 0 : (interval >= 0.099 ? 1 : 3);
        // A value that would round to zero at this precision is set to exact zero, so that it is
        // not printed as "-0". With 3 decimals the cutoff is 0.0005, so -0.0004 prints as "0".
        if (std::abs (value) < 0.5 * std::pow (10.0, -decimals))
            value = 0.0;

        return fixedPoint (value, decimals) + (unit.isEmpty() ? juce::String() : " " + unit);
    }

    std::optional<float> parseKnobValue (const juce::String& text, const juce::String& unit, double displayMaximum, double rangeEnd)
    {
        const auto value = parseWithUnit (text.trim(), unit);

        // Compared as the float the box holds: typing the shown maximum itself
        // ("1.2" for 1.2) must pass, though 1.2f lies a hair above 1.2.
        if (value.has_value() && displayMaximum > 0.0 && *value > (float) displayMaximum && *value <= (float) rangeEnd)
            return std::nullopt;

        return value;
    }
} // namespace nerio::ui

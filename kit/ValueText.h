#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace loom5::ui
{
    /** Typed text to a number: white space trimmed, an optional unit suffix
        (compared without regard to case) cut off, then the whole rest read as a
        floating-point number in the C locale. No value for an empty text, for
        characters left after the number, for a range error, and for anything
        that is not finite or does not fit a float. */
    std::optional<float> parseValueText (const juce::String& text, const juce::String& suffix);
} // namespace loom5::ui

/*
 * Builds every kit font from the default sans-serif typeface, picking bold or regular by style
 * name.
 */
#include "kit/GlassFont.h"

namespace loom5::glass
{
    juce::Font glassFont (float height, bool bold)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain)
            .withTypefaceStyle (bold ? "Bold" : "Regular");
    }
} // namespace loom5::glass

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace loom5::glass
{
    /** The one place where the kit and the editor make a font: the default
        typeface at the given height, style "Bold" or "Regular". */
    juce::Font glassFont (float height, bool bold);
} // namespace loom5::glass

/*
 * Passes fixed step sizes and the given default to knobFeel.
 */
#include "editor/DefaultFeel.h"

#include "editor/KnobFeel.h"

namespace nerio::ui
{
    loom5::ui::FeelSpec makeDefaultFeel (double defaultValue)
    {
        return knobFeel (0, 0.02, 0.005, 0.0, defaultValue);
    }
} // namespace nerio::ui

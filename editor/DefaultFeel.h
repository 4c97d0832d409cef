#pragma once

#include "kit/FeelSpec.h"

namespace nerio::ui
{
    /** The feel of a plain knob: steps of 2 % of the travel (0.5 % fine), a
        tenth of the movement for a fine drag, no snapping, and a double-click
        back to defaultValue. */
    loom5::ui::FeelSpec makeDefaultFeel (double defaultValue);
} // namespace nerio::ui

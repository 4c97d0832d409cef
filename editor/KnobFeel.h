#pragma once

#include "kit/FeelSpec.h"

#include <cstdint>

namespace nerio::ui
{
    /** The feel of one of the product's knobs: its stepping grid (mode, coarse
        and fine step, anchor), its drag snapping grid and detent, and its
        default; every knob drags a tenth as far when fine, catches within 0.15
        of a snap point and resets on a double-click. */
    inline loom5::ui::FeelSpec knobFeel (std::int32_t mode, double step, double fineStep, double anchor, double defaultValue, double snapInterval = 0.0, double detentTolerance = 0.0)
    {
        loom5::ui::FeelSpec feel;
        feel.mode = mode;
        feel.step = step;
        feel.fineStep = fineStep;
        feel.anchor = anchor;
        feel.fineDragScale = 0.1;
        feel.snapInterval = snapInterval;
        feel.snapTolerance = 0.15;
        feel.detentValue = 0.0;
        feel.detentTolerance = detentTolerance;
        feel.doubleClickResets = true;
        feel.defaultValue = defaultValue;
        return feel;
    }

    /** A linear knob in value units: steps of 5 (1 fine) from 0. */
    inline loom5::ui::FeelSpec linearKnobFeel (double defaultValue) { return knobFeel (1, 5.0, 1.0, 0.0, defaultValue); }
} // namespace nerio::ui

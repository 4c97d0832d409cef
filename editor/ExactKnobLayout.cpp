/*
 * Computes where an exact knob's slider, value box and caption go from its size and scale, inside
 * a 2-pixel margin on each side.
 */
#include "editor/ExactKnobLayout.h"

#include "kit/KitMath.h"

namespace nerio::ui
{
    namespace
    {
        int rounded (float x)
        {
            return (int) loom5::ui::roundHalfAway ((double) x);
        }
    } // namespace

    ExactKnobLayout layoutExactKnob (int width, int height, float s, bool utility)
    {
        // Parts start at x = 2 and get width - 4; negative sizes clamp to 0.
        const auto w = juce::jmax (0, width - 4);
        const auto h = juce::jmax (0, height);
        const auto boxScale = juce::jmax (s, 0.95f);
        ExactKnobLayout layout;

        if (utility)
        {
            // The knob is at least 36 high but never taller than the component. kk is the width it
            // really gets, and a narrower kk centres the knob with a negative offset.
            const auto k = juce::jmin (juce::jmax (36, rounded (46.0f * s)), h);
            const auto kk = juce::jmin (w, k);
            layout.slider = { 2 + (kk - k) / 2, (h - k) / 2, k, k };

            const auto rest = w - kk;
            const auto gap = juce::jmin (2, rest);
            const auto block = rounded (43.0f * boxScale);
            const auto cap = juce::jmin (rounded (17.0f * boxScale), block);
            // Example at scale 1: knob 46, a 43-high block centred vertically, with the caption 17
            // high and the box 26 high under it.
            layout.caption = { kk + 2 + gap, (h - block) / 2, rest - gap, cap };
            layout.valueBox = { layout.caption.getX(), layout.caption.getY() + cap, rest - gap, block - cap };
            return layout;
        }

        const auto cap = juce::jmin (rounded (17.0f * s), h);
        layout.caption = { 2, 0, w, cap };

        const auto box = rounded (26.0f * boxScale);
        // The knob takes what is left. When the box does not fit, knobHeight is 0 and the box
        // keeps its full height, shifted up by (eb - box) / 2.
        const auto eb = juce::jmin (box, h - cap);
        const auto knobHeight = h - cap - eb;
        const auto boxWidth = juce::jmin (rounded (96.0f * s), w);
        // Example: 100 × 120 at scale 1 gives w 96, caption 17, knob 77, and the box at y 94, 96
        // wide.
        layout.valueBox = { 2 + (w - boxWidth) / 2, cap + knobHeight + (eb - box) / 2, boxWidth, box };
        layout.slider = { 2, cap, w, knobHeight };
        return layout;
    }
} // namespace nerio::ui

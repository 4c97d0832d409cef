#include "editor/EaseOutCurve.h"

#include <juce_core/juce_core.h>

namespace nerio::ui
{
    float easeOutCurve (float x) noexcept
    {
        const auto a = juce::jlimit (0.0f, 1.0f, x);
        auto t = a;

        // Invert the curve's x(t) by Newton's method; x'(t) never falls below
        // 0.47 on 0..1, so four steps are far below a pixel of error.
        for (int i = 0; i < 4; ++i)
        {
            const auto curveX = ((0.58f * t - 0.06f) * t + 0.48f) * t;
            const auto slope = (1.74f * t - 0.12f) * t + 0.48f;
            t -= (curveX - a) / slope;
        }

        t = juce::jlimit (0.0f, 1.0f, t);
        const auto rest = 1.0f - t;
        return 1.0f - rest * rest * rest;
    }
} // namespace nerio::ui

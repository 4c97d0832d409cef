#pragma once

namespace nerio::ui
{
    /** The interface's one easing: a cubic Bezier timing curve with control
        points (0.16, 1) and (0.3, 1), fast at first and settling gently. The
        input is limited to 0..1 first; the result lies in 0..1. */
    float easeOutCurve (float x) noexcept;
} // namespace nerio::ui

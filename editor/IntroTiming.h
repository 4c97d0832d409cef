#pragma once

#include <cstdint>

namespace nerio::ui
{
    /** The timing of the editor's intro: groups of controls fade and slide in
        one after another, and the background follows once 30 % of the intro
        has passed. A plain value advanced by the owner's frame refresh. */
    struct IntroTiming
    {
        float staggerMs = 40.0f;
        float durationMs = 280.0f;
        float slidePx = 8.0f;
        /** 0 = finished, 1 = waiting to start, 2 or more = running. */
        std::int32_t phase = 0;
        std::int32_t groupCount = 1;
        float elapsedMs = 0.0f;

        /** How far group index has come in, 0..1. */
        float groupProgress (std::int32_t index) const noexcept;

        /** How far group index still sits below its place, in pixels. */
        float slideOffset (std::int32_t index) const noexcept;

        /** How far the background has come in, 0..1. */
        float backgroundProgress() const noexcept;
    };
} // namespace nerio::ui

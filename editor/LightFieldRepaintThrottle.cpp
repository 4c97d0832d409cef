/*
 * Counts frames so the field repaints every frame while live or changing, for six frames after a
 * change, and once in 120 otherwise.
 */
#include "editor/LightFieldRepaintThrottle.h"

#include <algorithm>
#include <cmath>

namespace nerio::ui
{
    bool LightFieldRepaintThrottle::noteSpectrum (float largestDisplayLevel, bool reducedEffects) noexcept
    {
        silentFrames = largestDisplayLevel > 0.003f ? 0 : silentFrames + 1;
        return ! reducedEffects && silentFrames < silentFramesBeforeIdle;
    }

    void LightFieldRepaintThrottle::noteShown (const LightFieldShownValues& shown, bool reducedEffects) noexcept
    {
        // With reduced effects the duck depth may wobble more before the field
        // spends a repaint on it.
        const auto duckThreshold = reducedEffects ? 0.05f : 0.003f;

        // lastShown starts far out of range, so the first call always marks a change.
        if (std::abs (shown.decay - lastShown[0]) > 0.0005f
            || std::abs (shown.mix - lastShown[1]) > 0.05f
            || std::abs (shown.duck - lastShown[2]) > duckThreshold
            || std::abs (shown.freeze - lastShown[3]) > 0.003f
            || shown.bypass != lastShownBypass)
        {
            markChanged();
        }

        lastShown = { shown.decay, shown.mix, shown.duck, shown.freeze };
        lastShownBypass = shown.bypass;
    }

    bool LightFieldRepaintThrottle::finishFrame (bool keepAwake) noexcept
    {
        if (keepAwake)
            framesSinceChange = 0;

        // Capping at fastRepaintFrames keeps the counters from overflowing; a reset counter reads
        // 1..6 over the next six frames, which all repaint.
        framesSinceChange = std::min (framesSinceChange, fastRepaintFrames) + 1;
        framesSinceOwnChange = std::min (framesSinceOwnChange, fastRepaintFrames) + 1;

        if (framesSinceChange <= fastRepaintFrames)
        {
            idleFrames = 0;
            return true;
        }

        if (++idleFrames >= idleRepaintInterval)
        {
            idleFrames = 0;
            return true;
        }

        return false;
    }
} // namespace nerio::ui

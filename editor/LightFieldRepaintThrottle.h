#pragma once

#include <array>

namespace nerio::ui
{
    /** What the light field shows besides the spectrum, as the frame saw it. */
    struct LightFieldShownValues
    {
        float decay = 2.0f;  // seconds
        float mix = 25.0f;   // percent
        float duck = 0.0f;   // duck depth / 24 dB, 0..1
        float freeze = 0.0f; // freeze crossfade, 0..1
        bool bypass = false;
    };

    /** Decides, once per frame, whether the light field repaints: every frame
        while a signal plays or the user handles the field, the six frames after
        any visible change, and otherwise once every 120 frames. A field that
        has seen 200 silent frames in a row counts as idle. Plain value type. */
    class LightFieldRepaintThrottle
    {
    public:
        static constexpr int fastRepaintFrames = 6;
        static constexpr int idleRepaintInterval = 120;
        static constexpr int silentFramesBeforeIdle = 200;

        /** Counts silent frames from the largest display level; returns whether
            the spectrum is live (not reduced, and not silent for 200 frames). */
        bool noteSpectrum (float largestDisplayLevel, bool reducedEffects) noexcept;

        /** Marks a change when a shown value moved visibly since the last frame. */
        void noteShown (const LightFieldShownValues& shown, bool reducedEffects) noexcept;

        /** Ends the frame; true when the field should repaint. keepAwake: the
            spectrum is live and not bypassed, or the user is handling the field. */
        bool finishFrame (bool keepAwake) noexcept;

        /** Something visible changed outside the shown values (palette, fades, a step). */
        void markChanged() noexcept { framesSinceChange = framesSinceOwnChange = 0; }

        /** Whether this frame is one of the six after a change of something
            besides the live spectrum (a shown value, the palette, the fades):
            the whole field repaints then, while a playing spectrum alone only
            repaints the rows it reaches. */
        bool isSettlingChange() const noexcept { return framesSinceOwnChange <= fastRepaintFrames; }

        /** Counts the field as silent from now on (the spectrum was switched off). */
        void startSilent() noexcept { silentFrames = silentFramesBeforeIdle + 32; }

        int getSilentFrames() const noexcept { return silentFrames; }

    private:
        int framesSinceChange = 0;
        int framesSinceOwnChange = 0; // as framesSinceChange, but a live spectrum does not count
        int idleFrames = 0;
        int silentFrames = 0;
        std::array<float, 4> lastShown { -1.0e9f, -1.0e9f, -1.0e9f, -1.0e9f };
        bool lastShownBypass = false;
    };
} // namespace nerio::ui

#pragma once

/** Twelve seeded taps per channel, per space, scaled by size.
    (Placeholder: silent until the early reflections land.) */
class EarlyReflections
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; setSpace (0, 1.0f); snapTaps(); }

    /** Called every block: computes the tap targets for the space and size (0.5..2). */
    void setSpace (int space, float sizeScale) noexcept { (void) space; (void) sizeScale; }

    /** Taps jump to their targets. */
    void snapTaps() noexcept {}

    void clear() noexcept {}

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        (void) inL;
        (void) inR;
        outL = 0.0f;
        outR = 0.0f;
    }

private:
    double sampleRate = 48000.0;
};

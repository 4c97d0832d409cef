#pragma once

/** The gated multi-tap tank of the Nonlin space. (Placeholder: silent until it lands.) */
class NonlinTank
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; clear(); }
    void clear() noexcept {}

    /** window in seconds, slope -1..1 (bloom 0 rises, 100 falls). */
    void setShape (float window, float slope) noexcept { (void) window; (void) slope; }

    /** The engine sets these every block while the tank sounds: first two, last two. */
    void setInputAllpassCoefficients (float firstTwo, float lastTwo) noexcept { (void) firstTwo; (void) lastTwo; }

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

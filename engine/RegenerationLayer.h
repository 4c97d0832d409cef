#pragma once

#include "engine/Biquad.h"
#include "engine/DcBlocker.h"
#include "engine/GrainPitchShifter.h"
#include "engine/SignalMath.h"
#include "engine/TankParameters.h"

/** The Nerio space's regeneration inside an eight-line tank: the mean of the
    tank's lines is pitch-shifted, band-limited, tilted, partly fed back into
    itself and handed back to the tank as an injection. Silent (and skipped)
    unless the tank's parameters switch it on. */
class RegenerationLayer
{
public:
    /** Band decays up to this leave the send alone; longer ones hold it so
        that the tail still falls at every setting (see setParameters). */
    static constexpr float safeDecaySeconds = 7.5f;

    /** Sizes the shifter's buffer and designs the fixed filters. Allocates. */
    void prepare (double newSampleRate);

    /** Zeroes the shifter, the filter states, the DC blocker and the feedback. */
    void clear() noexcept;

    /** Once per block: interval, tilt, send and feedback; freeze fades both
        send and feedback out so a frozen tail stops shifting. */
    void setParameters (const TankParameters& p) noexcept;

    /** One sample: takes the mean of the tank's eight line taps of the previous
        sample and returns the injection (0 while idle, state untouched). */
    /** False while process() returns 0 and leaves every state alone. */
    bool isActive() const noexcept { return sendAmount > 0.0001f || feedbackAmount > 0.0001f; }

    NERIO_LANES_INLINE float process (float lineMean) noexcept
    {
        if (! isActive())
            return 0.0f;

        float s = shifter.process (sendAmount * lineMean + feedbackAmount * regenLast);
        s = highPass.process (s);
        s = lowShelf.process (s);
        s = highShelf.process (s);
        s = lowPass.process (s);

        const float y = dcBlocker.process (s);
        regenLast = nerio::dsp::flushTiny (y);
        return 0.7f * y;
    }

    float getSendAmount() const noexcept { return sendAmount; }
    float getFeedbackAmount() const noexcept { return feedbackAmount; }

private:
    GrainPitchShifter shifter;
    Biquad highPass, lowPass, lowShelf, highShelf;
    DcBlocker dcBlocker;
    float regenLast = 0.0f;
    float sendAmount = 0.0f;
    float feedbackAmount = 0.0f;
    double sampleRate = 48000.0;
};

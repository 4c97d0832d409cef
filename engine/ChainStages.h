#pragma once

#include "engine/LinearRamp.h"
#include "engine/OnePole.h"
#include "engine/SignalMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

/** The small stages of the engine's chain around the tanks. Each is a value
    type: set…() once per block (recomputing only when its inputs moved),
    process…() per sample, clear() on a reset. */

/** A peak follower of the input that turns down the wet signal by up to
    24 dB × amount. The amount glides over 30 ms: with the envelope up, a step
    of it is a step of the wet level. */
class Ducker
{
public:
    void set (double sampleRate, float attackMs, float releaseMs, float amountPercent) noexcept
    {
        if (sampleRate != rate || attackMs != attackInput)
            attack = nerio::dsp::onePoleCoefficientForTime (attackMs * 0.001, sampleRate);
        if (sampleRate != rate || releaseMs != releaseInput)
            release = nerio::dsp::onePoleCoefficientForTime (releaseMs * 0.001, sampleRate);

        const bool newRate = sampleRate != rate;
        rate = sampleRate;
        attackInput = attackMs;
        releaseInput = releaseMs;
        depthScale.setTarget (amountPercent * 0.01f * 24.0f);

        if (newRate)
            depthScale.reset (static_cast<std::int32_t> (0.03 * sampleRate));
    }

    /** The wet gain for this sample, from the larger absolute input sample. */
    float process (float inAbs) noexcept
    {
        envelope += (inAbs - envelope) * (inAbs > envelope ? attack : release);
        depthScale.next();
        const float depth = currentDb();
        return depth > 0.01f ? std::pow (10.0f, -depth * 0.05f) : 1.0f;
    }

    /** The reduction in decibels the envelope asks for now. */
    float currentDb() const noexcept { return std::clamp (4.0f * envelope, 0.0f, 1.0f) * depthScale.getCurrent(); }

    void clear() noexcept { envelope = 0.0f; }

private:
    float envelope = 0.0f;
    float attack = 1.0f, release = 1.0f;
    LinearRamp depthScale;   // decibels at full envelope
    double rate = 0.0;
    float attackInput = -1.0f, releaseInput = -1.0f;
};

/** The 80 ms smoother of the freeze switch; its complement keeps new input
    out of the tanks while they hold. */
class FreezeFade
{
public:
    void prepare (double sampleRate) noexcept
    {
        coefficient = nerio::dsp::onePoleCoefficientForTime (0.08, sampleRate);
        state = 0.0f;
    }

    /** Advances toward the switch and returns the share of input that still reaches the tanks. */
    float process (float goal) noexcept
    {
        state += (goal - state) * coefficient;
        return 1.0f - state;
    }

    float amount() const noexcept { return state; }
    void clear() noexcept { state = 0.0f; }

private:
    float state = 0.0f;
    float coefficient = 1.0f;
};

/** The older eras' dulled top: two one-poles per channel in front of the
    reverb and two behind it (15 kHz Classic, 10 kHz Vintage, off Modern).
    Switching in, out or between eras fades over 30 ms (the filtered share
    and the coefficient glide), since a jump to or from a filtered signal
    clicks. */
class EraColour
{
public:
    void prepare (double sampleRate) noexcept
    {
        rate = sampleRate;
        const auto length = static_cast<std::int32_t> (0.03 * sampleRate);

        for (auto* stage : { &pre, &post })
        {
            stage->share.setTarget (0.0f);
            stage->share.reset (length);
            stage->coefficient.setTarget (nerio::dsp::onePoleCoefficientForFrequency (20000.0, sampleRate));
            stage->coefficient.reset (length);
        }

        snapNext = true;
    }

    void set (std::int32_t era) noexcept
    {
        const bool on = era > 0;
        const float c = on ? nerio::dsp::onePoleCoefficientForFrequency (era == 1 ? 15000.0 : 10000.0, rate) : 0.0f;

        for (auto* stage : { &pre, &post })
        {
            if (on)
            {
                stage->coefficient.setTarget (c);

                // Fading in from nothing: the colour starts as it is meant to be.
                if (! stage->active())
                    stage->coefficient.reset (static_cast<std::int32_t> (0.03 * rate));
            }

            stage->share.setTarget (on ? 1.0f : 0.0f);

            // Just prepared: the era is there from the first sample.
            if (snapNext)
            {
                stage->share.reset (static_cast<std::int32_t> (0.03 * rate));
                stage->coefficient.reset (static_cast<std::int32_t> (0.03 * rate));
            }
        }

        snapNext = false;
    }

    /** True while the colour is on or still fading. */
    bool isOn() const noexcept { return pre.active() || post.active(); }

    void processPre (float& left, float& right) noexcept { pre.run (left, right); }
    void processPost (float& left, float& right) noexcept { post.run (left, right); }

    void clear() noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            pre.poles[i].clear();
            post.poles[i].clear();
        }
    }

private:
    struct Stage
    {
        OnePole poles[4];   // left 1, left 2, right 1, right 2
        LinearRamp share, coefficient;

        bool active() const noexcept { return share.getCurrent() > 0.0f || share.getTarget() > 0.0f; }

        void run (float& left, float& right) noexcept
        {
            const float s = share.next();
            const float c = coefficient.next();
            for (auto& pole : poles)
                pole.coefficient = c;

            const float l = poles[1].process (poles[0].process (left));
            const float r = poles[3].process (poles[2].process (right));

            if (s >= 1.0f)
            {
                left = l;
                right = r;
            }
            else
            {
                left += s * (l - left);
                right += s * (r - right);
            }
        }
    };

    Stage pre, post;
    double rate = 48000.0;
    bool snapNext = true;
};

/** Mid/side width of the wet signal with the ducker's gain, folded to mono
    for a mono output. */
class WidthStage
{
public:
    void reset (std::int32_t rampLength) noexcept { width.reset (rampLength); }
    void set (float widthPercent) noexcept { width.setTarget (std::clamp (widthPercent * 0.01f, 0.0f, 2.0f)); }

    void process (float wL, float wR, float duckGain, bool mono, float& wetL, float& wetR) noexcept
    {
        const float mid = (wL + wR) * 0.5f;
        const float side = (wL - wR) * 0.5f * width.next();
        wetL = (mid + side) * duckGain;
        wetR = (mid - side) * duckGain;

        if (mono)
            wetL = wetR = (wetL + wetR) * 0.70710677f;
    }

private:
    LinearRamp width;
};

/** Mix, output trim and the bypass crossfade, each a 30 ms ramp; nothing
    non-finite leaves the engine. */
class OutputStage
{
public:
    void reset (std::int32_t rampLength) noexcept
    {
        for (auto* ramp : { &mix, &gain, &bypass })
            ramp->reset (rampLength);
    }

    void set (float mixPercent, float trimDb, bool bypassed) noexcept
    {
        mix.setTarget (mixPercent * 0.01f);
        if (trimDb != shownTrim)
        {
            trimGain = trimDb > -100.0f ? std::pow (10.0f, trimDb * 0.05f) : 0.0f;
            shownTrim = trimDb;
        }
        gain.setTarget (trimGain);
        bypass.setTarget (bypassed ? 1.0f : 0.0f);
    }

    /** Advances the ramps by one sample. */
    void next() noexcept
    {
        wetShare = mix.next();
        outGain = gain.next();
        dryShare = bypass.next();
    }

    /** One channel of the current sample. A wet sample that is not finite
        leaves the dry path alone (the dry input is finite, as are the gains);
        fully bypassed, the input itself: o + (dry - o) would round it whenever
        o is loud. */
    float process (float wet, float dry) const noexcept
    {
        float o = (wetShare * wet + (1.0f - wetShare) * dry) * outGain;
        if (nerio::dsp::isNonFinite (o))
            o = (1.0f - wetShare) * dry * outGain;
        return dryShare >= 1.0f ? dry : nerio::dsp::scrubNonFinite (o + dryShare * (dry - o));
    }

private:
    LinearRamp mix, gain, bypass;
    float wetShare = 0.0f, outGain = 1.0f, dryShare = 0.0f;
    float trimGain = 1.0f, shownTrim = 0.0f;
};

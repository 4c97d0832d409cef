#include "engine/PlateTank.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double designRate = 29761.0;

    /** The modulation depth at 48000 Hz and a depth scale of 1, in samples. */
    constexpr float depthAt48k = 12.0f;

    /** The deepest depth scale the engine hands over: modDepth 100 % over its 35 % reference. */
    constexpr float deepestDepthScale = 100.0f / 35.0f;

    /** Headroom the modulated allpasses have always had. It covers the deepest
        excursion up to 96 kHz; higher rates get what their excursion needs. */
    constexpr std::int32_t baseModulationRoom = 68;

    /** Samples a Hermite read needs beyond its whole delay: itself and the two older neighbours. */
    constexpr std::int32_t hermiteReach = 3;
}

std::int32_t PlateTank::scaled (int designLength) const noexcept
{
    return static_cast<std::int32_t> (std::lround (designLength * (sampleRate / designRate))) | 1;
}

void PlateTank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    bandwidthCoefficient = nerio::dsp::onePoleCoefficientForFrequency (11000.0, sampleRate);

    static constexpr int inputDesign[4] { 142, 107, 379, 277 };
    static constexpr float inputCoefficients[4] { 0.75f, 0.75f, 0.625f, 0.625f };

    for (int i = 0; i < 4; ++i)
    {
        inputLength[i] = scaled (inputDesign[i]);
        inputAllpasses[i].prepare (inputLength[i] + 12);
        inputAllpasses[i].setCoefficient (inputCoefficients[i]);
    }

    static constexpr int allpass1Design[2] { 672, 908 };
    static constexpr int delay1Design[2] { 4453, 4217 };
    static constexpr int allpass2Design[2] { 1800, 2656 };
    static constexpr int delay2Design[2] { 3720, 3163 };

    // At 176.4 and 352.8 kHz the deepest excursion outgrows the fixed headroom
    // and the read would wrap onto the newest samples.
    maxLfoDepth = static_cast<float> (sampleRate / 48000.0) * depthAt48k * deepestDepthScale;
    const auto modulationRoom = std::max (baseModulationRoom, static_cast<std::int32_t> (std::ceil (maxLfoDepth)) + hermiteReach);

    for (int h = 0; h < 2; ++h)
    {
        allpass1Length[h] = scaled (allpass1Design[h]);
        delay1Length[h] = scaled (delay1Design[h]);
        allpass2Length[h] = scaled (allpass2Design[h]);
        delay2Length[h] = scaled (delay2Design[h]);

        allpass1[h].prepare (allpass1Length[h] + modulationRoom);
        delay1[h].prepare (delay1Length[h] + 12);
        allpass2[h].prepare (allpass2Length[h] + 12);
        delay2[h].prepare (delay2Length[h] + 12);

        lossA[h].prepare (sampleRate);
        lossB[h].prepare (sampleRate);

        lfo[h].sampleRate = sampleRate;
        lfo[h].phase = 0.25f * static_cast<float> (h);
        lfo[h].increment = static_cast<float> ((h == 0 ? 0.998 : 1.076) / sampleRate);

        halfLoop[h] = allpass1Length[h] + delay1Length[h] + allpass2Length[h] + delay2Length[h];
    }

    static constexpr int leftDesign[7] { 266, 2974, 1913, 1996, 1990, 187, 1066 };
    static constexpr int rightDesign[7] { 353, 3627, 1228, 2673, 2111, 335, 121 };

    for (int i = 0; i < 7; ++i)
    {
        tapLeft[i] = scaled (leftDesign[i]);
        tapRight[i] = scaled (rightDesign[i]);
    }

    loopGlide.prepare (sampleRate, loopGlideSeconds);
    readLoss.prepare (sampleRate);
    losses.prepare (sampleRate);
    lfoDepth = std::min (static_cast<float> (sampleRate / 48000.0) * depthAt48k, maxLfoDepth);
    clear();
}

void PlateTank::clear() noexcept
{
    bandwidthState = 0.0f;

    for (auto& allpass : inputAllpasses)
        allpass.clear();

    for (int h = 0; h < 2; ++h)
    {
        allpass1[h].clear();
        allpass2[h].clear();
        delay1[h].clear();
        delay2[h].clear();
        lossA[h].clear();
        lossB[h].clear();
        halfOut[h] = 0.0f;
    }

    // A cleared plate holds nothing a step could click on.
    loopGlide.snap();
}

void PlateTank::applyLoopGlide() noexcept
{
    for (int h = 0; h < 2; ++h)
    {
        allpass1[h].setCoefficient (loopGlide.get (h));
        allpass2[h].setCoefficient (loopGlide.get (2 + h));
        lossA[h].setBroadbandGain (loopGlide.get (4 + h));
        lossB[h].setBroadbandGain (loopGlide.get (4 + h));
    }

    lfoDepth = loopGlide.get (6);
}

std::int32_t PlateTank::getModulationHeadroom (int h) const noexcept
{
    return allpass1[h].getLine().getSize() - allpass1Length[h] - hermiteReach;
}

void PlateTank::setParameters (const PlateParameters& p) noexcept
{
    params = p;

    // Decay diffusion backs off for short decays, where strong diffusion
    // would hold energy in the allpasses longer than the decay allows.
    const float c = 0.35f * std::max (p.bandDecay[2], 0.05f);
    const auto fs = static_cast<float> (sampleRate);
    float loopTargets[LoopGlide::size];

    for (int h = 0; h < 2; ++h)
    {
        const float g1 = std::min (nerio::dsp::allpassGainForDecay (static_cast<float> (allpass1Length[h]) / fs, c), 0.55f + 0.25f * p.diffusion);
        const float g2 = std::min (nerio::dsp::allpassGainForDecay (static_cast<float> (allpass2Length[h]) / fs, c), 0.30f + 0.22f * p.diffusion);
        loopTargets[h] = -g1;
        loopTargets[2 + h] = g2;
    }

    lfo[0].increment = static_cast<float> (p.rateScale * 0.998 / sampleRate);
    lfo[1].increment = static_cast<float> (p.rateScale * 1.076 / sampleRate);

    // Clamped to what the lines were sized for, so no depth can wrap a read.
    const float depth = std::clamp (static_cast<float> (sampleRate / 48000.0) * depthAt48k * p.depthScale * (1.0f - p.freeze),
                                    0.0f, maxLfoDepth);
    loopTargets[6] = depth;

    // Size has no say in the plate; its strongest allpass coefficient stands in,
    // since it sets how long the low end lingers (below).
    const float holdKey = -loopTargets[0];

    if (losses.refitDue (p.bandDecay, holdKey, depth))
    {
        losses.markFitted (p.bandDecay, holdKey, depth);

        for (int h = 0; h < 2; ++h)
        {
            // The loop's allpasses hold part of the energy of each pass for
            // many of their own lengths; the modulation stirs that out of the
            // highs, but the low end's slowest modes keep it, more so the
            // stronger the coefficient and the lower the band: those bands lose
            // their share over a longer loop. Measured at decays of 2 to 8 s
            // (diffusion 0 to 100 %) the excess grows as g²·63 Hz/f.
            const float g1 = loopTargets[h];
            float targets[BandLossFilter::numBands];
            for (int b = 0; b < BandLossFilter::numBands; ++b)
            {
                const float linger = 1.0f + lowEndHold * g1 * g1 * BandLossFilter::probeHz[0] / BandLossFilter::probeHz[b];
                targets[b] = nerio::dsp::lossPerPassDb (static_cast<float> (halfLoop[h]) * linger, p.bandDecay[b], fs);
            }

            // Less what the modulated allpass's moving read already loses; each
            // half carries two filters, which split the rest.

            readLoss.compensate (targets, static_cast<float> (allpass1Length[h]), depth);

            for (auto& t : targets)
                t *= 0.5f;

            lossA[h].fitGains (targets, losses.fitFor (h));
        }
    }

    losses.glide (1.0f - p.freeze, [this] (int h, const float* gainsDb)
    {
        lossA[h].setGains (gainsDb);
        lossB[h].setGains (gainsDb);
        broadbandTarget[h] = lossA[h].getBroadbandGain();
    });

    for (int h = 0; h < 2; ++h)
        loopTargets[4 + h] = broadbandTarget[h];

    loopGlide.setTargets (loopTargets);
    applyLoopGlide();

    for (int h = 0; h < 2; ++h)
    {
        lossA[h].flushStates();
        lossB[h].flushStates();
    }
}

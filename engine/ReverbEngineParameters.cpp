#include "engine/ReverbEngine.h"

#include "engine/TankParameters.h"

#include <algorithm>
#include <cmath>

// How a parameter snapshot reaches the chain: the space switch with its tank
// crossfade, the tanks' own parameters, and every stage's settings.

void ReverbEngine::startIn (Space space, float sizeScale) noexcept
{
    // Prepare cannot know the space; the first block's parameters say it, and
    // the engine starts there outright instead of fading in from Hall.
    std::fill (std::begin (level), std::end (level), 0.0f);
    std::fill (std::begin (target), std::end (target), 0.0f);
    activeSlot = 0;

    if (usesEightLineTank (space))
    {
        tanks[slot0].loadSpace (static_cast<int> (space));
        level[slot0] = target[slot0] = 1.0f;
    }
    else if (space == Space::plate)
    {
        plate.clear();
        level[plateTank] = target[plateTank] = 1.0f;
    }
    else
    {
        nonlin.clear();
        nonlinSnapPending = true;
        level[nonlinTank] = target[nonlinTank] = 1.0f;
    }

    currentSpace = space;
    early.setSpace (static_cast<int> (space), sizeScale);
    early.snapTaps();
}

void ReverbEngine::applySpace (Space space, float sizeScale) noexcept
{
    if (startPending)
    {
        startIn (space, sizeScale);
        return;
    }

    if (space == currentSpace)
    {
        early.setSpace (static_cast<int> (space), sizeScale);
        return;
    }

    if (! usesEightLineTank (space))
    {
        const bool toPlate = space == Space::plate;
        const auto incoming = toPlate ? plateTank : nonlinTank;
        const auto outgoing = toPlate ? nonlinTank : plateTank;
        target[incoming] = 1.0f;
        target[outgoing] = 0.0f;

        // A tank switched back in while it still sounds keeps its tail.
        if (level[incoming] < silentLevel)
        {
            if (toPlate)
            {
                plate.clear();
            }
            else
            {
                nonlin.clear();
                // Its taps still sit where the last shape left them: gliding
                // from there would bend the pitch of the new input for seconds.
                nonlinSnapPending = true;
            }
        }

        target[slot0] = target[slot1] = 0.0f;
    }
    else
    {
        target[plateTank] = target[nonlinTank] = 0.0f;

        // The new space starts from silence in the other slot while the old one
        // decays; with both slots silent, slot 0 is used.
        const bool bothSilent = level[slot0] < silentLevel && level[slot1] < silentLevel;
        const auto slot = bothSilent ? 0 : 1 - activeSlot;
        tanks[slot].loadSpace (static_cast<int> (space));
        activeSlot = slot;
        target[slot] = 1.0f;
        target[1 - slot] = 0.0f;
    }

    // The early reflections fade to the new pattern as the tanks do.
    currentSpace = space;
    early.switchSpace (static_cast<int> (space), sizeScale);
}

void ReverbEngine::setTankParameters (const EngineParameters& p, Space space, float sizeScale, std::int32_t eraIndex) noexcept
{
    const auto interval = p.nerioInterval >= 0 && p.nerioInterval <= 4 ? p.nerioInterval : 4;

    TankParameters tankParameters;
    for (int b = 0; b < 6; ++b)
        tankParameters.bandDecay[b] = std::clamp (p.decay * p.decayBand[b], 0.05f, 240.0f);
    tankParameters.sizeScale = sizeScale;
    tankParameters.diffusion = p.diffusion * 0.01f;
    tankParameters.rateScale = p.modRate / 0.6f;
    tankParameters.depthScale = p.modDepth / 35.0f;
    tankParameters.freeze = freeze.amount();
    tankParameters.bloom = p.bloom * 0.01f;
    tankParameters.eraAmount = static_cast<float> (eraIndex) * 0.5f;
    tankParameters.regenOn = space == Space::nerio;
    tankParameters.regenSend = p.nerioBloom * 0.01f;
    tankParameters.regenDecay = p.nerioDecay * 0.01f;
    tankParameters.regenTone = p.nerioTone * 0.01f;
    tankParameters.regenInterval = interval;

    for (int slot = 0; slot < 2; ++slot)
        if (level[slot] > silentLevel || target[slot] > 0.0f)
            tanks[slot].setParameters (tankParameters);

    if (level[plateTank] > silentLevel || target[plateTank] > 0.0f)
    {
        PlateParameters plateParameters;
        std::copy (std::begin (tankParameters.bandDecay), std::end (tankParameters.bandDecay), plateParameters.bandDecay);
        plateParameters.diffusion = tankParameters.diffusion;
        plateParameters.rateScale = tankParameters.rateScale;
        plateParameters.depthScale = tankParameters.depthScale;
        plateParameters.freeze = tankParameters.freeze;
        plate.setParameters (plateParameters);
    }

    if (level[nonlinTank] > silentLevel || target[nonlinTank] > 0.0f)
    {
        const float t = 0.45f + 0.3f * tankParameters.diffusion;
        nonlin.setInputAllpassCoefficients (t, 0.85f * t);
        nonlin.setShape (std::clamp (sizeScale, 0.5f, 2.0f) * std::clamp (p.decay, 0.06f, 1.2f), (p.bloom - 50.0f) / 50.0f);

        if (nonlinSnapPending)
        {
            nonlin.snapTaps();
            nonlinSnapPending = false;
        }
    }
}

void ReverbEngine::applyParameters (const EngineParameters& p) noexcept
{
    // A hand-built snapshot may hold any integer: choices are clamped before they index anything.
    const auto space = static_cast<Space> (std::clamp (p.space, 0, kNumSpaces - 1));
    const auto eraIndex = std::clamp (p.era, 0, 2);
    const float sizeScale = std::clamp (p.size * 0.01f, 0.5f, 2.0f);

    applySpace (space, sizeScale);
    setTankParameters (p, space, sizeScale, eraIndex);

    // After prepare or a reset the lines are empty: the times and taps start
    // where this block's parameters put them instead of gliding there.
    predelay.setTime (p.predelay, p.predelaySync, p.hostBpm);
    if (startPending || snapPending)
    {
        predelay.snap();
        early.snapTaps();
        snapPending = false;
    }

    // The diffusers' coefficient glides (in runDiffusers): a step clicks.
    diffusionGain.setTarget (p.diffusion * 0.72f * 0.01f);
    if (startPending)
        diffusionGain.reset (static_cast<std::int32_t> (std::floor (0.03 * sampleRate)));
    setDiffuserCoefficients (diffusionGain.getCurrent());

    filters.setParameters (sampleRate, p.lowCut, p.highCut, p.loTone, p.hiTone);
    era.set (eraIndex);
    ducker.set (sampleRate, p.duckAttack, p.duckRelease, p.duckAmount);

    const float balance = p.earlyLate * 0.01f * 1.5707964f;
    if (balance != shownBalance)
    {
        earlyTarget = 0.85f * std::cos (balance);
        tailTarget = std::sin (balance);
        shownBalance = balance;
    }
    earlyLevel.setTarget (earlyTarget);
    tailLevel.setTarget (tailTarget);

    width.set (p.width);
    output.set (p.mix, p.outTrim, p.bypass);
    startPending = false;
}

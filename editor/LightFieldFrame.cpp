#include "editor/LightField.h"

#include "core/Parameters.h"
#include "editor/DecayAsPlayed.h"

void LightField::advanceFrame()
{
    const auto space = (int) rawValue (ParameterIds::space);

    if (space != currentSpace)
    {
        // A new space starts with no band selected; NONLIN shows no boxes at all.
        const SafePointer<LightField> safe (this);
        closeRatioEntries (false);
        if (safe == nullptr)
            return;

        currentSpace = space;
    }

    if (selectedBand >= 0)
    {
        const auto text = juce::String (rawValue (ParameterIds::decay) * bands[(size_t) selectedBand].ratio, 3) + " s target";

        if (text != targetText)
        {
            targetText = text;
            repaint();
        }

        auto& entry = *ratioEntries[(size_t) selectedBand];
        entry.setColours (juce::Colour (0xff0b0d11), juce::Colour (0xfff2f5f8), accent);

        if (! entry.isEditing())
            updateTargetReadout();
    }

    // The decay as it plays: NONLIN's window stops at its longest, as the DECAY
    // knob shows it, while a longer value stays stored.
    shown.decay = nerio::ui::decayAsPlayed (currentSpace, rawValue (ParameterIds::decay));
    shown.mix = rawValue (ParameterIds::mix);
    shown.bypass = rawValue (ParameterIds::bypass) > 0.5f;
    shown.freeze = processor.engine.meters.freezeAmount.load (std::memory_order_relaxed);
    shown.duck = juce::jlimit (0.0f, 1.0f, processor.engine.meters.duckDb.load (std::memory_order_relaxed) / 24.0f);

    if (! palette.matches (accent, accentHighlight, accentThird, nerioLook))
    {
        palette.build (accent, accentHighlight, accentThird, nerioLook);
        throttle.markChanged();
    }

    // With reduced effects the ring is left alone: it fills, and the engine drops
    // what does not fit until the field reads again.
    if (! reducedEffects)
        spectrum.pull (processor.engine.ring, processor.currentSampleRate.load());

    const auto active = throttle.noteSpectrum (spectrum.getLargestDisplayLevel(), reducedEffects);

    if (active && ! shown.bypass)
        history.scroll (spectrum.getDisplayLevels(), palette, shown.freeze);

    throttle.noteShown (shown, reducedEffects);

    const auto wasStepping = steppingBand >= 0;
    const auto gestureOpen = coalescer.getState()->open;

    if (wasStepping && ! gestureOpen)
        steppingBand = -1;

    const auto handled = hoveredBand >= 0 || draggedBand >= 0 || gestureOpen || wasStepping;

    // A playing spectrum changes only the rows its history and curve reach
    // now or reached since the last repaint (the window may show any of those
    // states); anything else repaints the whole field for the six frames after it.
    const auto reach = spectrumReachTop();
    reachSinceRepaint = std::min (reachSinceRepaint, reach);

    if (throttle.finishFrame ((active && ! shown.bypass) || handled))
    {
        repaintLiveArea (throttle.isSettlingChange() || handled ? 0 : reachSinceRepaint);
        reachSinceRepaint = reach;
    }
}

void LightField::setReducedEffects (bool on)
{
    if (on == reducedEffects)
        return;

    reducedEffects = on;

    if (on)
    {
        history.clear();
        spectrum.clearLevels();
        throttle.startSilent();
    }

    throttle.markChanged();
    repaint();
}

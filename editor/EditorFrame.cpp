/*
 * Drives the editor's per-frame work from the vertical blank. onVBlank limits how often
 * refreshFrame runs using frameInterval. Each refresh measures the time since the previous one,
 * applies a changed space parameter, and steps the intro and the accent colour transitions. It
 * then rebuilds the predelay sync text and the knobs' retained hints, moves the light field,
 * selectors and meters, and mirrors the processor's slot, lock and program into the header
 * controls. Several steps call into children that may delete the editor, so a SafePointer is
 * checked after them and the frame stops if the editor is gone.
 */
#include "editor/NerioReverbAudioProcessorEditor.h"

#include "core/Parameters.h"

#include <array>

namespace
{
    /** Quarter notes per predelay sync choice (Off, 1/32, 1/16T, 1/16, 1/8T,
        1/16D, 1/8, 1/8D, 1/4). */
    constexpr std::array<float, 9> syncFactors { 0.0f, 0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 0.75f, 1.0f };

    // Length of the backdrop crossfade in milliseconds; advanceAccents ends the fade once
    // backdropFadeMs reaches it.
    constexpr float crossfadeMs = 280.0f;

    // A transition runs while it has a positive duration it has not yet reached; a zero duration
    // counts as finished.
    bool isRunning (const nerio::ui::ColourTransition& t) noexcept { return t.duration > 0.0f && t.duration > t.elapsed; }

    void advance (nerio::ui::ColourTransition& t, float dt) noexcept
    {
        // Elapsed time only grows and is capped at the duration: a negative dt adds nothing, and
        // an overshooting step lands exactly on the end, after which isRunning is false.
        if (isRunning (t))
            t.elapsed = std::min (t.duration, t.elapsed + std::max (dt, 0.0f));
    }
} // namespace

void NerioReverbAudioProcessorEditor::onVBlank()
{
    // The framework's vertical blank carries no time stamp: take it here.
    const auto now = loom5::ui::frameClockSeconds();
    frameWatchdog.lastVBlankSeconds = now;

    // A negative lastRefreshTime means no refresh yet, so the first blank always refreshes; later
    // blanks arriving sooner than frameInterval after the last refresh are skipped, e.g. a 1/30 s
    // interval with 60 Hz blanks refreshes on every second blank.
    if (lastRefreshTime < 0.0 || now - lastRefreshTime >= frameInterval)
    {
        lastRefreshTime = now;
        refreshFrame();
    }
}

void NerioReverbAudioProcessorEditor::refreshFrame()
{
    if (! showing.isShowing() || destroying)
        return;

    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> alive (this);

    const auto now = juce::Time::getMillisecondCounterHiRes();
    // dt is the wall-clock gap in ms clamped to 0..100, so after a two-second stall the animations
    // move by only 100 ms; the very first frame assumes 16.7 ms.
    const auto dt = lastFrameMs > 0.0 ? juce::jlimit (0.0f, 100.0f, (float) (now - lastFrameMs)) : 16.7f;
    lastFrameMs = now;

    const auto& tree = reverbProcessor.apvts;
    // The raw parameter value is truncated to an index, and applySpace runs only when it differs
    // from the one last applied.
    if (const auto space = (std::int32_t) tree.getRawParameterValue (ParameterIds::space)->load(); space != appliedSpace)
    {
        applySpace (space);
        // applySpace may lead to the editor's deletion, after which no member may be touched.
        if (alive == nullptr)
            return;
    }

    // advanceIntro returns true while the intro runs and on the frame it ends, so the whole editor
    // repaints for those frames only.
    if (advanceIntro (dt))
        repaint();

    advanceAccents (dt);
    updateSyncReadout();

    // A false return means the editor was deleted during the knob updates.
    if (! updateStoredHints())
        return;

    lightField->advanceFrame();
    if (alive == nullptr)
        return;

    spaceSelector->advanceAnimation();
    eraSelector->advanceAnimation();
    spaceCard->getIntervalSelector().advanceAnimation();

    const auto& meters = reverbProcessor.engine.meters;
    // Each level is read on its own with relaxed ordering; the meters need a recent value, not one
    // ordered against the audio thread's other writes.
    inputMeter.setLevels (meters.inPeakDb.load (std::memory_order_relaxed), meters.inRmsDb.load (std::memory_order_relaxed));
    outputMeter.setLevels (meters.outPeakDb.load (std::memory_order_relaxed), meters.outRmsDb.load (std::memory_order_relaxed));
    inputMeter.advance();
    outputMeter.advance();

    // Done last, so host changes made since the previous frame reach the header controls each
    // frame.
    mirrorProcessorState();
}

bool NerioReverbAudioProcessorEditor::advanceIntro (float dt)
{
    // Phase 0 is idle, phase 1 has just started and phase 2 is counting; phase 1 spends one frame
    // without adding dt, so the delta that spans the start is not counted.
    const auto wasIdle = intro.phase == 0;

    if (intro.phase == 1)
        intro.phase = 2; // the first frame only starts the clock
    else if (intro.phase == 2)
        intro.elapsedMs += std::max (dt, 0.0f);

    // The intro lasts until the last group's start ((groupCount - 1) staggers) plus one group's
    // duration, never under 520 ms; e.g. 5 groups, a 60 ms stagger and 400 ms each give 4 * 60 +
    // 400 = 640 ms.
    const auto length = std::max (520.0f, (float) (intro.groupCount - 1) * intro.staggerMs + intro.durationMs);
    if (intro.phase == 2 && intro.elapsedMs >= length)
        intro.phase = 0;

    // On any frame the intro was active at entry, including the one where it just finished, the
    // animation is updated and a repaint is requested.
    if (! wasIdle)
    {
        updateIntroAnimation();
        introWasRunning = intro.phase != 0;
        return true;
    }

    // Covers the phase having been set to 0 between frames while the intro was last seen running:
    // one more update brings the animation to its idle state.
    if (introWasRunning)
    {
        updateIntroAnimation();
        introWasRunning = false;
        return true;
    }

    return false;
}

void NerioReverbAudioProcessorEditor::advanceAccents (float dt)
{
    // Returns early only when no transition runs and the finishing step below has already been
    // taken.
    if (! isRunning (primaryAccent) && ! isRunning (highlightAccent) && ! isRunning (thirdAccent) && ! accentTransitionPending)
        return;

    advance (primaryAccent, dt);
    advance (highlightAccent, dt);
    advance (thirdAccent, dt);

    if (backdropFading)
    {
        backdropFadeMs += dt;
        if (backdropFadeMs >= crossfadeMs)
            backdropFading = false;
    }

    // The flag stays set while any colour still moves, so the frame after the last one arrives
    // still enters this method and takes the finishing branch once.
    if (isRunning (primaryAccent) || isRunning (highlightAccent) || isRunning (thirdAccent))
        accentTransitionPending = true;
    else
    {
        accentTransitionPending = false;
        // The new look is adopted for painting only once every colour has reached its target.
        paintedNerioLook = nerioLook;

        // A backdrop rendered while the colours were still moving (a resize
        // during a space change) is rendered again in the final colours.
        if (backdropValid && ! newBackdropIsFinal())
        {
            renderNewBackdrop (primaryAccent.target, thirdAccent.target, paintedNerioLook);
            // The backdrop is re-rendered directly in its final colours, so no crossfade is needed
            // for it.
            backdropFading = false;
        }
    }

    applyAccentColours();
}

void NerioReverbAudioProcessorEditor::updateSyncReadout()
{
    const auto& tree = reverbProcessor.apvts;
    const auto choice = (int) tree.getRawParameterValue (ParameterIds::predelaySync)->load();
    const auto bpm = reverbProcessor.lastHostBpm.load();

    auto active = false, waiting = false;
    auto value = tree.getRawParameterValue (ParameterIds::predelay)->load();
    // Sync applies only with a chosen division and a host tempo above 20 BPM; a division without
    // usable tempo shows the waiting text instead.
    if (choice >= 1 && bpm > 20.0)
    {
        active = true;
        // A quarter note lasts 60000 / bpm ms, scaled by the division and capped at 500 ms: at 120
        // BPM a 1/8 gives 500 * 0.5 = 250 ms, while a 1/4 at 40 BPM (1500 ms) shows as 500;
        // choices above 8 read the 1/4 factor.
        value = std::min (500.0f, (float) (60000.0 / bpm) * syncFactors[(size_t) std::min (choice, 8)]);
    }
    else if (choice >= 1)
        waiting = true;

    // Skips rebuilding the text and repainting when nothing visible changed; the empty-text test
    // forces the first build.
    if (active == syncReadoutActive && waiting == syncReadoutWaiting && std::abs (value - syncReadoutMs) <= 0.001f && syncReadoutText.isNotEmpty())
        return;

    syncReadoutActive = active;
    syncReadoutWaiting = waiting;
    syncReadoutMs = value;
    syncReadoutText = active ? juce::String (value, 1) + " ms SYNC" : waiting ? "NO TEMPO / MANUAL"
                                                                              : "PREDELAY FREE";
    barPanel.repaint();
}

bool NerioReverbAudioProcessorEditor::updateStoredHints()
{
    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> alive (this);
    // Attack and release are shown as retained whenever the duck amount is zero or below.
    const auto noDuck = reverbProcessor.apvts.getRawParameterValue (ParameterIds::duckAmount)->load() <= 0.0f;

    // Any setStored call may end in the editor's deletion, so liveness is checked after each one.
    predelayKnob->setStored (syncReadoutActive, "Host tempo sync is active. The manual predelay is retained.");
    if (alive == nullptr)
        return false;
    attackKnob->setStored (noDuck, "Duck is zero. Attack is retained for the next active setting.");
    if (alive == nullptr)
        return false;
    releaseKnob->setStored (noDuck, "Duck is zero. Release is retained for the next active setting.");
    return alive != nullptr;
}

void NerioReverbAudioProcessorEditor::mirrorProcessorState()
{
    // The host (or a state load) can switch the slot, the lock or the program
    // behind the editor's back; the buttons and the box follow.
    const auto usingB = reverbProcessor.usingB.load();
    // Slot A's toggle should always be the opposite of usingB; equal values mean both buttons are
    // stale.
    if (slotAButton.getToggleState() == usingB)
    {
        // dontSendNotification updates the buttons without notifying their listeners, so mirroring
        // does not write back to the processor.
        slotAButton.setToggleState (! usingB, juce::dontSendNotification);
        slotBButton.setToggleState (usingB, juce::dontSendNotification);
    }

    if (const auto lock = reverbProcessor.mixLock.load(); lockButton.getToggleState() != lock)
        lockButton.setToggleState (lock, juce::dontSendNotification);

    // A program change from outside drops the user preset's name; combo box ids are the program
    // index plus one because id 0 means no selection.
    if (const auto program = reverbProcessor.getCurrentProgram(); program != lastProgram)
    {
        lastProgram = program;
        userPresetMenu.clearCurrentPresetName();
        userPresetLoaded = false;
        presetBox.setSelectedId (program + 1, juce::dontSendNotification);
    }
}

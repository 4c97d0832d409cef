/*
 * Builds the reverb editor and keeps its editors in step. The constructor creates the controls and
 * their hooks, reads the shared reduce-effects setting, applies the current space, sets resize
 * limits with a fixed aspect ratio, and starts the intro and the frame watchdog. Each interactive
 * control gets a hook that holds a SafePointer to the editor and calls
 * commitAndCloseTransientEditors. That call closes open value entries on the other knobs, the
 * space card and the light field, and its busy flag turns away nested calls. The destroying flag
 * makes every hook do nothing while the destructor runs.
 */
#include "editor/NerioReverbAudioProcessorEditor.h"

#include "core/FactoryPrograms.h"
#include "core/Parameters.h"
#include "editor/DefaultFeel.h"
#include "editor/KnobFeel.h"
#include "kit/SharedSettingsFile.h"

#include <cmath>

namespace
{
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // These are ratios of 2^(1/12) ≈ 1.0595 and 2^(1/120) ≈ 1.0058, passed to knobFeel for the
    // low- and high-cut knobs.
    const double semitone = std::pow (2.0, 1.0 / 12.0);
    const double tenthSemitone = std::pow (2.0, 1.0 / 120.0);
} // namespace

NerioReverbAudioProcessorEditor::NerioReverbAudioProcessorEditor (NerioReverbAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      reverbProcessor (p),
      tooltipHost (*this),
      userPresetMenu (p.makeUserPresetAdapter(), *this),
      vblank (this, [this]
              { onVBlank(); })
{
    setLookAndFeel (&lookAndFeel);
    buildControls();
    wireCommands();
    buildShortcuts();
    updateNoticeHost = std::make_unique<nerio::ui::UpdateNoticeHost> (*this);

    if (loom5::ui::detail::readBoolSetting (loom5::ui::detail::SharedSettingsFile::getShared(),
                                            loom5::ui::detail::settingsKeys::reduceVisualEffects,
                                            false))
        setReducedEffects (true);

    // The raw value is a float, and it is cast to an integer space index.
    applySpace ((std::int32_t) reverbProcessor.apvts.getRawParameterValue (ParameterIds::space)->load());

    setWantsKeyboardFocus (true);
    setTitle ("Tessan Nerio Reverb");
    setDescription ("Algorithmic reverb: eight spaces and the NERIO regeneration engine");

    // The editor starts at the design size. The constrainer, when one exists, also keeps the
    // width-to-height ratio at Limits::aspect().
    setResizable (true, true);
    using Limits = nerio::ui::EditorSizeLimits;
    setResizeLimits (Limits::designMinimumWidth, Limits::designMinimumHeight, Limits::designMaximumWidth, Limits::designMaximumHeight);
    setSize (nerio::ui::EditorLayout::designWidth, nerio::ui::EditorLayout::designHeight);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (Limits::aspect());

    // The intro starts in phase 1 with five groups. introWasRunning then records whether
    // updateIntroAnimation left it running.
    intro.phase = 1;
    intro.groupCount = 5;
    intro.elapsedMs = 0.0f;

    // The watchdog counts as active only while the editor is showing. Its frame callback ignores
    // the float it is given and calls refreshFrame.
    frameWatchdog.isActive = [this]
    { return showing.isShowing(); };
    frameWatchdog.onFrame = [this] (float)
    { refreshFrame(); };
    frameWatchdog.start();

    updateIntroAnimation();
    introWasRunning = intro.phase != 0;
}

NerioReverbAudioProcessorEditor::~NerioReverbAudioProcessorEditor()
{
    // This runs before destroying is set: after that, commitAndCloseTransientEditors returns
    // false, so open entries would not be committed.
    commitAndCloseTransientEditors();

    // From here on no hook or guard acts on the members being torn down, and
    // no popup outlives the look-and-feel it draws with.
    destroying = true;
    // Closing both popups here means neither outlives the look-and-feel it draws with.
    presetBox.hidePopup();
    syncBox.hidePopup();
    if (shortcutSheet != nullptr)
    {
        // Hiding a focused sheet hands the focus to its parent, which is this
        // editor, being deleted and perhaps no longer on the screen.
        if (shortcutSheet->hasKeyboardFocus (true))
            shortcutSheet->giveAwayKeyboardFocus();
        shortcutSheet->dismiss();
    }

    // The timer and the vblank attachment are dropped before the look-and-feel is cleared, so no
    // frame callback can reach members that are being torn down. Assigning an empty
    // VBlankAttachment drops the old one.
    frameWatchdog.stopTimer();
    vblank = juce::VBlankAttachment();
    updateNoticeHost.reset();
    setLookAndFeel (nullptr);
}

// A SafePointer becomes null only once the Component base is destroyed, which happens after this
// class's destructor body. The destroying flag covers that gap.
bool NerioReverbAudioProcessorEditor::isAlive (const juce::Component::SafePointer<NerioReverbAudioProcessorEditor>& editor)
{
    return editor != nullptr && ! editor->destroying;
}

// wireHooks runs first, because it sets hooks on member buttons and combo boxes that exist before
// anything is built here.
void NerioReverbAudioProcessorEditor::buildControls()
{
    wireHooks();

    // Eight tips, one for each entry the selector shows.
    const auto& spaceTips = juce::StringArray {
        utf8 ("HALL \xe2\x80\x94 wide, blooming concert hall; slow random-wander modulation"),
        utf8 ("CHAMBER \xe2\x80\x94 dense, transparent chamber; detuned chorus modulation"),
        utf8 ("PLATE \xe2\x80\x94 Dattorro plate; fast, bright, a pleasant metallic sheen"),
        utf8 ("ROOM \xe2\x80\x94 tight, reflection-forward room; short geometry"),
        utf8 ("AMBIENCE \xe2\x80\x94 air and glue; early-reflection-dominant, barely a tail"),
        utf8 ("CATHEDRAL \xe2\x80\x94 vast and dark; the longest lines, slowest modulation"),
        utf8 ("NONLIN \xe2\x80\x94 gated/reverse multitap, no feedback; DECAY sets the gate, BLOOM becomes SLOPE"),
        utf8 ("NERIO \xe2\x80\x94 the signature engine; a pitch-shifted regeneration layer blooms inside the tail"),
    };
    spaceSelector = std::make_unique<nerio::ui::TabTipSelector> (*reverbProcessor.apvts.getParameter (ParameterIds::space), spaceShortLabels, spaceTips);
    spaceSelector->setTooltip (utf8 ("SPACE \xe2\x80\x94 picks the reverb engine; eight distinct algorithms, not presets of one. The machine re-lights per space"));
    spaceSelector->setName ("SPACE");
    addAndMakeVisible (*spaceSelector);

    buildPresetBox();

    // Clicking does not flip the A and B buttons.
    slotAButton.setClickingTogglesState (false);
    slotBButton.setClickingTogglesState (false);
    slotAButton.setTooltip (utf8 ("A \xe2\x80\x94 switch to compare slot A"));
    slotBButton.setTooltip (utf8 ("B \xe2\x80\x94 switch to compare slot B"));
    copyButton.setTooltip (utf8 ("COPY \xe2\x80\x94 copy the active slot's settings to the other one"));
    addAndMakeVisible (slotAButton);
    addAndMakeVisible (slotBButton);
    addAndMakeVisible (copyButton);

    freezeButton.setClickingTogglesState (true);
    freezeButton.setTooltip (utf8 ("FREEZE \xe2\x80\x94 fades input into the tail; early reflections remain live. Feedback spaces hold the existing tail; NONLIN closes input without infinite feedback. Tone, width and ducking stay live"));
    // Each attachment binds a button to its parameter, once the button toggles on click.
    freezeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (reverbProcessor.apvts, ParameterIds::freeze, freezeButton);
    addAndMakeVisible (freezeButton);
    bypassButton.setClickingTogglesState (true);
    bypassButton.setTooltip (utf8 ("BYPASS \xe2\x80\x94 true bypass with a click-free crossfade"));
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (reverbProcessor.apvts, ParameterIds::bypass, bypassButton);
    addAndMakeVisible (bypassButton);

    lightField = std::make_unique<LightField> (reverbProcessor);
    {
        const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);
        // The light field skips itself, so its own ratio entry stays open while it commits
        // everyone else's.
        lightField->interactionHook = [editor]
        { return isAlive (editor) && editor->commitAndCloseTransientEditors (nullptr, false, true); };
        // While a commit pass is running (busy), the light field, knobs and space card refuse
        // interaction.
        lightField->canInteract = [editor]
        { return isAlive (editor) && ! editor->busy; };
    }
    addAndMakeVisible (*lightField);
    // The field takes the keys (bands, ratios) but draws no focus of its own.
    lightField->setHasFocusOutline (true);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    // The bar panel is not cached as an image, and its paint hook draws the sync readout.
    barPanel.setBufferedToImage (false);
    barPanel.paintHook = [this] (juce::Graphics& g)
    { paintSyncReadout (g); };
    addAndMakeVisible (barPanel);

    // Bar knobs go on the bar panel. Utility knobs go on the editor with the utility flag, which
    // gives them the compact knob.
    addBarKnob (predelayKnob, ParameterIds::predelay, "PREDELAY", 20.0, nerio::ui::makeDefaultFeel (20.0), " ms", utf8 ("PREDELAY \xe2\x80\x94 gap before the reverb starts; 0\xe2\x80\x93"
                                                                                                                        "500 ms. 20\xe2\x80\x93"
                                                                                                                        "80 ms keeps a vocal in front of the tail"));
    addBarKnob (sizeKnob, ParameterIds::size, "SIZE", 100.0, nerio::ui::linearKnobFeel (100.0), " %", utf8 ("SIZE \xe2\x80\x94 scales the space's geometry; 50\xe2\x80\x93"
                                                                                                            "200 %. Click-free while moving"));
    addBarKnob (decayKnob, ParameterIds::decay, "DECAY", 2.0, nerio::ui::knobFeel (2, 1.1, 1.02, 1.0, 2.0), " s", utf8 ("DECAY \xe2\x80\x94 reverb time (RT60); 0.1\xe2\x80\x93"
                                                                                                                        "60 s. The contour on the display shapes it per band. Double-click resets"));
    addBarKnob (bloomKnob, ParameterIds::bloom, "BLOOM", 50.0, nerio::ui::linearKnobFeel (50.0), " %", utf8 ("BLOOM \xe2\x80\x94 density build-up; 0\xe2\x80\x93"
                                                                                                             "100 %. Low speaks at once, high swells late like a large hall"));

    // Item IDs are the choice index plus one, because a ComboBox ID of 0 means no selection. Empty
    // choices are not added.
    for (int i = 0; i < predelaySyncChoices.size(); ++i)
        if (predelaySyncChoices[i].isNotEmpty())
            syncBox.addItem (predelaySyncChoices[i], i + 1);
    syncBox.setTooltip (utf8 ("SYNC \xe2\x80\x94 locks predelay to the host tempo; Off to 1/4. Overrides the ms value when the host reports a tempo"));
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (reverbProcessor.apvts, ParameterIds::predelaySync, syncBox);
    barPanel.addAndMakeVisible (syncBox);

    spaceCard = std::make_unique<SpaceCard> (reverbProcessor.apvts);
    {
        const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);
        // The space card passes the knob in use as the exception and skips the card itself, so its
        // own entry stays open.
        spaceCard->coordinationHook = [editor] (nerio::ui::ExactKnob* knob)
        { return isAlive (editor) && editor->commitAndCloseTransientEditors (knob, true, false); };
        spaceCard->canInteract = [editor]
        { return isAlive (editor) && ! editor->busy; };
    }
    barPanel.addAndMakeVisible (*spaceCard);

    addUtilityKnob (duckKnob, ParameterIds::duckAmount, "DUCK", 0.0, nerio::ui::linearKnobFeel (0.0), " %", utf8 ("DUCK \xe2\x80\x94 dry signal pushes the wet down; 0\xe2\x80\x93"
                                                                                                                  "100 % of 24 dB. The tail blooms back in the gaps"));
    addUtilityKnob (attackKnob, ParameterIds::duckAttack, "ATK", 10.0, nerio::ui::knobFeel (2, 1.1, 1.02, 1.0, 10.0), " ms", utf8 ("ATK \xe2\x80\x94 how fast ducking grabs; 1\xe2\x80\x93"
                                                                                                                                   "100 ms"));
    addUtilityKnob (releaseKnob, ParameterIds::duckRelease, "REL", 400.0, nerio::ui::knobFeel (2, 1.1, 1.02, 1.0, 400.0), " ms", utf8 ("REL \xe2\x80\x94 how fast the tail returns; 20\xe2\x80\x93"
                                                                                                                                       "2000 ms"));
    addUtilityKnob (lowCutKnob, ParameterIds::lowCut, "LOW CUT", 20.0, nerio::ui::knobFeel (2, semitone, tenthSemitone, 440.0, 20.0), " Hz", utf8 ("LOW CUT \xe2\x80\x94 high-passes the wet path; 20\xe2\x80\x93"
                                                                                                                                                   "1000 Hz, 20 = off. The classic send filter starts near 600 Hz"));
    addUtilityKnob (highCutKnob, ParameterIds::highCut, "HIGH CUT", 20000.0, nerio::ui::knobFeel (2, semitone, tenthSemitone, 440.0, 20000.0), " Hz", utf8 ("HIGH CUT \xe2\x80\x94 low-passes the wet path; 1\xe2\x80\x93"
                                                                                                                                                            "20 kHz, 20 k = off. The classic send filter ends near 10 kHz"));
    addUtilityKnob (loToneKnob, ParameterIds::loTone, "LO TONE", 0.0, nerio::ui::knobFeel (1, 0.5, 0.1, 0.0, 0.0, 1.0, 0.35), " dB", utf8 ("LO TONE \xe2\x80\x94 wet low shelf at 150 Hz; \xc2\xb1"
                                                                                                                                           "12 dB"));
    addUtilityKnob (hiToneKnob, ParameterIds::hiTone, "HI TONE", 0.0, nerio::ui::knobFeel (1, 0.5, 0.1, 0.0, 0.0, 1.0, 0.35), " dB", utf8 ("HI TONE \xe2\x80\x94 wet high shelf at 6 kHz; \xc2\xb1"
                                                                                                                                           "12 dB"));

    eraSelector = std::make_unique<nerio::ui::TabTipSelector> (*reverbProcessor.apvts.getParameter (ParameterIds::era),
                                                               juce::StringArray { "MODERN", "CLASSIC", "VINTAGE" },
                                                               juce::StringArray {
                                                                   utf8 ("MODERN \xe2\x80\x94 clean and colorless; full bandwidth"),
                                                                   utf8 ("CLASSIC \xe2\x80\x94 15 kHz bandwidth cap, noisy modulation, extra HF absorption per pass"),
                                                                   utf8 ("VINTAGE \xe2\x80\x94 10 kHz caps, darker grainier modulation, subtle level-keyed grain") });
    eraSelector->setTooltip (utf8 ("ERA \xe2\x80\x94 noise and mod character; MODERN clean and full-band, CLASSIC caps at 15 kHz, VINTAGE at 10 kHz, darker and grainier"));
    eraSelector->setName ("ERA");
    addAndMakeVisible (*eraSelector);

    addUtilityKnob (widthKnob, ParameterIds::width, "WIDTH", 100.0, nerio::ui::linearKnobFeel (100.0), " %", utf8 ("WIDTH \xe2\x80\x94 stereo width of the wet path; 0\xe2\x80\x93"
                                                                                                                   "200 %. Mono-compatible at every setting"));
    addUtilityKnob (mixKnob, ParameterIds::mix, "MIX", 25.0, nerio::ui::linearKnobFeel (25.0), " %", utf8 ("MIX \xe2\x80\x94 dry/wet balance; 0\xe2\x80\x93"
                                                                                                           "100 %. LOCK holds it through presets and A/B"));
    addUtilityKnob (outputKnob, ParameterIds::outTrim, "OUTPUT", 0.0, nerio::ui::knobFeel (1, 0.5, 0.1, 0.0, 0.0, 1.0, 0.35), " dB", utf8 ("OUTPUT \xe2\x80\x94 output trim; \xc2\xb1"
                                                                                                                                           "24 dB"));

    lockButton.setClickingTogglesState (true);
    // The lock button starts from the processor's mixLock flag, without notifying its listeners.
    lockButton.setToggleState (reverbProcessor.mixLock.load(), juce::dontSendNotification);
    lockButton.setTooltip (utf8 ("LOCK \xe2\x80\x94 keeps MIX where you set it when loading presets or comparing A/B"));
    addAndMakeVisible (lockButton);
    optionsButton.setTooltip (utf8 ("OPTIONS \xe2\x80\x94 UI settings; tooltips, reduced effects, keyboard shortcuts"));
    addAndMakeVisible (optionsButton);

    // Selector hooks last: the selectors exist only now.
    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);
    const auto selectorHook = [editor]
    { return isAlive (editor) && editor->commitAndCloseTransientEditors(); };
    spaceSelector->coordinationHook = selectorHook;
    eraSelector->coordinationHook = selectorHook;
}

void NerioReverbAudioProcessorEditor::wireHooks()
{
    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);

    const auto buttonHook = [editor]
    {
        if (isAlive (editor))
            editor->commitAndCloseTransientEditors();
    };
    // All seven buttons share one hook, and its result is ignored.
    for (auto* button : { &slotAButton, &slotBButton, &copyButton, &freezeButton, &bypassButton, &lockButton, &optionsButton })
        button->coordinationHook = buttonHook;

    const auto selectorHook = [editor]
    { return isAlive (editor) && editor->commitAndCloseTransientEditors(); };
    syncBox.coordinationHook = selectorHook;
    presetBox.coordinationHook = selectorHook;
}

void NerioReverbAudioProcessorEditor::buildPresetBox()
{
    // "Default" takes ID 1, and factory row n takes ID n + 2 (row 0 gives ID 2). A row without a
    // name adds no item but keeps its ID unused.
    presetBox.addItem ("Default", 1);

    const char* previousCategory = nullptr;
    for (size_t row = 0; row < factoryPrograms.size(); ++row)
    {
        const auto& program = factoryPrograms[row];
        // Categories are compared by text, not by pointer. A heading is added whenever the
        // category differs from the previous row's, and always for the first row.
        if (previousCategory == nullptr || juce::String (program.category) != previousCategory)
            presetBox.addSectionHeading (program.category);
        previousCategory = program.category;

        if (juce::String (program.name).isNotEmpty())
            presetBox.addItem (program.name, (int) row + 2);
    }

    presetBox.setSelectedId (1, juce::dontSendNotification);
    presetBox.setTooltip (utf8 ("PRESETS \xe2\x80\x94 43 factory settings in six banks, plus your own saved presets. LOCK keeps your mix while browsing"));

    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);
    presetBox.guard = [editor]
    { return isAlive (editor) && editor->commitAndCloseTransientEditors(); };
    presetBox.menu = &userPresetMenu;
    // User presets in the menu are numbered from ID 10000 upwards.
    presetBox.userBaseId = 10000;
    addAndMakeVisible (presetBox);
}

void NerioReverbAudioProcessorEditor::makeKnob (Knob& slot, const juce::String& id, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip, bool utility)
{
    // Each knob is built with its parameter, label, default value, feel and utility flag, and then
    // given its unit and tooltip.
    slot = std::make_unique<nerio::ui::ExactKnob> (reverbProcessor.apvts, id, label, defaultValue, feel, utility);
    slot->configureValue (unit, tooltip);

    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> editor (this);
    auto* knob = slot.get();
    // The knob passes itself as the exception, so only the other value entries are closed.
    slot->coordinationHook = [editor, knob]
    { return isAlive (editor) && editor->commitAndCloseTransientEditors (knob); };
    slot->canInteract = [editor]
    { return isAlive (editor) && ! editor->busy; };
}

void NerioReverbAudioProcessorEditor::addBarKnob (Knob& slot, const juce::String& id, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip)
{
    makeKnob (slot, id, label, defaultValue, feel, unit, tooltip, false);
    barPanel.addAndMakeVisible (*slot);
}

void NerioReverbAudioProcessorEditor::addUtilityKnob (Knob& slot, const juce::String& id, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip)
{
    makeKnob (slot, id, label, defaultValue, feel, unit, tooltip, true);
    addAndMakeVisible (*slot);
}

// Lists the 14 knobs, in the order in which commitAndCloseTransientEditors closes them. An entry
// whose knob has not been made yet is null and is skipped.
std::array<nerio::ui::ExactKnob*, 14> NerioReverbAudioProcessorEditor::editorKnobs() const
{
    return { predelayKnob.get(), sizeKnob.get(), decayKnob.get(), bloomKnob.get(), duckKnob.get(), attackKnob.get(), releaseKnob.get(), lowCutKnob.get(), highCutKnob.get(), loToneKnob.get(), hiToneKnob.get(), widthKnob.get(), mixKnob.get(), outputKnob.get() };
}

// Returns false when a pass is already running, when the editor is being destroyed, or when a
// close deletes the editor. The SafePointer is checked after each close for that reason, and busy
// is cleared only when every step completes.
bool NerioReverbAudioProcessorEditor::commitAndCloseTransientEditors (juce::Component* except, bool skipSpaceCard, bool skipLightField)
{
    if (busy || destroying)
        return false;

    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> alive (this);
    busy = true;

    for (auto* knob : editorKnobs())
    {
        if (knob == nullptr || knob == except)
            continue;
        knob->closeValueEntry();
        if (alive == nullptr)
            return false;
    }

    if (spaceCard != nullptr && ! skipSpaceCard)
    {
        spaceCard->closeTransientEditors();
        if (alive == nullptr)
            return false;
    }

    if (lightField != nullptr && ! skipLightField)
    {
        lightField->closeRatioEntries (true);
        if (alive == nullptr)
            return false;
    }

    busy = false;
    return true;
}

// When the editor is hidden, open entries are committed first, and the renderer is reapplied only
// if that succeeded.
void NerioReverbAudioProcessorEditor::visibilityChanged()
{
    if (isVisible())
        rendererChoice.applyTo (*this);
    else if (commitAndCloseTransientEditors())
        rendererChoice.applyTo (*this);
}

void NerioReverbAudioProcessorEditor::parentHierarchyChanged()
{
    rendererChoice.applyTo (*this);
}

void NerioReverbAudioProcessorEditor::setReducedEffects (bool reduced)
{
    // Frames come every 0.03 s (about 33 per second) with reduced effects, and every 0.0125 s (80
    // per second) otherwise. The light field is null-checked because it may not exist yet.
    frameInterval = reduced ? 0.03 : 0.0125;
    if (lightField != nullptr)
        lightField->setReducedEffects (reduced);
}

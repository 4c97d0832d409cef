#pragma once

#include "core/NerioReverbAudioProcessor.h"
#include "editor/BarPanel.h"
#include "editor/ColourTransition.h"
#include "editor/CoordinatedButton.h"
#include "editor/CoordinatedCombo.h"
#include "editor/EditorLayout.h"
#include "editor/ExactKnob.h"
#include "editor/IntroTiming.h"
#include "editor/LightField.h"
#include "editor/NerioLookAndFeel.h"
#include "editor/QueuedInputWake.h"
#include "editor/ShowingWatcher.h"
#include "editor/SpaceCard.h"
#include "editor/TabTipSelector.h"
#include "editor/UpdateNoticeHost.h"
#include "editor/WindowSizeLimits.h"
#include "kit/FlatMeter.h"
#include "kit/FrameWatchdog.h"
#include "kit/RendererChoice.h"
#include "kit/ShortcutRegistry.h"
#include "kit/ShortcutSheet.h"
#include "kit/TooltipHost.h"
#include "presets/PresetComboBox.h"
#include "presets/UserPresetMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

/** The plug-in's window: every control bound to its parameter and wired to
    one coordination hook, the resizable layout from one scale factor, the
    accent-coloured backdrop, the intro, and the frame refresh that advances
    everything that moves. The processor outlives it. Message thread only.

    Its methods live in files by concern: construction and the coordination
    hook here (NerioReverbAudioProcessorEditor.cpp), layout (EditorResize.cpp),
    painting and colours (EditorPaint.cpp, EditorBackdrop.cpp), the frame
    refresh (EditorFrame.cpp) and the commands with their keys (EditorCommands.cpp). */
class NerioReverbAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    /** The rounded panel along the bottom of the middle area that carries the
        bar knobs, the SYNC box and the SPACE card (owned by the editor). */
    using BarPanel = nerio::ui::BarPanel;

    explicit NerioReverbAudioProcessorEditor (NerioReverbAudioProcessor&);
    ~NerioReverbAudioProcessorEditor() override;

    /** Ends open gestures and closes every open value box (the knobs' except
        `except`, the SPACE card's unless skipped, the light field's unless
        skipped). False while it already runs, while the editor is being
        destroyed, or when the editor died meanwhile. */
    bool commitAndCloseTransientEditors (juce::Component* except = nullptr, bool skipSpaceCard = false, bool skipLightField = false);

    /** Everything in the editor that moves without input, once per frame. */
    void refreshFrame();

    /** Recolours the window for a space and adapts the knobs it renames. */
    void applySpace (std::int32_t space);

    /** Pushes the current accent colours into the controls. */
    void applyAccentColours();

    /** Applies the intro's state to the control groups. */
    void updateIntroAnimation();

    /** Reduced visual effects: a slower refresh and a light field without analysis. */
    void setReducedEffects (bool reduced);

    /** The shortcut sheet over the whole window, with the keyboard focus. */
    void showShortcutSheet();

    /** The OPTIONS menu as its button opens it; every item carries its own action. */
    juce::PopupMenu buildOptionsMenu();

    /** "a", "f" and "b" (either case, no modifiers), "?", Escape while the
        sheet or the update card shows (the sheet first) and, while the sheet
        shows, nothing else; never while a text box has the focus. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The editor takes the focus so that its keys work after a click on its
        background, yet it draws no sign of it: Tab passes it by, on to the
        next stop in the direction it travels. */
    void focusGained (FocusChangeType) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** The product's logo (394 x 96), decoded once; null when it cannot be. */
    static const juce::Image& logo();

    //==============================================================================
    // For the tests and the frame refresh's callers.
    const nerio::ui::EditorLayout& getLayout() const noexcept { return layout; }
    const nerio::ui::IntroTiming& getIntro() const noexcept { return intro; }
    double getFrameInterval() const noexcept { return frameInterval; }
    bool isBusy() const noexcept { return busy; }
    juce::Colour getPrimaryAccent() const { return primaryAccent.current(); }
    bool isBackdropFading() const noexcept { return backdropFading; }
    std::int32_t getAppliedSpace() const noexcept { return appliedSpace; }
    const juce::String& getSyncReadoutText() const noexcept { return syncReadoutText; }
    const loom5::ui::ShortcutRegistry& getShortcuts() const noexcept { return shortcuts; }
    loom5::ui::ShortcutSheet* getShortcutSheet() const noexcept { return shortcutSheet.get(); }
    nerio::ui::UpdateNoticeHost* getUpdateNoticeHost() const noexcept { return updateNoticeHost.get(); }

    NerioReverbAudioProcessor& reverbProcessor;

private:
    using Knob = std::unique_ptr<nerio::ui::ExactKnob>;

    void addBarKnob (Knob& slot, const juce::String& id, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip);
    void addUtilityKnob (Knob& slot, const juce::String& id, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip);
    void makeKnob (Knob& slot, const juce::String& id, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip, bool utility);
    void buildControls();
    void buildPresetBox();
    void wireHooks();

    // Commands.
    void wireCommands();
    void buildShortcuts();
    void presetBoxChanged();
    void showOptionsMenu();
    void toggleByKey (juce::Button&);
    void placeUpdateNotice();

    /** The 14 editor knobs in the order the hook closes them. */
    std::array<nerio::ui::ExactKnob*, 14> editorKnobs() const;

    /** An editor that exists and is not being torn down: what every hook and
        guard checks before it acts. */
    static bool isAlive (const juce::Component::SafePointer<NerioReverbAudioProcessorEditor>& editor);

    // Painting.
    void renderBackground (juce::Image& image, juce::Colour primary, juce::Colour third, bool nerio);
    /** Renders the new backdrop and remembers the colours it was rendered with. */
    void renderNewBackdrop (juce::Colour primary, juce::Colour third, bool nerio);
    bool newBackdropIsFinal() const;
    /** The window colours and the backdrop (or the crossfade of two) at this alpha. */
    void paintBackground (juce::Graphics&, float backdropAlpha);
    void paintSyncReadout (juce::Graphics&);
    void drawLogo (juce::Graphics&, juce::Rectangle<float> area, juce::Justification);

    // Frame refresh steps.
    void onVBlank();
    bool advanceIntro (float dt);
    void advanceAccents (float dt);
    void updateSyncReadout();
    bool updateStoredHints();
    void mirrorProcessorState();

    nerio::ui::NerioLookAndFeel lookAndFeel;
    loom5::ui::RendererChoice rendererChoice;
    loom5::ui::TooltipHost tooltipHost;
    std::unique_ptr<nerio::ui::TabTipSelector> spaceSelector;
    tessan::presets::UserPresetMenu userPresetMenu;
    nerio::ui::CoordinatedComboT<tessan::presets::PresetComboBox> presetBox;
    bool userPresetLoaded = false;
    std::int32_t lastProgram = -1;
    nerio::ui::CoordinatedButton slotAButton { "A" }, slotBButton { "B" }, copyButton { "COPY" }, freezeButton { "FREEZE" }, bypassButton { "BYPASS" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> freezeAttachment, bypassAttachment;
    std::unique_ptr<LightField> lightField;
    loom5::glass::FlatMeter inputMeter { "IN" }, outputMeter { "OUT" };
    BarPanel barPanel;
    Knob predelayKnob, sizeKnob, decayKnob, bloomKnob;
    nerio::ui::CoordinatedComboT<juce::ComboBox> syncBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> syncAttachment;
    std::unique_ptr<SpaceCard> spaceCard;
    Knob duckKnob, attackKnob, releaseKnob, lowCutKnob, highCutKnob, loToneKnob, hiToneKnob;
    std::unique_ptr<nerio::ui::TabTipSelector> eraSelector;
    Knob widthKnob, mixKnob, outputKnob;
    nerio::ui::CoordinatedButton lockButton { "LOCK" }, optionsButton { juce::String::fromUTF8 ("\xe2\x8b\xaf") };
    loom5::ui::ShortcutRegistry shortcuts;
    std::unique_ptr<loom5::ui::ShortcutSheet> shortcutSheet;
    std::unique_ptr<nerio::ui::UpdateNoticeHost> updateNoticeHost;

    std::int32_t appliedSpace = -1;
    bool busy = false;
    bool destroying = false;
    bool syncReadoutActive = false, syncReadoutWaiting = false;
    float syncReadoutMs = 20.0f;
    juce::String syncReadoutText;

    // Layout, intro and accent state.
    nerio::ui::EditorLayout layout;
    nerio::ui::IntroTiming intro;
    nerio::ui::ColourTransition primaryAccent, highlightAccent, thirdAccent;
    bool nerioLook = false, paintedNerioLook = false, accentTransitionPending = false, introWasRunning = false;
    bool backdropFading = false, backdropValid = false;
    float backdropFadeMs = 0.0f;
    double lastFrameMs = 0.0;
    juce::Image oldBackdrop, newBackdrop;
    float backdropScale = 1.0f;
    // The colours the new backdrop was rendered with: a backdrop rendered in
    // the middle of a colour transition is rendered again once it ends.
    juce::Colour newBackdropPrimary, newBackdropThird;
    bool newBackdropNerio = false;
    // paintBackground's result while no transition runs, rendered once.
    juce::Image steadyBackground;
    bool steadyBackgroundValid = false;

    double frameInterval = 0.0125;
    double lastRefreshTime = -1.0;
    // Asked every frame, so it must not ask the window system (see ShowingWatcher).
    nerio::ui::ShowingWatcher showing { *this };
    // No click or key read off the X socket by a round trip waits unhandled.
    std::shared_ptr<nerio::ui::QueuedInputWake> queuedInputWake = nerio::ui::QueuedInputWake::getShared();
    // The largest size follows the display the window is on.
    nerio::ui::WindowSizeLimits sizeLimits { *this };
    loom5::ui::FrameWatchdog frameWatchdog;
    juce::VBlankAttachment vblank;

    friend struct EditorTestAccess; // the window tests stop vertical blanks and watch the frame clock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NerioReverbAudioProcessorEditor)
};

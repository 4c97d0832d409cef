#pragma once

#include "editor/CoordinatedSelector.h"
#include "editor/ExactKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** The right half of the bar panel: secondary controls of the current space
    on two pages. TEXTURE holds DIFFUSION, MOD RATE, DEPTH and EARLY / LATE;
    NERIO, offered only in the Nerio space, holds the regeneration layer's
    REGEN SEND, REGEN DECAY, REGEN TONE and the INTERVAL selector. The page
    never changes the sound.

    The card owns its seven knobs and the selector and coordinates them: before
    one of them acts, the card closes the other card boxes and then asks the
    editor's hook, which closes everything else. In the NONLIN space, which has
    no modulated tank, MOD RATE and DEPTH are stored: they keep their values but
    take no input. Message thread only. */
class SpaceCard : public juce::Component
{
public:
    static constexpr int numKnobs = 7;
    static constexpr int numTextureKnobs = 4;

    explicit SpaceCard (juce::AudioProcessorValueTreeState& parameterTree);
    ~SpaceCard() override;

    /** The editor's hook, asked with the card knob about to act or with none;
        false refuses the action. May delete the card. */
    std::function<bool (nerio::ui::ExactKnob*)> coordinationHook;
    /** The editor's guard: card input goes ahead only when it is empty or true. */
    std::function<bool()> canInteract;

    /** Shows the look of space index (0 to 7; other values are taken to the
        nearer end). Entering the Nerio space shows the NERIO page, leaving it
        shows TEXTURE. */
    void setSpace (std::int32_t index);

    /** Switches page after asking the hook; the NERIO page only in the Nerio space. */
    void showNerioPage (bool show);

    /** The hook of every card control: closes the other card boxes, then asks
        the editor. False while the card is already coordinating, when the
        editor refuses, or when the card was deleted meanwhile. */
    bool commitAndCloseExcept (nerio::ui::ExactKnob* knob);

    /** Closes every card knob's box and gesture without asking anyone; the
        editor's own hook calls this. May delete the card. */
    void closeTransientEditors();

    /** Shows the children of the current page and marks its button. */
    void updatePageVisibility();

    /** Layout scale; the knobs get it limited to 0.8..1.5. The owner lays the
        card out afterwards. */
    void setScale (float s);

    /** The INTERVAL pill and the value boxes take the editor's accent pair. */
    void setAccent (juce::Colour accent, juce::Colour highlight);

    nerio::ui::ExactKnob& getKnob (int index) noexcept { return *knobs[(size_t) index]; }
    nerio::ui::CoordinatedSelector& getIntervalSelector() noexcept { return *intervalSelector; }
    juce::TextButton& getTexturePageButton() noexcept { return texturePageButton; }
    juce::TextButton& getNerioPageButton() noexcept { return nerioPageButton; }
    std::int32_t getCurrentSpace() const noexcept { return currentSpace; }
    bool isShowingNerioPage() const noexcept { return showingNerioPage; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void addCardKnob (juce::AudioProcessorValueTreeState& parameterTree,
                      const juce::String& parameterId,
                      const juce::String& label,
                      double defaultValue,
                      loom5::ui::FeelSpec feel,
                      const juce::String& unit,
                      const juce::String& tooltip);

    std::vector<std::unique_ptr<nerio::ui::ExactKnob>> knobs;
    std::unique_ptr<nerio::ui::CoordinatedSelector> intervalSelector;
    juce::TextButton texturePageButton { "TEXTURE" };
    juce::TextButton nerioPageButton { "NERIO" };
    std::int32_t currentSpace = -1;
    bool showingNerioPage = false;
    bool busy = false;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpaceCard)
};

#pragma once

#include "editor/CoordinatedSelector.h"
#include "editor/ExactKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** The right half of the bar panel: the secondary controls of the current
    space on two pages. TEXTURE holds DIFFUSION, MOD RATE, DEPTH and
    EARLY / LATE; NERIO, offered only in the Nerio space, holds the
    regeneration layer's SEND, DECAY, TONE and INTERVAL. The page never
    changes the sound. The card coordinates its own knobs and asks the
    editor before any of its controls acts. Message thread only. */
class SpaceCard : public juce::Component
{
public:
    static constexpr std::int32_t nonlinSpace = 6;
    static constexpr std::int32_t nerioSpace = 7;
    static constexpr size_t texturePageKnobs = 4;

    explicit SpaceCard (juce::AudioProcessorValueTreeState& parameterTree);
    ~SpaceCard() override;

    /** Shows the look of a space (limited to 0..7): its page and the stored
        marks of MOD RATE and DEPTH in NONLIN. */
    void setSpace (std::int32_t index);

    /** Shows the NERIO page (only in the Nerio space) or the TEXTURE page. */
    void showNerioPage (bool show);

    /** Closes the other card knobs' boxes and asks the editor's hook; false
        when refused, re-entered or the card went away. */
    bool commitAndCloseExcept (nerio::ui::ExactKnob* knob);

    /** Closes every card knob's box and gesture without asking anyone. */
    void closeTransientEditors();

    void updatePageVisibility();

    /** Layout scale; the knobs take it within 0.8 .. 1.5. */
    void setScale (float s);

    /** The accent pair of the INTERVAL pill and the value boxes. */
    void setAccent (juce::Colour accent, juce::Colour highlight);

    /** The editor's hook, asked with the card knob about to act (or none). */
    std::function<bool (nerio::ui::ExactKnob*)> coordinationHook;
    /** The editor's guard. */
    std::function<bool()> canInteract;

    nerio::ui::ExactKnob& getKnob (size_t index) noexcept { return *knobs[index]; }
    size_t getNumKnobs() const noexcept { return knobs.size(); }
    nerio::ui::CoordinatedSelector& getIntervalSelector() noexcept { return *intervalSelector; }
    juce::TextButton& getTexturePageButton() noexcept { return texturePageButton; }
    juce::TextButton& getNerioPageButton() noexcept { return nerioPageButton; }
    std::int32_t getCurrentSpace() const noexcept { return currentSpace; }
    bool isShowingNerioPage() const noexcept { return showingNerioPage; }

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addCardKnob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip);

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

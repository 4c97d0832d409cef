#include "editor/SpaceCard.h"

#include "core/Parameters.h"
#include "editor/CoordinationHook.h"
#include "editor/KnobFeel.h"
#include "editor/SpaceCardLayout.h"
#include "engine/SpaceProfiles.h"
#include "kit/Palette.h"

namespace
{
    using SafeCard = juce::Component::SafePointer<SpaceCard>;

    constexpr auto nonlinSpace = static_cast<std::int32_t> (Space::nonlin);
    constexpr auto nerioSpace = static_cast<std::int32_t> (Space::nerio);

    constexpr int modRateKnob = 1;
    constexpr int depthKnob = 2;

    const juce::Colour dividerColour { 0xff1a1e25 };

    // Em dash, en dash and minus sign in UTF-8.
    const char* const storedHint = "NONLIN has no tank modulation. The value is retained.";
    const char* const diffusionTip = "DIFFUSION \xe2\x80\x94 echo density versus clarity; 0\xe2\x80\x93"
                                     "100 %. Lower values leave more space between reflections.";
    const char* const modRateTip = "MOD RATE \xe2\x80\x94 speed of tank modulation; 0.1\xe2\x80\x93"
                                   "5 Hz. Stored in NONLIN, which has no modulated feedback tank.";
    const char* const depthTip = "DEPTH \xe2\x80\x94 tank modulation excursion; 0\xe2\x80\x93"
                                 "100 %. Stored in NONLIN; full FREEZE stops the modulation.";
    const char* const earlyLateTip = "EARLY / LATE \xe2\x80\x94 reflection-to-tail balance; 0 % early, 100 % late. Early reflections remain live during FREEZE.";
    const char* const regenSendTip = "REGEN SEND \xe2\x80\x94 signal sent into NERIO's pitched regeneration layer; 0\xe2\x80\x93"
                                     "100 %.";
    const char* const regenDecayTip = "REGEN DECAY \xe2\x80\x94 how strongly NERIO's pitched layer feeds itself; 0\xe2\x80\x93"
                                      "100 %. Intervals accumulate on each pass.";
    const char* const regenToneTip = "REGEN TONE \xe2\x80\x94 tilt within NERIO's regeneration path; \xe2\x88\x92"
                                     "100 dark to +100 bright.";
    const char* const intervalTip = "INTERVAL \xe2\x80\x94 octave up, fifth up, octave plus fifth, octave down, or detune.";

    /** The card's feel: a plain knob's drag, snapping and reset, with linear
        steps of 5 (1 fine) unless a ratio grid is given. */
    loom5::ui::FeelSpec cardFeel (double defaultValue, std::int32_t mode = 1, double step = 5.0, double fineStep = 1.0, double anchor = 0.0)
    {
        return nerio::ui::knobFeel (mode, step, fineStep, anchor, defaultValue);
    }
} // namespace

SpaceCard::SpaceCard (juce::AudioProcessorValueTreeState& parameterTree)
{
    const auto text = [] (const char* utf8)
    { return juce::String::fromUTF8 (utf8); };

    addCardKnob (parameterTree, ParameterIds::diffusion, "DIFFUSION", 75.0, cardFeel (75.0), "%", text (diffusionTip));
    addCardKnob (parameterTree, ParameterIds::modRate, "MOD RATE", 0.6, cardFeel (0.6, 2, 1.12, 1.025, 1.0), "Hz", text (modRateTip));
    addCardKnob (parameterTree, ParameterIds::modDepth, "DEPTH", 35.0, cardFeel (35.0), "%", text (depthTip));
    addCardKnob (parameterTree, ParameterIds::earlyLate, "EARLY / LATE", 65.0, cardFeel (65.0), "%", text (earlyLateTip));
    addCardKnob (parameterTree, ParameterIds::nerioBloom, "REGEN SEND", 25.0, cardFeel (25.0), "%", text (regenSendTip));
    addCardKnob (parameterTree, ParameterIds::nerioDecay, "REGEN DECAY", 40.0, cardFeel (40.0), "%", text (regenDecayTip));
    addCardKnob (parameterTree, ParameterIds::nerioTone, "REGEN TONE", 0.0, cardFeel (0.0), {}, text (regenToneTip));

    intervalSelector = std::make_unique<nerio::ui::CoordinatedSelector> (*parameterTree.getParameter (ParameterIds::nerioInterval),
                                                                         juce::StringArray { "+8", "+5", "+8+5", "-8", "DET" },
                                                                         false,
                                                                         juce::String());
    intervalSelector->setTooltip (text (intervalTip));
    intervalSelector->setName ("INTERVAL");
    intervalSelector->coordinationHook = [safe = SafeCard (this)]
    { return safe != nullptr && safe->commitAndCloseExcept (nullptr); };
    addChildComponent (*intervalSelector);

    texturePageButton.onClick = [this]
    { showNerioPage (false); };
    nerioPageButton.onClick = [this]
    { showNerioPage (true); };
    texturePageButton.setTooltip ("Texture controls for the current space.");
    nerioPageButton.setTooltip ("The pitched regeneration layer inside NERIO. Page selection does not change sound.");
    addAndMakeVisible (texturePageButton);
    addAndMakeVisible (nerioPageButton);

    setSpace (0);
}

SpaceCard::~SpaceCard()
{
    closeTransientEditors();
}

void SpaceCard::addCardKnob (juce::AudioProcessorValueTreeState& parameterTree,
                             const juce::String& parameterId,
                             const juce::String& label,
                             double defaultValue,
                             loom5::ui::FeelSpec feel,
                             const juce::String& unit,
                             const juce::String& tooltip)
{
    auto knob = std::make_unique<nerio::ui::ExactKnob> (parameterTree, parameterId, label, defaultValue, feel, false);
    knob->configureValue (unit, tooltip);

    const SafeCard safe (this);
    knob->coordinationHook = [safe, k = knob.get()]
    { return safe != nullptr && safe->commitAndCloseExcept (k); };
    // While the card coordinates, its own knobs keep still.
    knob->canInteract = [safe]
    { return safe != nullptr && ! safe->busy && nerio::ui::guardAllows (safe->canInteract); };

    addAndMakeVisible (*knob);
    knobs.push_back (std::move (knob));
}

bool SpaceCard::commitAndCloseExcept (nerio::ui::ExactKnob* knob)
{
    if (busy)
        return false;

    const SafeCard safe (this);
    busy = true;

    for (auto& other : knobs)
    {
        if (other.get() == knob)
            continue;

        other->closeValueEntry();
        if (safe == nullptr)
            return false;
    }

    const auto allowed = nerio::ui::askCoordinationHook (*this, coordinationHook, knob);

    if (safe == nullptr)
        return false;

    busy = false;
    return allowed;
}

void SpaceCard::closeTransientEditors()
{
    const SafeCard safe (this);
    const auto wasBusy = busy;
    busy = true;

    for (auto& knob : knobs)
    {
        knob->closeValueEntry();
        if (safe == nullptr)
            return;
    }

    busy = wasBusy;
}

void SpaceCard::showNerioPage (bool show)
{
    const auto target = show && currentSpace == nerioSpace;

    if (target == showingNerioPage)
        return;

    const SafeCard safe (this);
    if (! commitAndCloseExcept (nullptr) || safe == nullptr)
        return;

    showingNerioPage = target;
    updatePageVisibility();
    resized();
    repaint();
}

void SpaceCard::setSpace (std::int32_t index)
{
    const auto space = juce::jlimit<std::int32_t> (0, nerioSpace, index);
    const SafeCard safe (this);

    if (space != currentSpace)
    {
        closeTransientEditors();
        if (safe == nullptr)
            return;

        currentSpace = space;
        showingNerioPage = space == nerioSpace;
    }

    const auto stored = space == nonlinSpace;
    knobs[modRateKnob]->setStored (stored, storedHint);
    if (safe == nullptr)
        return;
    knobs[depthKnob]->setStored (stored, storedHint);
    if (safe == nullptr)
        return;

    updatePageVisibility();
    resized();
    repaint();
}

void SpaceCard::updatePageVisibility()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setVisible ((i < numTextureKnobs) != showingNerioPage);

    intervalSelector->setVisible (showingNerioPage);
    nerioPageButton.setVisible (currentSpace == nerioSpace);
    texturePageButton.setToggleState (! showingNerioPage, juce::dontSendNotification);
    nerioPageButton.setToggleState (showingNerioPage, juce::dontSendNotification);
}

void SpaceCard::setScale (float s)
{
    scale = s;

    for (auto& knob : knobs)
        knob->setScale (juce::jlimit (0.8f, 1.5f, s));
}

void SpaceCard::setAccent (juce::Colour accent, juce::Colour highlight)
{
    namespace palette = loom5::glass::palette;

    intervalSelector->setPillColours (accent, highlight);
    intervalSelector->repaint();

    for (auto& knob : knobs)
    {
        knob->getValueEntry().setColours (palette::darkText, palette::brightText, accent);
        knob->getValueEntry().repaint();
    }

    repaint();
}

void SpaceCard::resized()
{
    const auto first = showingNerioPage ? numTextureKnobs : 0;
    const auto count = showingNerioPage ? numKnobs - numTextureKnobs : numTextureKnobs;
    const auto layout = nerio::ui::layoutSpaceCard (getWidth(), getHeight(), scale, count);

    texturePageButton.setBounds (layout.texturePageButton);
    nerioPageButton.setBounds (layout.nerioPageButton);
    intervalSelector->setBounds (layout.intervalSelector);

    // The hidden page's knobs keep their bounds until their page shows.
    for (int j = 0; j < count; ++j)
        knobs[(size_t) (first + j)]->setBounds (layout.knobs[(size_t) j]);
}

void SpaceCard::paint (juce::Graphics& g)
{
    const auto bottom = getHeight() - 5;

    if (bottom > 5)
    {
        g.setColour (dividerColour);
        g.fillRect (0, 5, 1, bottom - 5);
    }
}

void SpaceCard::visibilityChanged()
{
    if (! isVisible())
        closeTransientEditors();
}

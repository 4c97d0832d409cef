/*
 * Builds the SPACE card's seven knobs and INTERVAL selector and shows one page at a time: the
 * first four knobs form TEXTURE, and the last three with the selector form NERIO. Every knob and
 * the selector go through commitAndCloseExcept, which closes the other knobs' value boxes and then
 * asks the editor's coordinationHook, with busy blocking re-entry. A SafePointer is checked after
 * each call that could delete the card. setSpace and showNerioPage decide the page,
 * updatePageVisibility applies it, and resized lays out only the shown page.
 */
#include "editor/SpaceCard.h"

#include "core/Parameters.h"
#include "editor/CoordinationHook.h"
#include "editor/KnobFeel.h"

#include <algorithm>

namespace
{
    const juce::String storedInNonlinHint { "NONLIN has no tank modulation. The value is retained." };
    // Indices into knobs, fixed by the order of the addCardKnob calls below: DIFFUSION 0, MOD RATE
    // 1, DEPTH 2, EARLY / LATE 3.
    constexpr size_t modRateKnob = 1, depthKnob = 2;
} // namespace

SpaceCard::SpaceCard (juce::AudioProcessorValueTreeState& tree)
{
    using nerio::ui::linearKnobFeel;
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94"), toSign = juce::String::fromUTF8 ("\xe2\x80\x93");

    // Order matters: the first texturePageKnobs (four) knobs make the TEXTURE page and the rest
    // make the NERIO page.
    addCardKnob (tree, ParameterIds::diffusion, "DIFFUSION", 75.0, linearKnobFeel (75.0), "%", "DIFFUSION " + dash + " echo density versus clarity; 0" + toSign + "100 %. Lower values leave more space between reflections.");
    addCardKnob (tree, ParameterIds::modRate, "MOD RATE", 0.6, nerio::ui::knobFeel (2, 1.12, 1.025, 1.0, 0.6), "Hz", "MOD RATE " + dash + " speed of tank modulation; 0.1" + toSign + "5 Hz. Stored in NONLIN, which has no modulated feedback tank.");
    addCardKnob (tree, ParameterIds::modDepth, "DEPTH", 35.0, linearKnobFeel (35.0), "%", "DEPTH " + dash + " tank modulation excursion; 0" + toSign + "100 %. Stored in NONLIN; full FREEZE stops the modulation.");
    addCardKnob (tree, ParameterIds::earlyLate, "EARLY / LATE", 65.0, linearKnobFeel (65.0), "%", "EARLY / LATE " + dash + " reflection-to-tail balance; 0 % early, 100 % late. Early reflections remain live during FREEZE.");
    addCardKnob (tree, ParameterIds::nerioBloom, "REGEN SEND", 25.0, linearKnobFeel (25.0), "%", "REGEN SEND " + dash + " signal sent into NERIO's pitched regeneration layer; 0" + toSign + "100 %.");
    addCardKnob (tree, ParameterIds::nerioDecay, "REGEN DECAY", 40.0, linearKnobFeel (40.0), "%", "REGEN DECAY " + dash + " how strongly NERIO's pitched layer feeds itself; 0" + toSign + "100 %. Intervals accumulate on each pass.");
    addCardKnob (tree, ParameterIds::nerioTone, "REGEN TONE", 0.0, linearKnobFeel (0.0), {}, "REGEN TONE " + dash + " tilt within NERIO's regeneration path; " + juce::String::fromUTF8 ("\xe2\x88\x92") + "100 dark to +100 bright.");

    intervalSelector = std::make_unique<nerio::ui::CoordinatedSelector> (*tree.getParameter (ParameterIds::nerioInterval),
                                                                         juce::StringArray { "+8", "+5", "+8+5", "-8", "DET" },
                                                                         false,
                                                                         juce::String());
    intervalSelector->setTooltip ("INTERVAL " + dash + " octave up, fifth up, octave plus fifth, octave down, or detune.");
    intervalSelector->setName ("INTERVAL");
    // The selector has no knob of its own to exempt, so it closes every card knob's box before the
    // editor is asked.
    intervalSelector->coordinationHook = [this, card = juce::Component::SafePointer<SpaceCard> (this)]
    { return card != nullptr && commitAndCloseExcept (nullptr); };
    // Added hidden: only the NERIO page shows it.
    addChildComponent (*intervalSelector);

    texturePageButton.onClick = [this]
    { showNerioPage (false); };
    nerioPageButton.onClick = [this]
    { showNerioPage (true); };
    texturePageButton.setTooltip ("Texture controls for the current space.");
    nerioPageButton.setTooltip ("The pitched regeneration layer inside NERIO. Page selection does not change sound.");
    addAndMakeVisible (texturePageButton);
    addAndMakeVisible (nerioPageButton);

    // currentSpace starts at -1, so this always takes the space-change branch and opens on the
    // TEXTURE page.
    setSpace (0);
}

SpaceCard::~SpaceCard()
{
    closeTransientEditors();
}

void SpaceCard::addCardKnob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& label, double defaultValue, const loom5::ui::FeelSpec& feel, const juce::String& unit, const juce::String& tooltip)
{
    auto knob = std::make_unique<nerio::ui::ExactKnob> (tree, parameterId, label, defaultValue, feel, false);
    knob->configureValue (unit, tooltip);

    const juce::Component::SafePointer<SpaceCard> card (this);
    auto* raw = knob.get();
    // The acting knob is passed as except, so its own box stays open while the others close.
    knob->coordinationHook = [card, raw]
    { return card != nullptr && card->commitAndCloseExcept (raw); };
    // Refuses while the card is mid-coordination, then defers to the editor's guard.
    knob->canInteract = [card]
    { return card != nullptr && ! card->busy && nerio::ui::guardAllows (card->canInteract); };

    addAndMakeVisible (*knob);
    knobs.push_back (std::move (knob));
}

bool SpaceCard::commitAndCloseExcept (nerio::ui::ExactKnob* except)
{
    // A knob closing its box can call back here through its hook; busy turns that nested call into
    // a refusal.
    if (busy)
        return false;

    const juce::Component::SafePointer<SpaceCard> alive (this);
    busy = true;

    for (auto& knob : knobs)
    {
        if (knob.get() == except)
            continue;
        knob->closeValueEntry();
        // Closing a box can lead to the card being deleted; after that no member may be touched.
        if (alive == nullptr)
            return false;
    }

    // Copied so the call still runs to its end if the hook replaces coordinationHook meanwhile.
    const auto hook = coordinationHook;
    const auto allowed = hook == nullptr || hook (except);

    if (alive == nullptr)
        return false;

    // busy is cleared only on the way out of a card that still exists; a refused hook still clears
    // it.
    busy = false;
    return allowed;
}

void SpaceCard::closeTransientEditors()
{
    const juce::Component::SafePointer<SpaceCard> alive (this);
    // The previous busy is restored afterwards, so a call nested inside commitAndCloseExcept
    // leaves that guard in place.
    const auto wasBusy = busy;
    busy = true;

    for (auto& knob : knobs)
    {
        knob->closeValueEntry();
        if (alive == nullptr)
            return;
    }

    busy = wasBusy;
}

void SpaceCard::showNerioPage (bool show)
{
    // Asking for NERIO outside the Nerio space lands on TEXTURE: show true in space 3 gives target
    // false.
    const auto target = show && currentSpace == nerioSpace;
    if (target == showingNerioPage)
        return;

    const juce::Component::SafePointer<SpaceCard> alive (this);
    // The page changes only after the other boxes have committed and the editor has agreed.
    if (! commitAndCloseExcept (nullptr) || alive == nullptr)
        return;

    showingNerioPage = target;
    updatePageVisibility();
    resized();
    repaint();
}

void SpaceCard::setSpace (std::int32_t index)
{
    // Out-of-range spaces are pinned: 9 becomes 7, and -2 becomes 0.
    const auto space = std::clamp (index, (std::int32_t) 0, nerioSpace);
    const juce::Component::SafePointer<SpaceCard> alive (this);

    if (space != currentSpace)
    {
        closeTransientEditors();
        if (alive == nullptr)
            return;
        currentSpace = space;
        showingNerioPage = space == nerioSpace; // entering NERIO opens its page, leaving it returns to TEXTURE
    }

    const auto stored = space == nonlinSpace;
    // MOD RATE and DEPTH carry the stored mark only in NONLIN; the card is checked after each call
    // in case it went away.
    knobs[modRateKnob]->setStored (stored, storedInNonlinHint);
    if (alive == nullptr)
        return;
    knobs[depthKnob]->setStored (stored, storedInNonlinHint);
    if (alive == nullptr)
        return;

    updatePageVisibility();
    resized();
    repaint();
}

void SpaceCard::updatePageVisibility()
{
    // Knobs 0..3 show on TEXTURE and 4..6 on NERIO.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setVisible ((i < texturePageKnobs) == ! showingNerioPage);

    intervalSelector->setVisible (showingNerioPage);
    nerioPageButton.setVisible (currentSpace == nerioSpace);
    // dontSendNotification keeps these toggle updates from notifying the buttons' listeners.
    texturePageButton.setToggleState (! showingNerioPage, juce::dontSendNotification);
    nerioPageButton.setToggleState (showingNerioPage, juce::dontSendNotification);
}

void SpaceCard::setScale (float s)
{
    // The unclamped scale drives resized, and only the knobs are limited: s = 2 lays out at 2 but
    // the knobs draw at 1.5.
    scale = s;
    for (auto& knob : knobs)
        knob->setScale (std::clamp (s, 0.8f, 1.5f));
}

void SpaceCard::setAccent (juce::Colour accent, juce::Colour highlight)
{
    intervalSelector->setPillColours (accent, highlight);
    intervalSelector->repaint();

    for (auto& knob : knobs)
    {
        knob->getValueEntry().setColours (juce::Colour (0xff0b0d11), juce::Colour (0xfff2f5f8), accent);
        knob->getValueEntry().repaint();
    }

    repaint();
}

void SpaceCard::visibilityChanged()
{
    // A hidden card must not leave value boxes open.
    if (! isVisible())
        closeTransientEditors();
}

void SpaceCard::paint (juce::Graphics& g)
{
    // Draws a 1 px divider at x = 0 from y = 5 to height - 5: height 120 gives b = 115 and a 110
    // px line. Nothing is drawn up to height 10.
    if (const auto b = getHeight() - 5; b > 5)
    {
        g.setColour (juce::Colour (0xff1a1e25));
        g.fillRect (0, 5, 1, b - 5);
    }
}

void SpaceCard::resized()
{
    // 8 px margins left and right. w and h never go below 0, and each later width is clamped to
    // what remains, so a narrow card gets zero-width parts rather than negative ones.
    const auto w = std::max (0, getWidth() - 16);
    const auto h = std::max (0, getHeight());
    const auto r = [this] (float v)
    { return juce::roundToInt (v * scale); };

    const auto tabHeight = std::min (r (25), h);
    const auto textureWidth = std::min (r (80), w);
    texturePageButton.setBounds (8, 0, textureWidth, tabHeight);
    auto rest = w - textureWidth;
    const auto gap1 = std::min (4, rest);
    rest -= gap1;

    const auto nerioWidth = std::min (r (62), rest);
    nerioPageButton.setBounds (8 + textureWidth + gap1, 0, nerioWidth, tabHeight);
    rest -= nerioWidth;
    const auto gap2 = std::min (8, rest);
    rest -= gap2;
    // The selector is laid out even while hidden, taking the rest of the tab row: width 316 at
    // scale 1 gives w 300 and a selector at x 162, 146 wide.
    intervalSelector->setBounds (8 + textureWidth + gap1 + nerioWidth + gap2, 0, rest, tabHeight);

    const auto gap3 = std::min (5, h - tabHeight);
    const auto top = tabHeight + gap3;
    const auto rowHeight = std::max (0, h - tabHeight - gap3);

    // The shown page's knobs share the width in equal columns, the last
    // taking what the rounding leaves; the hidden page keeps its bounds.
    const auto first = showingNerioPage ? texturePageKnobs : (size_t) 0;
    // TEXTURE lays out four knobs from index 0, and NERIO three from index 4.
    const auto count = showingNerioPage ? knobs.size() - texturePageKnobs : texturePageKnobs;
    auto x = 8, remaining = w;
    for (size_t j = 0; j < count; ++j)
    {
        // Width 301 with four knobs gives columns 75, 75, 75 and 76; each knob is inset 3 px on
        // both sides of its column.
        const auto column = std::min (remaining / (int) (count - j), remaining);
        knobs[first + j]->setBounds (x + 3, top, std::max (0, column - 6), rowHeight);
        x += column;
        remaining -= column;
    }
}

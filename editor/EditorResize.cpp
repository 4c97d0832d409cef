/*
 * Lays out the editor for its current size. It computes an EditorLayout and hands each rectangle
 * to the matching child, sets the scales of the knobs, the card and the light field, and places
 * the update notice. It then invalidates the backdrop so the next paint renders it at the new
 * size. Calls into the light field are followed by liveness checks because they may delete the
 * editor.
 */
#include "editor/NerioReverbAudioProcessorEditor.h"

void NerioReverbAudioProcessorEditor::resized()
{
    // A layout pass is dropped while a hook runs; the next resize lays out again.
    if (! commitAndCloseTransientEditors())
        return;

    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> alive (this);
    // Kept in a member so paint and the per-frame code use the same rectangles until the next
    // resize.
    layout = nerio::ui::EditorLayout::compute (getWidth(), getHeight());
    const auto& l = layout;

    // The strip and footer knobs get their scale here; the four bar knobs get theirs below,
    // together with their bounds.
    for (auto* knob : { duckKnob.get(), attackKnob.get(), releaseKnob.get(), lowCutKnob.get(), highCutKnob.get(), loToneKnob.get(), hiToneKnob.get(), widthKnob.get(), mixKnob.get(), outputKnob.get() })
        knob->setScale (l.knobScale);

    spaceSelector->setBounds (l.spaceSelector);
    presetBox.setBounds (l.presetBox);
    slotAButton.setBounds (l.slotA);
    slotBButton.setBounds (l.slotB);
    copyButton.setBounds (l.copy);
    bypassButton.setBounds (l.bypass);
    freezeButton.setBounds (l.freeze);

    // The light field lays itself out from its insets and scale, so they are
    // set before its bounds, and its bottom inset once more after them.
    lightField->uiScale = std::max (l.scale, 0.05f);
    lightField->rightInset = l.lightFieldRightInset;
    lightField->resized();
    if (alive == nullptr)
        return;
    lightField->setBounds (l.lightField);
    if (alive == nullptr)
        return;
    lightField->bottomInset = l.lightFieldBottomInset;
    lightField->resized();
    if (alive == nullptr)
        return;

    barPanel.setBounds (l.barPanel);
    inputMeter.setBounds (l.inputMeter);
    outputMeter.setBounds (l.outputMeter);

    spaceCard->setScale (l.scale);
    spaceCard->setBounds (l.spaceCard);
    syncBox.setBounds (l.syncBox);
    const std::array<nerio::ui::ExactKnob*, 4> barKnobs { predelayKnob.get(), sizeKnob.get(), decayKnob.get(), bloomKnob.get() };
    for (size_t i = 0; i < barKnobs.size(); ++i)
    {
        barKnobs[i]->setScale (l.knobScale);
        barKnobs[i]->setBounds (l.barKnobs[i]);
    }

    const std::array<nerio::ui::ExactKnob*, 7> stripKnobs { duckKnob.get(), attackKnob.get(), releaseKnob.get(), lowCutKnob.get(), highCutKnob.get(), loToneKnob.get(), hiToneKnob.get() };
    for (size_t i = 0; i < stripKnobs.size(); ++i)
        stripKnobs[i]->setBounds (l.stripKnobs[i]);

    eraSelector->setBounds (l.eraSelector);
    widthKnob->setBounds (l.widthKnob);
    mixKnob->setBounds (l.mixKnob);
    lockButton.setBounds (l.lockButton);
    outputKnob->setBounds (l.outputKnob);
    optionsButton.setBounds (l.optionsButton);
    // Called after the footer controls are placed, as the notice sits in the space the layout
    // leaves between them.
    placeUpdateNotice();

    backdropFading = false;
    // With backdropValid false, the next paint recreates both backdrop images at the new size; any
    // crossfade in progress ends here.
    backdropValid = false;
    repaint();
}

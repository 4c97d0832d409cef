/*
 * Handles the field's band editing: a ParameterAttachment for each band parameter copies that
 * parameter's value into bands[i].ratio and repaints, and each band also gets a value box for
 * typed ratios. Drags go through pointerGesture, while resets and wheel or arrow steps go through
 * the coalescer, which holds one parameter at a time. Every edit first lets the editor's hook veto
 * it and ends the gestures and typed text already open. Ending a gesture or running a hook may
 * delete the component, so a SafePointer is checked before members are touched again.
 */
#include "editor/LightField.h"

#include "core/Parameters.h"
#include "editor/AccentColoursForSpace.h"
#include "kit/KitMath.h"
#include "kit/ValueText.h"

namespace
{
// Non-ASCII punctuation of the texts, spelled out in UTF-8.
#define NERIO_EN_DASH "\xe2\x80\x93"
#define NERIO_EM_DASH "\xe2\x80\x94"

    struct BandText
    {
        const char* boxLabel;
        const char* tooltip;
    };

#define NERIO_BAND_TIP_TAIL "; x0.25" NERIO_EN_DASH "x4 of DECAY. Shift = fine, wheel steps x1.10, double-click resets. Select then Return to type the exact ratio"

    // The entries follow the band indices from low to high, and createRatioEntry and getTooltip
    // index into them by band.
    const BandText bandTexts[LightField::numBands] {
        { "LOW / <150 Hz", "DECAY LOW " NERIO_EM_DASH " tail ratio below 150 Hz" NERIO_BAND_TIP_TAIL },
        { "LOW MID / 150" NERIO_EN_DASH "400 Hz", "DECAY LOW MID " NERIO_EM_DASH " tail ratio 150" NERIO_EN_DASH "400 Hz" NERIO_BAND_TIP_TAIL },
        { "MID / 400" NERIO_EN_DASH "1200 Hz", "DECAY MID " NERIO_EM_DASH " tail ratio 400 Hz" NERIO_EN_DASH "1.2 kHz" NERIO_BAND_TIP_TAIL },
        { "HI MID / 1.2" NERIO_EN_DASH "3.5 kHz", "DECAY HIGH MID " NERIO_EM_DASH " tail ratio 1.2" NERIO_EN_DASH "3.5 kHz" NERIO_BAND_TIP_TAIL },
        { "HIGH / 3.5" NERIO_EN_DASH "8 kHz", "DECAY HIGH " NERIO_EM_DASH " tail ratio 3.5" NERIO_EN_DASH "8 kHz" NERIO_BAND_TIP_TAIL },
        { "AIR / >8 kHz", "DECAY AIR " NERIO_EM_DASH " tail ratio above 8 kHz" NERIO_BAND_TIP_TAIL },
    };

    const char* const fieldTooltip = "DECAY CONTOUR " NERIO_EM_DASH " the wet tail as light; drag a node to shape decay per band. Shift = fine, wheel steps the band under the pointer, double-click resets";
    const char* const nonlinTooltip = "CONTOUR STORED " NERIO_EM_DASH " NONLIN uses a time window without a feedback contour. Ratios are retained for other spaces.";
    const char* const ratioBoxTooltip = "Decay ratio, 0.25 to 4 times the master decay. Frequency bands are fixed.";

#undef NERIO_BAND_TIP_TAIL
#undef NERIO_EM_DASH
#undef NERIO_EN_DASH

    // Shows the ratio with a leading "x" and three decimal places.
    juce::String ratioToText (float ratio)
    {
        return "x" + juce::String (ratio, 3);
    }

    /** "x1.5", "1.5x" and "1.5" all mean a ratio of 1.5. */
    std::optional<float> textToRatio (const juce::String& text)
    {
        const auto trimmed = text.trim();

        // A leading "x" is removed and the rest is parsed without a unit; otherwise parseValueText
        // is allowed to take a trailing "x" as the unit.
        if (trimmed.startsWithIgnoreCase ("x"))
            return loom5::ui::parseValueText (trimmed.substring (1).trim(), {});

        return loom5::ui::parseValueText (trimmed, "x");
    }
} // namespace

const loom5::ui::FeelSpec& LightField::ratioFeel()
{
    // Built once, on the first call, as a function-local static; every box and every step uses
    // this one spec.
    static const loom5::ui::FeelSpec feel = []
    {
        loom5::ui::FeelSpec spec;
        spec.mode = 2;
        spec.step = 1.1;
        spec.fineStep = 1.02;
        spec.anchor = 1.0;
        spec.fineDragScale = 0.1;
        spec.snapInterval = 0.0;
        spec.snapTolerance = 0.15;
        spec.detentValue = 0.0;
        spec.detentTolerance = 0.0;
        spec.doubleClickResets = true;
        spec.defaultValue = 1.0;
        return spec;
    }();

    return feel;
}

LightField::LightField (NerioReverbAudioProcessor& p)
    : processor (p)
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    setName ("Light field");
    setTooltip (juce::String::fromUTF8 (fieldTooltip));

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        band.parameter = processor.apvts.getParameter (ParameterIds::decayBandId (i));
        // The callback only mirrors the host's value into the cached ratio; sendInitialUpdate
        // fills the ratio before the first paint.
        band.attachment = std::make_unique<juce::ParameterAttachment> (
            *band.parameter,
            [this, i] (float value)
            {
                bands[(size_t) i].ratio = value;
                repaint();
            },
            nullptr);
        band.attachment->sendInitialUpdate();
    }

    for (int i = 0; i < numBands; ++i)
        createRatioEntry (i);

    // The colours start with space 0's palette until the editor writes its own.
    const auto colours = nerio::ui::accentColoursForSpace (0);
    accent = colours.accent;
    accentHighlight = colours.highlight;
    accentThird = colours.secondary;
}

LightField::~LightField()
{
    // Ends the gestures and drops typed text while every member still exists; only after that is
    // the coalescer detached and the pointer gesture disposed.
    closeRatioEntries (true);
    // Nothing may reach the host from a field that is going away.
    coalescer.detach();
    pointerGesture.dispose();
}

void LightField::createRatioEntry (int band)
{
    auto entry = std::make_unique<loom5::ui::ParameterValueEntry> (*bands[(size_t) band].parameter,
                                                                   juce::String::fromUTF8 (bandTexts[band].boxLabel),
                                                                   ratioBoxTooltip,
                                                                   nullptr);
    entry->setFeel (ratioFeel());
    entry->setName (ParameterIds::decayBandId (band) + " exact ratio");
    entry->setTextConversion (ratioToText, textToRatio);

    // Runs the same test as editingAllowed, but through a SafePointer, so it refuses once the
    // field has been deleted.
    entry->canInteract = [safe = SafePointer<LightField> (this)]
    {
        return safe != nullptr && ! safe->closing && ! safe->isNonlin()
               && (! safe->canInteract || safe->canInteract());
    };

    // Before a box acts, any running drag and coalesced step gesture are ended and the editor's
    // hook runs; the hook's result is ignored here. The hook is copied before it is called, so
    // that reassigning interactionHook during the call leaves the running function intact.
    entry->onBeforeInteraction = [safe = SafePointer<LightField> (this)]
    {
        if (safe == nullptr)
            return;

        safe->pointerGesture.end();
        if (safe == nullptr)
            return;

        safe->draggedBand = -1;
        safe->coalescer.endGesture();

        if (safe != nullptr && safe->interactionHook)
        {
            const auto hook = safe->interactionHook;
            hook();
        }
    };

    addChildComponent (*entry);
    ratioEntries[(size_t) band] = std::move (entry);
}

//==============================================================================
bool LightField::prepareInteraction()
{
    const SafePointer<LightField> safe (this);

    if (interactionHook)
    {
        const auto hook = interactionHook;
        // A false result vetoes the action. The field is checked afterwards because the hook may
        // have deleted it.
        if (! hook())
            return false;
    }

    return safe != nullptr && editingAllowed();
}

bool LightField::editingAllowed() const
{
    return ! closing && ! isNonlin() && (! canInteract || canInteract());
}

std::array<float, LightField::numBands> LightField::ratios() const noexcept
{
    std::array<float, numBands> result {};
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = bands[i].ratio;
    return result;
}

// Reads the parameter itself rather than the cached bands[].ratio, so steps and drags are compared
// against the value the host holds.
float LightField::currentRatio (int band) const
{
    const auto* parameter = bands[(size_t) band].parameter;
    return parameter->convertFrom0to1 (parameter->getValue());
}

float LightField::rawValue (const juce::String& id) const
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void LightField::resetBand (int band)
{
    const SafePointer<LightField> safe (this);
    // A reset sets the ratio to 1 and ends the gesture straight away, so it reaches the host as
    // one short gesture.
    coalescer.setParameter (bands[(size_t) band].parameter);
    coalescer.setValue (1.0f);

    if (safe != nullptr)
        coalescer.endGesture();
}

bool LightField::cancelRatioEntry (int band)
{
    const SafePointer<LightField> safe (this);
    // Ending the gesture may delete the field, so cancelEdit runs only if the field still exists.
    ratioEntries[(size_t) band]->endGesture();

    if (safe == nullptr)
        return false;

    ratioEntries[(size_t) band]->cancelEdit();
    return safe != nullptr;
}

//==============================================================================
void LightField::selectBand (int band, bool openEntry)
{
    if (isNonlin() || band < 0 || band >= numBands)
        return;

    const SafePointer<LightField> safe (this);

    // Changing to another band ends gestures, drops typed text and clears the selection first;
    // selecting the same band again leaves its box as it is.
    if (band != selectedBand)
    {
        closeRatioEntries (false);
        if (safe == nullptr)
            return;
    }

    selectedBand = band;
    for (int i = 0; i < numBands; ++i)
        ratioEntries[(size_t) i]->setVisible (i == band);

    updateTargetReadout();
    repaint();

    // Typing starts only after the box has been shown and placed.
    if (openEntry)
        ratioEntries[(size_t) band]->beginEdit();
}

void LightField::stepBandRatio (int band, int steps, bool fine)
{
    if (band < 0 || band >= numBands || steps == 0 || isNonlin())
        return;

    const SafePointer<LightField> safe (this);

    // The order is: veto, select, end the drag, drop typed text, then check editingAllowed again,
    // because any of the earlier steps can change whether editing is allowed.
    if (! prepareInteraction())
        return;

    selectBand (band, false);
    if (safe == nullptr)
        return;

    // A step ends a drag and drops whatever was being typed into a ratio box.
    pointerGesture.end();
    if (safe == nullptr)
        return;

    for (int i = 0; i < numBands; ++i)
        if (! cancelRatioEntry (i))
            return;

    if (! editingAllowed())
        return;

    const auto current = (double) currentRatio (band);
    auto value = current;
    // Applies one feel step per step, clamped to the ratio limits each time. Two coarse steps up
    // from 1.0 give 1.1 and then 1.21.
    for (int i = 0; i < std::abs (steps); ++i)
        value = loom5::ui::applyFeelStep (value, steps > 0 ? 1 : -1, ratioFeel(), fine, nerio::ui::LightFieldGeometry::minRatio, nerio::ui::LightFieldGeometry::maxRatio);

    // At a limit the step changes nothing, so no host gesture starts.
    if (std::abs (value - current) < 0.000001)
        return;

    coalescer.setParameter (bands[(size_t) band].parameter);
    coalescer.setValue ((float) value);

    if (safe == nullptr)
        return;

    steppingBand = band;
    updateTargetReadout();
    // Asks the throttle to repaint on the coming frames.
    throttle.markChanged();
    repaint();
}

void LightField::closeRatioEntries (bool keepSelection)
{
    const SafePointer<LightField> safe (this);
    const auto wasClosing = closing;
    // While closing is true, editingAllowed and every box's canInteract refuse, even if callbacks
    // arrive during teardown. It is restored to its earlier value rather than set to false, so a
    // nested close leaves an outer close still in effect.
    closing = true;
    draggedBand = -1;

    pointerGesture.end();
    if (safe == nullptr)
        return;

    coalescer.endGesture();
    if (safe == nullptr)
        return;

    // Clears any part-step wheel movement so it is not added to the next step.
    wheelSteps.remainder = 0.0f;
    steppingBand = -1;

    for (int i = 0; i < numBands; ++i)
        if (! cancelRatioEntry (i))
            return;

    // With keepSelection set, the selected box stays visible but its typed text has been dropped.
    if (! keepSelection)
    {
        selectedBand = -1;
        for (auto& entry : ratioEntries)
            entry->setVisible (false);
    }

    closing = wasClosing;
    repaint();
}

void LightField::updateTargetReadout()
{
    if (selectedBand < 0)
        return;

    const auto band = selectedBand;
    // The target is the master decay times the band ratio: a decay of 2 s and a ratio of 1.5 give
    // a 3 s target.
    targetText = juce::String (rawValue (ParameterIds::decay) * bands[(size_t) band].ratio, 3) + " s target";

    auto& entry = *ratioEntries[(size_t) band];
    // The box never scales below 0.95, and is 184 by 46 pixels at scale 1.
    const auto m = std::max (uiScale, 0.95f);
    entry.setScale (m);

    const auto w = (int) loom5::ui::roundHalfAway (184.0 * m);
    const auto h = (int) loom5::ui::roundHalfAway (46.0 * m);
    const auto node = getGeometry().nodePosition (band, bands[(size_t) band].ratio);
    const auto below = node.y + 24.0f * uiScale;

    // Near the bottom of the plot the box flips above the node.
    const auto y = (float) h + below + 22.0f > plotArea.getBottom() - 22.0f
                       ? node.y - (float) h - 44.0f * uiScale
                       : below;

    const juce::Rectangle<int> box { (int) node.x - w / 2, (int) y, w, h };
    // Keeps the box at least 6 pixels inside the plot.
    entry.setBounds (box.constrainedWithin (plotArea.reduced (6.0f).toNearestInt()));
}

//==============================================================================
void LightField::mouseMove (const juce::MouseEvent& e)
{
    // In NONLIN no node reacts to hovering.
    const auto hovered = isNonlin() ? -1 : getGeometry().nodeAt (e.position, ratios());

    if (hovered != hoveredBand)
    {
        hoveredBand = hovered;
        setMouseCursor (hovered >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void LightField::mouseExit (const juce::MouseEvent&)
{
    hoveredBand = -1;
    repaint();
}

void LightField::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || e.mods.isRightButtonDown() || isNonlin())
        return;

    const SafePointer<LightField> safe (this);

    if (! prepareInteraction())
        return;

    // A press ends open gestures and drops typed text but keeps the selection; editing is checked
    // again afterwards.
    closeRatioEntries (true);
    if (safe == nullptr || ! editingAllowed())
        return;

    const auto band = getGeometry().nodeAt (e.position, ratios());

    // A press on empty plot clears the selection.
    if (band < 0)
    {
        closeRatioEntries (false);
        return;
    }

    selectBand (band, false);
    if (safe == nullptr)
        return;

    // Only a field on screen can hold the focus (a press can reach a hidden
    // one when it is driven directly).
    if (isShowing())
        grabKeyboardFocus();
    if (safe == nullptr)
        return;

    // When the modifiers match the second set from hostGestureModifiers, the press resets the band
    // instead of starting a drag.
    if (e.mods.withoutMouseButtons().getRawFlags() == loom5::ui::hostGestureModifiers().second)
    {
        resetBand (band);
        return;
    }

    draggedBand = band;
    // The grab offset keeps the node from jumping to the pointer: a press 3 pixels below the node
    // stays 3 pixels below it for the whole drag.
    dragGrabOffset = e.position.y - getGeometry().yForRatio (bands[(size_t) band].ratio);
    dragVirtualY = dragLastY = e.position.y;
}

void LightField::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedBand < 0 || isNonlin())
        return;

    // Each event moves the virtual position by its own delta, which is what lets the fine modifier
    // change speed mid-drag.
    const auto dy = e.position.y - dragLastY;
    dragLastY = e.position.y;

    if (dy == 0.0f)
        return;

    // The virtual position moves a tenth as fast while the fine modifier is
    // held, so pressing or releasing it mid-drag never makes the node jump.
    const auto fine = (e.mods.getRawFlags() & loom5::ui::hostGestureModifiers().first) != 0;
    dragVirtualY += dy * (fine ? (float) ratioFeel().fineDragScale : 1.0f);

    const auto band = draggedBand;
    const auto ratio = getGeometry().ratioAt (dragVirtualY - dragGrabOffset);

    // Changes below 1e-6 are skipped, so no value is sent to the host for them.
    if (std::abs (ratio - currentRatio (band)) < 0.000001f)
        return;

    const SafePointer<LightField> safe (this);
    pointerGesture.setValue (*bands[(size_t) band].parameter, ratio);

    if (safe == nullptr)
        return;

    updateTargetReadout();
    repaint();
}

void LightField::mouseUp (const juce::MouseEvent&)
{
    const SafePointer<LightField> safe (this);
    // The drag ends on release even if the press never started one, since pointerGesture.end runs
    // every time.
    draggedBand = -1;
    pointerGesture.end();

    if (safe != nullptr)
        repaint();
}

void LightField::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || e.mods.isRightButtonDown() || isNonlin())
        return;

    const auto band = getGeometry().nodeAt (e.position, ratios());
    if (band < 0)
        return;

    const SafePointer<LightField> safe (this);

    // A double-click on a node resets it after the same veto and close steps as a press.
    if (! prepareInteraction())
        return;

    closeRatioEntries (true);

    if (safe != nullptr && editingAllowed())
        resetBand (band);
}

void LightField::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel is ignored while dragging, while any button is held, in NONLIN and outside the
    // plot.
    if (draggedBand >= 0 || e.mods.isAnyMouseButtonDown() || isNonlin() || ! plotArea.contains (e.position))
        return;

    // Picks the band under the pointer even when the pointer is not on a node.
    const auto band = getGeometry().bandAt (e.position, ratios());
    const auto steps = wheelSteps.steps (wheel, e.eventTime.toMilliseconds());

    if (steps != 0)
        stepBandRatio (band, steps, e.mods.isShiftDown());
    else
        coalescer.touch(); // the wheel still moves: its gesture stays open
}

bool LightField::keyPressed (const juce::KeyPress& key)
{
    if (isNonlin())
        return false;

    const auto code = key.getKeyCode();

    // Escape ends editing and clears the selection; Return starts typing in the selected band's
    // box.
    if (code == juce::KeyPress::escapeKey)
    {
        closeRatioEntries (false);
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        if (selectedBand < 0)
            return false;

        selectBand (selectedBand, true);
        return true;
    }

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const auto move = code == juce::KeyPress::leftKey ? -1 : 1;
        // Starts at band 0 when nothing is selected; at either end the selection stays where it
        // is.
        selectBand (selectedBand < 0 ? 0 : juce::jlimit (0, numBands - 1, selectedBand + move), false);
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Steps band 0 when no band is selected.
        stepBandRatio (std::max (selectedBand, 0), code == juce::KeyPress::upKey ? 1 : -1, key.getModifiers().isShiftDown());
        return true;
    }

    return false;
}

void LightField::focusLost (FocusChangeType)
{
    // Focus moving into a ratio box's text field stays within the field.
    auto* focused = getCurrentlyFocusedComponent();
    if (focused == this || isParentOf (focused))
        return;

    const SafePointer<LightField> safe (this);
    pointerGesture.end();

    if (safe != nullptr)
        coalescer.endGesture();
}

void LightField::visibilityChanged()
{
    if (! isVisible())
        closeRatioEntries (true);
}

void LightField::resized()
{
    // The plot leaves out the bar panel and the meter column, and never has a negative size.
    plotArea = { 0.0f, 0.0f, (float) std::max (0, getWidth() - rightInset), (float) std::max (0, getHeight() - bottomInset) };
    // Marks the grid cache for rebuilding at the new size.
    gridDirty = true;

    const SafePointer<LightField> safe (this);
    // Open edits close on a resize, keeping the selection, and the box is placed again for the new
    // size.
    closeRatioEntries (true);

    if (safe != nullptr)
        updateTargetReadout();
}

juce::String LightField::getTooltip()
{
    // Tooltips in order of priority: NONLIN, then the hovered band, then the field's own tooltip.
    if (isNonlin())
        return juce::String::fromUTF8 (nonlinTooltip);

    if (hoveredBand >= 0 && hoveredBand < numBands)
        return juce::String::fromUTF8 (bandTexts[hoveredBand].tooltip);

    return SettableTooltipClient::getTooltip();
}

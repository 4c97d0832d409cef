#include "kit/ParameterValueEntry.h"

#include "kit/GlassFont.h"
#include "kit/KitMath.h"
#include "kit/ValueEntryLayout.h"
#include "kit/ValueText.h"

namespace loom5::ui
{
    using loom5::glass::glassFont;
    using SafeEntry = juce::Component::SafePointer<ParameterValueEntry>;

    namespace
    {
        bool isResetClick (const juce::ModifierKeys& mods)
        {
            return mods.withoutMouseButtons().getRawFlags() == hostGestureModifiers().second;
        }

        bool isPlainOrShift (const juce::ModifierKeys& mods)
        {
            return ! (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
        }
    } // namespace

    void setParameterAsGesture (juce::RangedAudioParameter& parameter,
                                juce::UndoManager* undoManager,
                                float realValue,
                                juce::Component::SafePointer<juce::Component> entry)
    {
        const auto normalised = parameter.convertTo0to1 (realValue);
        if (approximatelyEqual (normalised, parameter.getValue()))
            return;

        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        if (entry == nullptr)
            return;

        parameter.beginChangeGesture();
        if (entry != nullptr)
            parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    ParameterValueEntry::ParameterValueEntry (juce::RangedAudioParameter& p,
                                              const juce::String& displayName,
                                              const juce::String& tooltip,
                                              juce::UndoManager* undo)
        : parameter (p),
          undoManager (undo),
          name (displayName),
          attachment (
              p, [this] (float v)
              { value = v; repaint(); },
              undo)
    {
        setName (name);
        setTitle (name);
        setWantsKeyboardFocus (true);
        setTooltip (tooltip);

        valueToText = [&param = parameter] (float v)
        { return param.getText (param.convertTo0to1 (v), 64); };
        textToValue = [] (const juce::String& text)
        { return parseValueText (text, {}); };

        editor.setName (name + " exact value");
        editor.setFont (glassFont (14.0f * scale, false));
        editor.setJustification (juce::Justification::centredLeft);
        editor.setMultiLine (false);
        editor.setSelectAllWhenFocused (true);
        editor.onReturnKey = [this]
        { commitEdit(); };
        editor.onEscapeKey = [this]
        { cancelEdit(); };
        editor.onFocusLost = [this]
        { editorFocusLost(); };
        editor.onTextChange = [this]
        { editorTextChanged(); };
        addChildComponent (editor);
        editor.addMouseListener (&fieldDoubleClick, false);

        gesture.setParameter (&parameter);
        attachment.sendInitialUpdate();
        applyColours();
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    ParameterValueEntry::~ParameterValueEntry()
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        // Closing the box must not commit what was typed.
        editing = false;
        editor.onFocusLost = nullptr;
        editor.removeMouseListener (&fieldDoubleClick);
        gesture.detach();
    }

    void ParameterValueEntry::FieldDoubleClick::mouseDoubleClick (const juce::MouseEvent&)
    {
        // The double-click that opens the box for typing: its second click
        // lands in the field the first one opened and selects the word under
        // it. The whole value is what the user types over.
        if (owner.editing && owner.editor.getText() == owner.editStartText)
            owner.editor.selectAll();
    }

    bool ParameterValueEntry::allowed() const
    {
        return canInteract == nullptr || canInteract();
    }

    bool ParameterValueEntry::prepareInteraction()
    {
        SafeEntry self (this);
        if (auto hook = onBeforeInteraction)
            hook();

        return self != nullptr && allowed();
    }

    void ParameterValueEntry::setTextConversion (ValueToText toText, TextToValue toValue)
    {
        editing = false;
        clearError();
        editor.setVisible (false);
        valueToText = std::move (toText);
        textToValue = std::move (toValue);
        repaint();
    }

    void ParameterValueEntry::setFeel (const FeelSpec& spec)
    {
        SafeEntry self (this);
        gesture.endGesture();
        if (self != nullptr)
            feel = spec;
    }

    void ParameterValueEntry::setScale (float newScale)
    {
        scale = juce::jlimit (0.75f, 2.5f, newScale);
        editor.setFont (glassFont (14.0f * scale, false));
        resized();
        repaint();
    }

    void ParameterValueEntry::setColours (juce::Colour background, juce::Colour text, juce::Colour accent)
    {
        backgroundColour = background;
        textColour = text;
        accentColour = accent;
        applyColours();
        repaint();
    }

    void ParameterValueEntry::applyColours()
    {
        editor.setColour (juce::TextEditor::backgroundColourId, backgroundColour);
        editor.setColour (juce::TextEditor::textColourId, textColour);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::highlightColourId, accentColour.withAlpha (static_cast<juce::uint8> (0x4c)));
        // Text already in the editor keeps the colour it was typed in.
        editor.applyColourToAllText (textColour);
    }

    void ParameterValueEntry::beginEdit()
    {
        if (! isEnabled() || editing || ! allowed() || ! prepareInteraction())
            return;

        SafeEntry self (this);
        gesture.endGesture();
        if (self == nullptr || ! allowed())
            return;

        clearError();
        editing = true;
        const auto text = valueToText (value);
        editStartText = text;
        editor.setText (text, false);
        editor.setVisible (true);
        // Only a box on screen can hold the focus; one opened while its window
        // is hidden still edits, and takes the focus when the user clicks it.
        if (editor.isShowing())
            editor.grabKeyboardFocus();
        fieldFocused = editor.hasKeyboardFocus (false);
        editor.selectAll();
        repaint();
    }

    bool ParameterValueEntry::commitEdit()
    {
        if (! editing)
            return true;

        const auto text = editor.getText();
        if (text == editStartText)
        {
            // Untouched: nothing applies, even when the text shows the value shortened.
            cancelEdit();
            return true;
        }

        if (! allowed())
            return false;

        const auto& range = parameter.getNormalisableRange();
        const auto typed = textToValue (text);

        if (typed.has_value() && std::isfinite (*typed) && *typed >= range.start && *typed <= range.end)
        {
            const auto legal = range.snapToLegalValue (*typed);
            editing = false;
            clearError();
            editor.setVisible (false);

            SafeEntry self (this);
            if (legal != value)
                setParameterAsGesture (parameter, undoManager, legal, self.getComponent());

            if (self != nullptr)
                repaint();
            return true;
        }

        invalid = true;
        rejectedText = text;
        const auto message = "Invalid value. Enter " + valueToText (range.start) + " to " + valueToText (range.end);
        editor.setTooltip (message);
        setDescription (message);
        resized();
        repaint();
        return false;
    }

    void ParameterValueEntry::cancelEdit()
    {
        editing = false;
        clearError();
        editor.setVisible (false);
        repaint();
    }

    void ParameterValueEntry::clearError()
    {
        const auto wasInvalid = invalid;
        invalid = false;
        rejectedText.clear();
        setDescription ({});
        editor.setTooltip (getTooltip());

        if (wasInvalid)
            resized();
    }

    void ParameterValueEntry::editorFocusLost()
    {
        // The field tells of a loss after the fact: by now it may hold the
        // focus again (the window system took it for a moment, or the window
        // got it back and the box handed it on to the field), and then the
        // typing goes on.
        if (editor.hasKeyboardFocus (false))
        {
            fieldFocused = editing;
            return;
        }

        fieldFocused = false;
        if (! editing)
            return;

        if (editor.getText() != editStartText && ! allowed())
            return;

        // Leaving the box never keeps a refused text.
        SafeEntry self (this);
        if (! commitEdit() && self != nullptr)
            cancelEdit();
    }

    void ParameterValueEntry::globalFocusChanged (juce::Component* focused)
    {
        if (focused == &editor)
        {
            fieldFocused = editing;
            return;
        }

        // The window got the window system's focus back after the click that
        // opened the box (a host showed the window again, or the focus was in
        // another window), and the framework handed it to whatever held it
        // before, without telling the field: the typing belongs to the box.
        // Only a focus within the box's own window is handed back: with none,
        // or one in another window (another instance's editor), the user went
        // there, and the field's loss commits.
        if (editing && fieldFocused && focused != nullptr && focused->getTopLevelComponent() == getTopLevelComponent()
            && editor.isShowing())
            editor.grabKeyboardFocus();
    }

    void ParameterValueEntry::editorTextChanged()
    {
        if (! (invalid && editor.getText() == rejectedText))
            clearError();
        repaint();
    }

    void ParameterValueEntry::mouseDown (const juce::MouseEvent& event)
    {
        if (! isEnabled() || event.mods.isRightButtonDown() || ! allowed())
            return;

        if (! isResetClick (event.mods))
        {
            beginEdit();
            return;
        }

        if (! prepareInteraction())
            return;

        SafeEntry self (this);
        cancelEdit();
        gesture.endGesture();

        if (self != nullptr && allowed())
            setParameterAsGesture (parameter, undoManager, parameter.convertFrom0to1 (parameter.getDefaultValue()), self.getComponent());
    }

    void ParameterValueEntry::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    {
        // Taken here even when ignored: a box never scrolls its parent.
        if (! isEnabled() || editing || event.mods.isAnyMouseButtonDown() || ! allowed())
            return;

        const auto steps = wheelSteps.steps (wheel, event.eventTime.toMilliseconds());

        if (steps == 0)
            gesture.touch();
        else if (prepareInteraction())
            gesture.stepBy (steps, feel, event.mods.isShiftDown());
    }

    bool ParameterValueEntry::keyPressed (const juce::KeyPress& key)
    {
        if (! isEnabled())
            return false;

        const auto code = key.getKeyCode();
        const auto mods = key.getModifiers();

        if (code == juce::KeyPress::returnKey)
        {
            beginEdit();
            return true;
        }

        if (code == juce::KeyPress::escapeKey && editing)
        {
            cancelEdit();
            return true;
        }

        const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
        const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;

        if (! (up || down) || ! isPlainOrShift (mods))
            return false;

        if (allowed() && prepareInteraction())
            gesture.stepBy (up ? 1 : -1, feel, mods.isShiftDown());

        return true;
    }

    void ParameterValueEntry::mouseEnter (const juce::MouseEvent&) { repaint(); }
    void ParameterValueEntry::focusGained (FocusChangeType) { repaint(); }
    void ParameterValueEntry::mouseExit (const juce::MouseEvent&) { endGestureThenRepaint(); }
    void ParameterValueEntry::focusLost (FocusChangeType) { endGestureThenRepaint(); }

    void ParameterValueEntry::focusOfChildComponentChanged (FocusChangeType)
    {
        // The focus went from the field to another control: a click on it, or
        // Tab. The typed text is committed now, before that control acts (its
        // owner's hook closes every other box, and with it what was typed);
        // the field's own notice of the loss comes later.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (editing && focused != nullptr && ! hasKeyboardFocus (true) && ! focused->isParentOf (this))
            editorFocusLost();
    }

    void ParameterValueEntry::endGesture()
    {
        gesture.endGesture();
    }

    void ParameterValueEntry::endGestureThenRepaint()
    {
        SafeEntry self (this);
        gesture.endGesture();
        if (self != nullptr)
            repaint();
    }

    void ParameterValueEntry::enablementChanged()
    {
        if (! isEnabled())
        {
            cancelEdit();
            endGestureThenRepaint();
            return;
        }
        repaint();
    }

    void ParameterValueEntry::resized()
    {
        editor.setBounds (valueEntryLayout::layoutFor (getWidth(), getHeight(), scale, showCaption, invalid).editor);
    }
} // namespace loom5::ui

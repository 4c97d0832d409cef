#pragma once

#include "kit/FeelSpec.h"
#include "kit/GestureCoalescer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace loom5::ui
{
    /** The kit's value box for one host parameter: shows the value as text,
        takes an exact typed value (refused in place, with a "!" marker and the
        message "Invalid value. Enter <min> to <max>", when it does not parse or
        lies outside the range), steps with the wheel and the arrow keys as one
        coalesced host gesture, and resets to the default with the host's reset
        click. Every owner callback may delete the box. Message thread only. */
    class ParameterValueEntry : public juce::Component,
                                public juce::SettableTooltipClient,
                                private juce::FocusChangeListener
    {
    public:
        using ValueToText = std::function<juce::String (float)>;
        using TextToValue = std::function<std::optional<float> (const juce::String&)>;

        ParameterValueEntry (juce::RangedAudioParameter& parameter,
                             const juce::String& name,
                             const juce::String& tooltip,
                             juce::UndoManager* undoManager = nullptr);
        ~ParameterValueEntry() override;

        /** Leaves editing without applying and replaces both converters. */
        void setTextConversion (ValueToText toText, TextToValue toValue);

        /** Ends the open step gesture, then takes the new steps. */
        void setFeel (const FeelSpec& spec);

        /** Size factor of fonts and insets, held to 0.75..2.5. */
        void setScale (float newScale);

        void setColours (juce::Colour background, juce::Colour text, juce::Colour accent);

        /** Opens the text editor with the current value selected. */
        void beginEdit();

        /** Applies the typed text; false (editing goes on) when refused. */
        bool commitEdit();

        /** Leaves editing without applying. */
        void cancelEdit();

        void clearError();

        /** Runs the owner hook; true when the box survived and may act. */
        bool prepareInteraction();

        /** Ends the box's own step gesture now: an owner that closes its boxes
            leaves none of their gestures open. */
        void endGesture();

        bool isEditing() const noexcept { return editing; }
        bool isInvalid() const noexcept { return invalid; }
        float getValue() const noexcept { return value; }
        juce::TextEditor& getEditor() noexcept { return editor; }

        /** Owner predicate: an interaction goes ahead only when it is empty or true. */
        std::function<bool()> canInteract;
        /** Owner hook, run before an edit, a step or a reset. */
        std::function<void()> onBeforeInteraction;
        /** Draw the name above the value; set before use. */
        bool showCaption = true;

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;
        void focusOfChildComponentChanged (FocusChangeType cause) override;
        void enablementChanged() override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        bool allowed() const;
        void applyColours();
        void endGestureThenRepaint();
        void editorFocusLost();
        void editorTextChanged();
        void globalFocusChanged (juce::Component* focused) override;

        juce::RangedAudioParameter& parameter;
        juce::UndoManager* undoManager = nullptr;
        juce::String name;
        juce::String editStartText;
        juce::String rejectedText;
        float value = 0.0f;
        float scale = 1.0f;
        bool editing = false;
        bool invalid = false;
        // The text field holds the focus and was not told it lost it.
        bool fieldFocused = false;
        ValueToText valueToText;
        TextToValue textToValue;
        FeelSpec feel;
        juce::Colour backgroundColour { 0xff14161a };
        juce::Colour textColour { 0xffe0e3e8 };
        juce::Colour accentColour { 0xffff684e };
        juce::TextEditor editor;

        /** The field's double-clicks, after the field's own word selection. */
        struct FieldDoubleClick final : juce::MouseListener
        {
            explicit FieldDoubleClick (ParameterValueEntry& entry) : owner (entry) {}
            void mouseDoubleClick (const juce::MouseEvent&) override;
            ParameterValueEntry& owner;
        };
        FieldDoubleClick fieldDoubleClick { *this };

        juce::ParameterAttachment attachment;
        GestureCoalescer gesture;
        WheelStepAccumulator wheelSteps;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterValueEntry)
    };

    /** Sets a parameter to a real value as one complete host gesture (nothing
        when it already holds that value). Once begun, the gesture is always
        ended, even when the entry was deleted by the host in between: the
        parameter outlives it. */
    void setParameterAsGesture (juce::RangedAudioParameter& parameter,
                                juce::UndoManager* undoManager,
                                float realValue,
                                juce::Component::SafePointer<juce::Component> entry);
} // namespace loom5::ui

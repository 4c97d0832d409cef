#pragma once

#include "editor/NerioReverbAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace nerio::test
{
    /** A real processor and the editor its createEditor() makes, owned as a
        host owns them, so a callback can delete the editor; closed as a
        plug-in wrapper closes it. Off the screen until a test shows it. */
    class EditorFixture : public ::testing::Test
    {
    protected:
        using Editor = NerioReverbAudioProcessorEditor;

        void SetUp() override
        {
            processor = std::make_unique<NerioReverbAudioProcessor>();
            editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
        }

        void TearDown() override
        {
            closeEditor();
            processor.reset();
        }

        /** The processor is told, then the editor deleted. */
        void closeEditor()
        {
            if (editor != nullptr)
                processor->editorBeingDeleted (editor.get());
            editor.reset();
        }

        /** The first child of the editor, at any depth, of type T that matches. */
        template <typename T>
        T& find (const std::function<bool (T&)>& matches = {})
        {
            if (auto* t = search<T> (*editor, matches))
                return *t;
            throw std::logic_error ("no such child");
        }

        juce::Button& button (const juce::String& text)
        {
            return find<juce::Button> ([&] (juce::Button& b)
                                       { return b.getButtonText() == text; });
        }

        nerio::ui::ExactKnob& knob (const juce::String& id)
        {
            return find<nerio::ui::ExactKnob> ([&] (nerio::ui::ExactKnob& k)
                                               { return k.getName() == id; });
        }

        std::unique_ptr<NerioReverbAudioProcessor> processor;
        std::unique_ptr<Editor> editor;

    private:
        template <typename T>
        static T* search (juce::Component& parent, const std::function<bool (T&)>& matches)
        {
            for (auto* c : parent.getChildren())
            {
                if (auto* t = dynamic_cast<T*> (c); t != nullptr && (! matches || matches (*t)))
                    return t;
                if (auto* t = search<T> (*c, matches))
                    return t;
            }
            return nullptr;
        }
    };
} // namespace nerio::test

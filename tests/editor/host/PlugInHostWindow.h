#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nerio::test
{
    /** The window a VST3 host gives a plug-in's editor on Linux: a plain
        top-level X window of the host's own, made on a connection of its own,
        with the editor added into it as the plug-in wrapper adds it
        (addToDesktop with the host's window as the native parent). The window
        takes the editor's size whenever the editor changes it, as a host does
        when the plug-in asks it to resize its view. Without a display the
        editor is not put on the screen at all. */
    class PlugInHostWindow : private juce::ComponentListener
    {
    public:
        PlugInHostWindow (juce::Component& editor, juce::Point<int> screenPosition);
        ~PlugInHostWindow() override;

        PlugInHostWindow (const PlugInHostWindow&) = delete;
        PlugInHostWindow& operator= (const PlugInHostWindow&) = delete;

    private:
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

        juce::Component& editor;
        void* display = nullptr;
        unsigned long window = 0;
    };
} // namespace nerio::test

#pragma once

#include "editor/EditorSizeLimits.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nerio::ui
{
    /** Keeps an editor's size limits to what the display its window is on
        can hold, and tells the window manager the limits of a window of the
        framework's own drawing around it (the standalone's).

        The limits are fitted again whenever the editor moves to another
        window and whenever that window moves or changes size (another
        display, a bar shown above the editor); an editor larger than the new
        maximum is made smaller. The framework's windows with a title bar of
        their own give the window manager no size limits, so without them a
        window manager's resize may make the window smaller than the editor
        or larger than the screen. A host that sets the editor's size
        without asking its limits first (Ardour does so when the window
        manager resizes its plug-in window) is answered once with the nearest
        size within them. Message thread only. */
    class WindowSizeLimits : private juce::ComponentListener,
                             private juce::Timer
    {
    public:
        explicit WindowSizeLimits (juce::AudioProcessorEditor& editor);
        ~WindowSizeLimits() override;

    private:
        void componentParentHierarchyChanged (juce::Component&) override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void componentVisibilityChanged (juce::Component&) override;
        void componentBeingDeleted (juce::Component&) override;
        void timerCallback() override;

        /** Listens to the editor's top-level window as it is now. */
        void followWindow();
        void update();
        /** Asks once for the nearest size within the limits when the editor
            was given one outside them; a host that insists keeps its size. */
        void answerSizeOutsideLimits();
        void tellWindowManager (juce::ResizableWindow&, juce::BorderSize<int> windowChrome, double scale);

        juce::AudioProcessorEditor& editor;
        juce::Component* window = nullptr;
        EditorSizeLimits limits;
        bool updating = false;
        juce::Point<int> answeredSize; // the last size outside the limits answered
        bool answering = false;
    };
} // namespace nerio::ui

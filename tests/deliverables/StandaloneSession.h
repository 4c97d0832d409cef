#pragma once

// One run of the standalone application driven as a user drives it: real
// pointer and key events through xdotool, screenshots of its window kept as
// test output, and the processor's state read back from the settings file the
// application saves when its window is closed.

#include "StandaloneProcess.h"

#include "core/NerioReverbAudioProcessor.h"
#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace nerio::test
{
    class StandaloneSession
    {
    public:
        /** Starts the application with the sandbox's home (kept between runs of
            the same sandbox) and waits for its window. Screenshots go to
            outputFolder, numbered in the order taken. */
        StandaloneSession (const TempFolder& sandbox, const juce::File& outputFolder);
        ~StandaloneSession();

        bool isReady() const noexcept { return window != 0; }
        std::string errorOutput() const { return app.errorOutput(); }

        /** False once the application has ended (quit or crashed). */
        bool isRunning();

        /** The top-level window's size on the screen. */
        juce::Point<int> windowSize() const;

        /** The editor's layout for the window's current size. */
        nerio::ui::EditorLayout layout() const;

        /** An editor position as a window position. */
        juce::Point<int> toWindow (juce::Point<int> editorPoint) const;

        void click (juce::Point<int> editorPoint, int clicks = 1);
        void drag (juce::Point<int> from, juce::Point<int> to);
        void moveTo (juce::Point<int> editorPoint);
        /** X key names as xdotool knows them ("a", "shift+a", "question", "Escape"). */
        void key (const std::string& names);
        void type (const std::string& text);
        /** Clicks the framework's "Options" button in the window's title bar. */
        void clickOptions();
        /** Resizes the top-level window to this editor size. */
        void resizeEditor (int width, int height);

        /** Waits for the window to repaint, then saves it as NN-name.png. */
        juce::Image shot (const std::string& name);

        /** The window as it is now, without saving it. */
        juce::Image capture() const;

        /** Captures the window until the condition holds for a capture or the
            time is up; true when it held. */
        bool waitForScreen (const std::function<bool (const juce::Image&)>& condition,
                            std::chrono::milliseconds timeout = std::chrono::seconds (15)) const;

        /** Waits until the application shows (or no longer shows) a window of
            this name: "menu" for a popup menu, a dialog's title for a dialog;
            true when it did. */
        bool waitForWindow (const std::string& name, bool shown = true,
                            std::chrono::milliseconds timeout = std::chrono::seconds (15)) const;

        /** Clicks a point of the application's window of that name, given as
            fractions of its width and height. */
        void clickInWindow (const std::string& name, float relativeX, float relativeY);

        /** The mean brightness (0..1) of an editor area in a capture. */
        float brightness (const juce::Image& capture, juce::Rectangle<int> editorArea) const;

        /** The settings file's saved state loaded into a fresh processor after
            the window was closed as a window manager closes it; null when the
            application did not quit cleanly or saved nothing. */
        std::unique_ptr<NerioReverbAudioProcessor> closeAndReadState();

        /** The settings file's saved state of a home, in a fresh processor. */
        static std::unique_ptr<NerioReverbAudioProcessor> readSavedState (const juce::File& settingsFile);

        static juce::File settingsFileOf (const TempFolder& sandbox);

        /** A parameter's plain value. */
        static float plain (NerioReverbAudioProcessor&, const juce::String& id);

    private:
        void xdo (std::vector<std::string> arguments);
        juce::Rectangle<int> editorArea() const;

        XConnection display;
        Application app;
        XWindow window = 0;
        juce::File output;
        juce::File settingsFile;
        int shots = 0;
    };
} // namespace nerio::test

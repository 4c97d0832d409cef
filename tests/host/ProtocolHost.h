#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace nerio::test
{
    class HostRunLoop;

    /** The built VST3 plug-in driven straight through the VST3 interfaces by a
        host that does what Ardour 7.3 (libs/ardour/vst3_plugin.cc) does:

        - It keeps three things per parameter: its controls (what its mixer
          strip, automation lanes and saved session show), its own record of
          the values, and the values waiting for the next block.
        - A plug-in's performEdit moves the control, writes the record and
          sends the value to the processor with the next block. Output
          parameter changes of a block go into the record alone. The record
          reaches the controller only when its UI thread attends to the
          controls (the timer of an open plug-in window, the generic editor).
        - restartComponent (kParamValuesChanged) re-reads the controller into
          the record; a value that differs is sent to the processor and moves
          the control.
        - Its process lock is a plain, non-recursive mutex. The preset menu
          holds it while it sets the program parameter on the controller;
          restartComponent takes it for kParamValuesChanged, kLatencyChanged
          and kReloadComponent (except on the audio thread); a block only
          tries it and is skipped while it is busy. Where Ardour would wait
          for itself for ever, this host waits two seconds, counts a deadlock
          and goes on without the lock.
        - A session reopens in Ardour's order: the saved controls, the program
          set on the controller, the saved values for the next block, then the
          saved state.

        The thread that creates it is the host's UI thread; blocks may run on
        it or on one audio thread beside it. With the plug-in's window open
        (openEditor) the UI thread is the plug-in framework's message thread,
        as in Ardour; closed, the framework runs its messages on a thread of
        its own. Every call the plug-in makes into the host is checked for the
        thread it arrives on and, for performEdit, for an open beginEdit. */
    class ProtocolHost
    {
    public:
        ProtocolHost();
        ~ProtocolHost();

        ProtocolHost (const ProtocolHost&) = delete;
        ProtocolHost& operator= (const ProtocolHost&) = delete;

        /** Opens and closes the plug-in's window, embedded in one of the
            host's; the host's loop runs only in attendToControls. */
        void openEditor();
        void closeEditor();

        /** Opens the plug-in's window in one of the host's at this place on
            the screen, whose frame offers `loop` as the host's run loop: the
            host may hand the same loop to other plug-ins' windows, as
            Ardour 7.3 does. The loop must outlive the window; it runs in
            attendToControls, or wherever the host runs it. */
        void openEditor (HostRunLoop& loop, juce::Point<int> windowPosition);

        /** Where the plug-in's open window is on the screen. */
        juce::Rectangle<int> editorBounds() const;

        /** Whether the plug-in's open window shows inside the host's. */
        bool editorShowing() const;

        /** Chooses a factory program from the host's preset menu, as Ardour's
            load_preset does: under the process lock, the program queued for
            the next block and set on the controller's program parameter. */
        void chooseProgram (int index);

        /** The user or the host's automation moves a control (by display name). */
        void setControl (const juce::String& name, double normalised);

        /** One block of silence on the calling thread (the host's audio
            thread), as Ardour runs one; skipped while the process lock is held.
            `automation` (display name, normalised value) is what the host's
            automation lanes play in this block: it moves the controls and goes
            to the processor with the block. A skipped block drops it, as the
            next block plays the lanes afresh. */
        void processBlock (const std::vector<std::pair<juce::String, double>>& automation = {});

        /** The host's UI thread attending to its controls: recorded values
            that changed since go to the controller; with the window open the
            host's loop runs for a moment too. */
        void attendToControls();

        /** Loads a state the way Ardour loads a chunk (a session's or a VST3
            preset's): component, controller, then the record re-read. */
        void loadState (const juce::MemoryBlock& state);

        /** The plug-in's component state, as the host saves it. */
        juce::MemoryBlock saveState();

        /** What Ardour keeps of the plug-in in a session. */
        struct Session
        {
            int program = -1; // the last preset chosen from the menu
            std::vector<std::pair<juce::String, double>> controls, values;
            juce::MemoryBlock state;
        };

        Session saveSession();

        /** Reopens a saved session in this (fresh) host, in Ardour's order. */
        void reopenSession (const Session& session);

        /** What the control with this display name shows, as the plug-in's text. */
        juce::String shownText (const juce::String& name) const;

        /** The control's normalised value. */
        double shownValue (const juce::String& name) const;

        /** The host's own record of the value. */
        double recordedValue (const juce::String& name) const;

        /** The plug-in's own text for a normalised value of this control. */
        juce::String textFor (const juce::String& name, double normalised) const;

        /** The plug-in's own reading of a text for this control, normalised. */
        double valueFor (const juce::String& name, const juce::String& text) const;

        /** Calls into the host that came on a thread other than its UI thread. */
        int callsFromOtherThreads() const noexcept;

        /** Times the host waited for its own process lock. */
        int deadlocks() const noexcept;

        /** performEdit calls outside a beginEdit and endEdit of their parameter. */
        int editsOutsideAGesture() const noexcept;

        struct Impl;

    private:
        std::unique_ptr<Impl> impl;
    };
} // namespace nerio::test

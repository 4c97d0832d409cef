#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <thread>

namespace nerio::test
{
    /** The built VST3 plug-in driven straight through the VST3 interfaces, by a
        host that treats parameter values the way Ardour's does: its controls
        show the last value it set, the plug-in reported with performEdit or with
        the output parameter changes of a block, or read from the controller when
        asked to re-read them (a re-read that differs from the control is sent
        back to the processor); values a block reported go to the controller
        from the host's UI thread when it next attends to its controls.

        The framework's own host classes read no output parameter changes; this
        host is for what reaches a host that does. The thread that creates it is
        the host's UI thread; blocks may be processed on it or on one audio
        thread beside it. Every call the plug-in makes into the host is checked
        for the thread it arrives on. Messages the plug-in sends on its own
        thread arrive while the host waits. */
    class ProtocolHost
    {
    public:
        ProtocolHost();
        ~ProtocolHost();

        ProtocolHost (const ProtocolHost&) = delete;
        ProtocolHost& operator= (const ProtocolHost&) = delete;

        /** Chooses a program from the host's UI thread, as a host's preset menu
            does: through the controller's program parameter, and to the
            processor with the next block. */
        void chooseProgram (int index);

        /** Sets one control by display name, as the host's automation does. */
        void setControl (const juce::String& name, double normalised);

        /** One block of silence, with the host's pending changes in and the
            plug-in's reported changes out. */
        void processBlock();

        /** The host's UI thread attending to its controls: values that blocks
            reported go to the controller. */
        void attendToControls();

        /** The host's saved state of the plug-in and loading it back, as a
            session save and reopen do (component, then controller, then the
            controls re-read). */
        juce::MemoryBlock saveState();
        void loadState (const juce::MemoryBlock& state);

        /** What the control with this display name shows, as the plug-in's text. */
        juce::String shownText (const juce::String& name) const;

        /** The control's normalised value. */
        double shownValue (const juce::String& name) const;

        /** The plug-in's own text for a normalised value of this control. */
        juce::String textFor (const juce::String& name, double normalised) const;

        /** The plug-in's own reading of a text for this control, normalised. */
        double valueFor (const juce::String& name, const juce::String& text) const;

        /** Calls into the host that came on a thread other than its UI thread. */
        int callsFromOtherThreads() const noexcept;

        struct Impl;

    private:
        std::unique_ptr<Impl> impl;
    };
} // namespace nerio::test

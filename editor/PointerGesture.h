#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nerio::ui
{
    /** Keeps one host change gesture open for the length of a pointer drag:
        the first value opens it, every value is sent inside it, end() closes
        it. Safe against re-entry: the host is called synchronously, and a
        value arriving from inside such a call is dropped, an end requested
        there happens as soon as the call returns. Each operation holds its own
        reference to the state, so an owner destroyed by a host callback does
        not free it under the running call. Message thread only. */
    class PointerGesture
    {
    public:
        PointerGesture() = default;
        ~PointerGesture();

        /** Sends value (in the parameter's own units) inside the open gesture,
            opening one first; a gesture open on another parameter ends first.
            Values that are not finite never reach the host. */
        void setValue (juce::RangedAudioParameter& parameter, float value);

        /** Ends the open gesture now, or when the host call in progress returns. */
        void end();

        /** The owner is going away: ends the gesture and ignores every later call. */
        void dispose();

        bool isOpen() const noexcept { return state->open; }

    private:
        struct State
        {
            juce::RangedAudioParameter* parameter = nullptr;
            int depth = 0;
            bool open = false;
            bool endPending = false;
            bool disposed = false;
        };

        static void end (const std::shared_ptr<State>& s);
        static bool endIfPending (const std::shared_ptr<State>& s);

        std::shared_ptr<State> state = std::make_shared<State>();

        JUCE_DECLARE_NON_COPYABLE (PointerGesture)
    };
} // namespace nerio::ui

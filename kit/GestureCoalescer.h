#pragma once

#include "kit/FeelSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace loom5::ui
{
    /** Turns a burst of changes of one host parameter (wheel steps, key steps,
        a drag of a node) into one host change gesture: the first change opens
        it, every change goes to the host inside it, and it ends 400 ms after
        the last change, or at once when the owner asks.

        The host and the parameter's listeners are called synchronously. A new
        value that arrives from inside such a call is dropped; an end request
        that arrives there is carried out as soon as the call returns, so a
        gesture once begun always ends.

        Message thread only. */
    class GestureCoalescer
    {
    public:
        /** The idle clock: the framework's 32-bit millisecond counter. */
        using Clock = std::function<juce::uint32()>;

        /** Keeps the parameter, the gesture and the quiet-time timer. Every
            operation holds its own reference, so the state outlives an owner
            that is destroyed from inside a host callback. */
        struct State : juce::Timer,
                       std::enable_shared_from_this<State>
        {
            explicit State (Clock clockToUse);
            ~State() override;

            void setValue (float realValue);
            void stepBy (int count, const FeelSpec& spec, bool fine);
            void touch();
            void endGesture();
            void timerCallback() override;

            juce::RangedAudioParameter* parameter = nullptr;
            juce::RangedAudioParameter* openParameter = nullptr;
            juce::int32 idleMs = 400;
            juce::int32 depth = 0;
            bool attached = true;
            bool open = false;
            bool endPending = false;
            juce::uint32 lastChangeMs = 0;
            Clock clock;

        private:
            void restartQuietTime();
            void flushPendingEnd();
        };

        GestureCoalescer();

        /** With another clock than the framework's counter (for tests). */
        explicit GestureCoalescer (Clock clock);

        /** Detaches, which ends a gesture that is still open. */
        ~GestureCoalescer();

        /** A different parameter ends the open gesture of the previous one. */
        void setParameter (juce::RangedAudioParameter* parameter);

        /** One change, in the parameter's own units. */
        void setValue (float realValue);

        /** count steps of the given feel (the sign gives the direction) from the
            parameter's current value, sent as one change. */
        void stepBy (int count, const FeelSpec& spec, bool fine);

        /** Keeps an open gesture alive without a change. */
        void touch();

        /** Ends the open gesture now, or as soon as the host call in
            progress returns. */
        void endGesture();

        /** The owner is going away: the open gesture ends and later changes
            are ignored. */
        void detach();

        /** The shared state, for tests that drive the quiet-time check by hand. */
        const std::shared_ptr<State>& getState() const noexcept { return state; }

    private:
        std::shared_ptr<State> state;

        JUCE_DECLARE_NON_COPYABLE (GestureCoalescer)
    };
} // namespace loom5::ui

/*
 * Implements the coalescer as a shared State behind thin owner methods, each of which copies the
 * shared pointer before calling in. setValue opens a gesture on the first change, sends each value
 * inside it and restarts the quiet time. A timer polls every 60 ms and ends the gesture once
 * idleMs have passed since the last change. depth counts host calls in progress: changes that
 * arrive during one are dropped, and end requests wait in endPending until depth is back to zero.
 */
#include "kit/GestureCoalescer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace loom5::ui
{
    namespace
    {
        constexpr int quietCheckIntervalMs = 60;

        juce::uint32 frameworkMilliseconds() { return juce::Time::getMillisecondCounter(); }

        /** Raises the call depth for the length of one host call. */
        struct HostCall
        {
            // RAII guard: depth comes back down even if the host call throws, and nested calls see
            // it above zero.
            explicit HostCall (juce::int32& d) : depth (d) { ++depth; }
            ~HostCall() { --depth; }

            juce::int32& depth;
        };
    } // namespace

    GestureCoalescer::State::State (Clock clockToUse)
        : clock (clockToUse != nullptr ? std::move (clockToUse) : Clock (frameworkMilliseconds))
    {
    }

    GestureCoalescer::State::~State()
    {
        stopTimer();
    }

    void GestureCoalescer::State::restartQuietTime()
    {
        lastChangeMs = clock();

        // Only the first change starts the timer; later changes just move lastChangeMs, so a
        // steady burst keeps the one running timer.
        if (! isTimerRunning())
            startTimer (quietCheckIntervalMs);
    }

    void GestureCoalescer::State::flushPendingEnd()
    {
        // A loop, because the host may ask for another end from inside the
        // end call itself: that request finds the gesture closed and only
        // clears the flag, which would otherwise drop every later change.
        while (endPending && depth == 0)
        {
            endPending = false;

            if (! open)
                break;

            open = false;

            // openParameter is cleared before the call, so an end request from inside it finds
            // nothing to end. The end goes to the parameter the gesture began on, even if
            // parameter has changed since.
            if (auto* ending = std::exchange (openParameter, nullptr))
            {
                const HostCall call (depth);
                ending->endChangeGesture();
            }
        }
    }

    void GestureCoalescer::State::endGesture()
    {
        stopTimer();
        endPending = true;
        flushPendingEnd();
    }

    void GestureCoalescer::State::setValue (float realValue)
    {
        if (parameter == nullptr || ! std::isfinite (realValue))
            return;

        const auto& range = parameter->getNormalisableRange();
        const auto normalised = range.convertTo0to1 (range.snapToLegalValue (realValue));

        // A change after detach, during a host call or while an end waits is dropped, not queued.
        if (! attached || depth > 0 || endPending)
            return;

        if (! open)
        {
            auto* const opening = parameter;
            openParameter = opening;
            open = true;

            {
                const HostCall call (depth);
                opening->beginChangeGesture();
            }

            // An end requested from inside beginChangeGesture runs here. The checks below keep the
            // value from going out if that end, a detach or a parameter swap happened during the
            // begin call.
            flushPendingEnd();

            if (! attached || ! open || openParameter != opening || parameter != opening)
                return;
        }

        if (attached && open && ! endPending)
            restartQuietTime();

        if (openParameter == parameter)
        {
            {
                const HostCall call (depth);
                parameter->setValueNotifyingHost (normalised);
            }

            flushPendingEnd();
        }
    }

    void GestureCoalescer::State::stepBy (int count, const FeelSpec& spec, bool fine)
    {
        if (parameter == nullptr || count == 0 || ! attached || depth > 0)
            return;

        const auto& range = parameter->getNormalisableRange();
        const auto direction = count > 0 ? 1 : -1;
        // Steps start from the host's current normalised value, clamped to 0..1 and snapped, not
        // from the last value sent.
        auto value = range.snapToLegalValue (range.convertFrom0to1 (std::clamp (parameter->getValue(), 0.0f, 1.0f)));

        for (int i = std::abs (count); --i >= 0;)
        {
            if (spec.mode == 0)
            {
                const auto stepSize = feelStepSize (spec, fine);

                // A zero or negative step size stops stepping and keeps the value reached so far.
                if (stepSize <= 0.0)
                    break;

                const auto position = stepNormalisedPosition (range.convertTo0to1 (range.snapToLegalValue (value)), direction, stepSize);
                value = range.snapToLegalValue (range.convertFrom0to1 (static_cast<float> (position)));
            }
            else
            {
                value = static_cast<float> (applyFeelStep (value, direction, spec, fine, range.start, range.end));
            }
        }

        // All the steps reach the host as one change: count -3 moves three steps down and sends
        // one value.
        setValue (value);
    }

    void GestureCoalescer::State::touch()
    {
        if (attached && open && ! endPending)
            restartQuietTime();
    }

    void GestureCoalescer::State::timerCallback()
    {
        // endGesture calls into the host, which may drop the owner's last reference; this keeps
        // the State alive until the callback returns.
        const auto keepAlive = shared_from_this();

        // Unsigned difference: right across the counter's wrap.
        if (clock() - lastChangeMs >= static_cast<juce::uint32> (idleMs))
            endGesture();
    }

    //==============================================================================
    GestureCoalescer::GestureCoalescer() : GestureCoalescer (Clock {}) {}

    GestureCoalescer::GestureCoalescer (Clock clock)
        : state (std::make_shared<State> (std::move (clock)))
    {
    }

    GestureCoalescer::~GestureCoalescer()
    {
        detach();
    }

    void GestureCoalescer::setParameter (juce::RangedAudioParameter* newParameter)
    {
        const auto keep = state;

        if (keep->parameter == newParameter)
            return;

        keep->parameter = newParameter;
        keep->endGesture();
    }

    void GestureCoalescer::setValue (float realValue)
    {
        const auto keep = state;
        keep->setValue (realValue);
    }

    void GestureCoalescer::stepBy (int count, const FeelSpec& spec, bool fine)
    {
        const auto keep = state;
        keep->stepBy (count, spec, fine);
    }

    void GestureCoalescer::touch()
    {
        const auto keep = state;
        keep->touch();
    }

    void GestureCoalescer::endGesture()
    {
        const auto keep = state;
        keep->endGesture();
    }

    void GestureCoalescer::detach()
    {
        const auto keep = state;
        keep->attached = false;
        keep->endGesture();
    }
} // namespace loom5::ui

/*
 * Drives one host change gesture per drag: setValue opens a gesture on the first value and sends
 * every later value inside it, while end and dispose close it. A depth counter is raised around
 * each host call; values arriving while it is above zero are dropped, and an end requested then
 * only sets endPending, which endIfPending carries out once the call returns.
 */
#include "editor/PointerGesture.h"

#include <cmath>

namespace nerio::ui
{
    PointerGesture::~PointerGesture()
    {
        dispose();
    }

    void PointerGesture::setValue (juce::RangedAudioParameter& parameter, float value)
    {
        // The local shared_ptr keeps the state alive even if a host callback destroys this object
        // mid-call.
        const auto s = state;

        if (s->disposed || s->depth > 0 || s->endPending || ! std::isfinite (value))
            return;

        if (s->open && s->parameter != &parameter)
        {
            // Switching parameters ends the old gesture first; if that end was deferred or dispose
            // ran meanwhile, the new value is dropped.
            end (s);
            if (s->open || s->disposed)
                return;
        }

        if (! s->open)
        {
            s->parameter = &parameter;
            s->open = true;
            ++s->depth;
            parameter.beginChangeGesture();
            --s->depth;

            // The host may have asked for the end, let go of the field or moved
            // the gesture to another parameter from inside the begin.
            if (endIfPending (s) || s->disposed || ! s->open || s->parameter != &parameter)
                return;
        }

        ++s->depth;
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        --s->depth;
        endIfPending (s);
    }

    void PointerGesture::end()
    {
        end (state);
    }

    void PointerGesture::dispose()
    {
        const auto s = state;
        s->disposed = true;
        end (s);
    }

    void PointerGesture::end (const std::shared_ptr<State>& s)
    {
        s->endPending = true;

        if (s->depth > 0)
            return;

        s->endPending = false;

        if (s->open)
        {
            auto* parameter = s->parameter;
            s->open = false;
            s->parameter = nullptr;
            ++s->depth;
            parameter->endChangeGesture();
            --s->depth;
            s->endPending = false;
        }
    }

    bool PointerGesture::endIfPending (const std::shared_ptr<State>& s)
    {
        if (! s->endPending || s->depth != 0)
            return false;

        end (s);
        return true;
    }
} // namespace nerio::ui

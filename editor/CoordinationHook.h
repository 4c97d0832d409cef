#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

namespace nerio::ui
{
    /** Asks an owner's question hook before control acts: calls a copy of the
        hook (the call may replace or destroy the member), then checks that
        control still exists. True only when the hook allowed the action (an
        empty hook allows it) and control survived it; on false the caller
        must not touch control again. */
    template <typename Control, typename... Args>
    bool askCoordinationHook (Control& control, const std::function<bool (Args...)>& hook, std::type_identity_t<Args>... args)
    {
        const juce::Component::SafePointer<Control> alive (&control);

        if (const auto copy = hook)
            if (! copy (args...))
                return false;

        return alive != nullptr;
    }

    /** Runs a copy of an owner's notification hook; true when control still
        exists afterwards. */
    template <typename Control>
    bool runCoordinationHook (Control& control, const std::function<void()>& hook)
    {
        const juce::Component::SafePointer<Control> alive (&control);

        if (const auto copy = hook)
            copy();

        return alive != nullptr;
    }

    /** Asks an owner's guard; an empty guard allows. The guard is called
        through a copy, so replacing it from inside is harmless. */
    inline bool guardAllows (const std::function<bool()>& guard)
    {
        const auto copy = guard;
        return copy == nullptr || copy();
    }
} // namespace nerio::ui

#pragma once

#include "editor/CoordinationHook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nerio::ui
{
    /** A combo box (Base is juce::ComboBox or the preset box) that asks its
        owner before it acts on a wheel step or a key, and before it opens its
        list, whichever way the list is asked for. The hook runs for each such
        input, also when the box then ignores it; false drops the input. */
    template <typename Base>
    class CoordinatedComboT : public Base
    {
    public:
        CoordinatedComboT() = default;
        ~CoordinatedComboT() override { coordinationHook = nullptr; }

        /** The owner's question hook; may delete the box. */
        std::function<bool()> coordinationHook;

        void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override
        {
            if (askCoordinationHook (*this, coordinationHook))
                Base::mouseWheelMove (event, wheel);
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            return askCoordinationHook (*this, coordinationHook) && Base::keyPressed (key);
        }

        void showPopup() override
        {
            const juce::Component::SafePointer<CoordinatedComboT> alive (this);

            if (askCoordinationHook (*this, coordinationHook))
            {
                Base::showPopup();
                return;
            }

            // A click or Return marks the list as open before it asks for it;
            // a refused list must leave the box able to open next time.
            if (alive != nullptr && Base::isPopupActive())
                Base::hidePopup();
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoordinatedComboT)
    };
} // namespace nerio::ui

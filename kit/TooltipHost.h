#pragma once

#include "kit/GlassTooltips.h"
#include "kit/SharedSettingsFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace loom5::ui
{
    /** One editor window's tooltips and the kit's part of its options menu:
        owns the glass tooltip window while tooltips are on, and adds the
        "OPTIONS" section, the reduced-effects toggle and the shortcut-sheet
        item. Every toggle is saved in the shared settings file at once.
        A plain member of the editor; message thread only. */
    class TooltipHost
    {
    public:
        /** Tooltips start on or off as the settings file says (on when unset). */
        explicit TooltipHost (juce::Component& owner);
        ~TooltipHost();

        /** Creates the tooltip window inside the owner, or deletes it. */
        void setTooltipsEnabled (bool on);

        bool areTooltipsEnabled() const noexcept { return window != nullptr; }
        GlassTooltipWindow* getTooltipWindow() const noexcept { return window.get(); }

        /** The "OPTIONS" header with "Show tooltips" and "Check for updates". */
        void addOptionsSection (juce::PopupMenu& menu);

        /** "Reduce visual effects"; onChange gets the new state after it was stored. */
        void addReduceEffectsOption (juce::PopupMenu& menu, std::function<void (bool)> onChange);

        /** "Keyboard shortcuts…", which calls show. */
        void addShortcutsItem (juce::PopupMenu& menu, std::function<void()> show);

    private:
        /** An item action that does nothing once the owner has gone. */
        std::function<void()> whileOwnerLives (std::function<void()> action) const;

        juce::Component* owner;
        int delayMs = 700;
        std::shared_ptr<detail::SharedSettingsFile> settings;
        std::unique_ptr<GlassTooltipWindow> window;

        JUCE_DECLARE_NON_COPYABLE (TooltipHost)
    };
} // namespace loom5::ui

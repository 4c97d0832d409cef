#pragma once

#include "kit/ShortcutRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace loom5::ui
{
    /** The full-window overlay that lists every shortcut and gesture in titled
        sections: a dimmed backdrop, a centred card with a scrolling list, closed
        by Escape or a click outside the card. The owner creates it hidden, hands
        it the registry's rows, sizes it to itself and shows it; hiding keeps it
        for the next time. Message thread only. */
    class ShortcutSheet : public juce::Component,
                          public juce::SettableTooltipClient
    {
    public:
        using Entry = ShortcutEntry;

        ShortcutSheet();
        ~ShortcutSheet() override;

        /** Copies the rows into the list; lays out again once the sheet has a size. */
        void setEntries (const std::vector<Entry>& entries);

        /** Hides the sheet, then tells the owner. */
        void dismiss();

        /** Called after the sheet has hidden itself. */
        std::function<void()> onDismiss;

        juce::Rectangle<int> getCardBounds() const noexcept { return card; }

        void parentSizeChanged() override;
        void resized() override;
        void paint (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void mouseDown (const juce::MouseEvent& event) override;

        /** The rows inside the viewport. */
        class ListComponent : public juce::Component
        {
        public:
            /** Height of every heading and row, plus a small bottom margin. */
            int contentHeight() const;

            void paint (juce::Graphics& g) override;

            std::vector<Entry> entries;
            int keyColumnWidth = 150;
        };

        const ListComponent& getList() const noexcept { return list; }
        const juce::Viewport& getViewport() const noexcept { return viewport; }

    private:
        juce::Rectangle<int> card;
        juce::Viewport viewport;
        ListComponent list;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutSheet)
    };
} // namespace loom5::ui

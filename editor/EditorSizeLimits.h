#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace nerio::ui
{
    /** The sizes the editor may take: the design limits, narrowed to what the
        display holds. A pure function of the room on the screen, so it is
        tested by table without a window. */
    struct EditorSizeLimits
    {
        static constexpr int designMinimumWidth = 922;
        static constexpr int designMinimumHeight = 620;
        static constexpr int designMaximumWidth = 1650;
        static constexpr int designMaximumHeight = 1110;
        // The design size's aspect, width : height.
        static constexpr int aspectWidth = EditorLayout::designWidth;
        static constexpr int aspectHeight = EditorLayout::designHeight;

        /** The aspect the editor keeps, width over height. */
        static constexpr double aspect() noexcept { return (double) aspectWidth / aspectHeight; }

        /** What a host's plug-in window may add around the editor that the
            editor cannot see from inside: the window manager's frame, the
            host's title and tool bars. Ardour 7 under openbox adds 54 above
            (a 20 px title bar and Ardour's 34 px row of plug-in controls), 5
            below (openbox's resize handle) and 1 at either side; the rest
            leaves room for the taller title bars and thicker borders of other
            window managers. */
        static juce::BorderSize<int> hostWindowAllowance() noexcept { return { 80, 8, 8, 8 }; }

        /** The limits when the editor may take up to width x height of the
            screen: the largest size of the design aspect within that and the
            design maximum, but never below the design minimum (a display too
            small for that cannot hold the editor whole at any size). */
        static EditorSizeLimits forRoom (int width, int height) noexcept;

        /** What lies around an editor of this area inside its window of this
            size, plus the window manager's frame; around a window that is not
            the framework's own (a plug-in host's), the host's allowance too. */
        static juce::BorderSize<int> chromeAround (juce::Rectangle<int> editorArea, juce::Point<int> windowSize, juce::BorderSize<int> frame, bool hostWindow) noexcept;

        /** The largest size of the design aspect within width x height, as the
            framework's fixed-aspect constraint rounds it (height from width). */
        static juce::Point<int> largestWithin (int width, int height) noexcept;

        bool operator== (const EditorSizeLimits& other) const noexcept
        {
            return minimum == other.minimum && maximum == other.maximum;
        }
        bool operator!= (const EditorSizeLimits& other) const noexcept { return ! operator== (other); }

        juce::Point<int> minimum { designMinimumWidth, designMinimumHeight };
        juce::Point<int> maximum { designMaximumWidth, designMaximumHeight };
    };
} // namespace nerio::ui

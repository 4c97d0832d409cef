/*
 * Tests the size limits EditorSizeLimits gives the editor: forRoom turns the room a screen leaves
 * into a fixed 922 x 620 minimum and a maximum in the design aspect, and chromeAround measures
 * what surrounds the editor on the screen. The second test hands those limits and aspect to a
 * juce::ComponentBoundsConstrainer and drags against them, checking that the aspect's rounding
 * never pushes a size off the room.
 */
#include "editor/EditorSizeLimits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using nerio::ui::EditorSizeLimits;
    using P = juce::Point<int>;

    struct RoomCase
    {
        const char* name;
        P room;    // what the screen leaves for the editor
        P maximum; // the editor's largest size there
    };

    // Worked out by hand: the width within height x 1100 / 740 (rounded down),
    // and the height the framework's fixed aspect derives from that width.
    const std::vector<RoomCase> roomCases {
        { "a screen larger than the design maximum", { 3840 - 8, 2160 - 64 }, { 1650, 1110 } },
        { "exactly the design maximum", { 1650, 1110 }, { 1650, 1110 } },
        { "standalone on 1920 x 1080 (title, notice bar, borders)", { 1920 - 8, 1080 - 64 }, { 1510, 1016 } },
        { "plug-in window on 1280 x 720 (host allowance)", { 1280 - 16, 720 - 88 }, { 939, 632 } },
        { "plug-in window on 1600 x 1000", { 1600 - 16, 1000 - 88 }, { 1355, 912 } },
        { "a narrow portrait screen (width decides)", { 1200 - 8, 1920 - 64 }, { 1192, 802 } },
        { "smaller than the minimum: the minimum stays", { 1024 - 8, 600 - 64 }, { 922, 620 } },
        { "nothing left at all", { -20, -5 }, { 922, 620 } },
    };

    TEST (EditorSizeLimits, TheLargestSizeFitsTheRoomTheScreenLeavesInTheDesignAspect)
    {
        for (const auto& c : roomCases)
        {
            SCOPED_TRACE (c.name);
            const auto limits = EditorSizeLimits::forRoom (c.room.x, c.room.y);
            EXPECT_EQ (limits.minimum, P (922, 620));
            EXPECT_EQ (limits.maximum, c.maximum);
        }
    }

    // The rooms run in uneven steps of 13 and 7 pixels, so rooms land off the aspect's exact
    // multiples.
    TEST (EditorSizeLimits, TheFrameworksAspectConstraintNeverLeavesTheRoom)
    {
        // Whatever the user drags or a host asks, the constrained size stays on
        // the screen: the rounding of the aspect may not add a pixel.
        for (int roomWidth = 930; roomWidth <= 1700; roomWidth += 13)
            for (int roomHeight = 625; roomHeight <= 1150; roomHeight += 7)
            {
                const auto limits = EditorSizeLimits::forRoom (roomWidth, roomHeight);
                juce::ComponentBoundsConstrainer constrainer;
                constrainer.setSizeLimits (limits.minimum.x, limits.minimum.y, limits.maximum.x, limits.maximum.y);
                constrainer.setFixedAspectRatio (EditorSizeLimits::aspect());

                // The old bounds sit at the design size, and each request overshoots in height
                // only, in width only, or in both.
                const juce::Rectangle<int> old { 0, 0, 1100, 740 };
                for (const auto& request : { juce::Rectangle<int> (0, 0, 4000, 4000), juce::Rectangle<int> (0, 0, 4000, 741), juce::Rectangle<int> (0, 0, 1101, 4000) })
                    for (const auto corner : { false, true })
                    {
                        auto bounds = request;
                        // The stretching flags follow the drag: a taller request pulls the bottom
                        // edge, a wider one the right edge, and a corner drag pulls both.
                        constrainer.checkBounds (bounds, old, {}, false, false, corner || request.getHeight() > 741, corner || request.getWidth() > 1101);
                        // When even the minimum is larger than the room, the maximum stays at the
                        // minimum and cannot fit, so only the lower bounds are checked there.
                        if (limits.maximum.x <= roomWidth && limits.maximum.y <= roomHeight)
                        {
                            EXPECT_LE (bounds.getWidth(), roomWidth) << roomWidth << " x " << roomHeight;
                            EXPECT_LE (bounds.getHeight(), roomHeight) << roomWidth << " x " << roomHeight;
                        }
                        EXPECT_GE (bounds.getWidth(), 922);
                        EXPECT_GE (bounds.getHeight(), 620);
                    }

                // The largest size fills the room in one direction.
                if (limits.maximum != limits.minimum && limits.maximum.x < 1650)
                {
                    // The width is rounded down, so the height derived from it may fall one pixel
                    // short of the room.
                    EXPECT_TRUE (limits.maximum.x == roomWidth || limits.maximum.y >= roomHeight - 1) << roomWidth << " x " << roomHeight;
                }
            }
    }

    struct ChromeCase
    {
        const char* name;
        juce::Rectangle<int> editorArea; // the editor inside its window
        P windowSize;
        juce::BorderSize<int> frame; // the window manager's
        bool hostWindow;
        juce::BorderSize<int> chrome;
    };

    // Chrome is top, left, bottom, right. In the second case the editor's 30, 4, 4, 4 inside its
    // window gains the frame's 22, 1, 1, 1, giving 52, 5, 5, 5. In the last case the 900 x 600
    // window ends before the editor does, and bottom and right stop at 0 rather than going
    // negative.
    const std::vector<ChromeCase> chromeCases {
        { "standalone: title and notice bars above, borders", { 4, 60, 1100, 740 }, { 1108, 804 }, {}, false, { 60, 4, 4, 4 } },
        { "standalone with a window manager's frame", { 4, 30, 1100, 740 }, { 1108, 774 }, { 22, 1, 1, 1 }, false, { 52, 5, 5, 5 } },
        { "plug-in: the host's window is the editor's size", { 0, 0, 1100, 740 }, { 1100, 740 }, {}, true, { 80, 8, 8, 8 } },
        { "halfway through a resize: the window behind the editor", { 4, 60, 1100, 740 }, { 900, 600 }, {}, false, { 60, 4, 0, 0 } },
    };

    TEST (EditorSizeLimits, ChromeIsWhatSurroundsTheEditorOnTheScreen)
    {
        for (const auto& c : chromeCases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (EditorSizeLimits::chromeAround (c.editorArea, c.windowSize, c.frame, c.hostWindow), c.chrome);
        }
    }
} // namespace

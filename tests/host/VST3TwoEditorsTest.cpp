// Two instances of the plug-in in one host, each with its window open, and one
// of them deleted. Both come from the same bundle, so they share one module and
// in it the framework's one handler that registers its descriptors (its X
// connection, its message pipe and the rest) in a host's run loop. Ardour 7.3
// hands the same run loop to every plug-in window it opens; other hosts give
// each window its own. Either way, the window left must go on working through
// the loop it was given: a real click on its SPACE selector reaches the host
// as an edit. Real input on the test display, hence the suite's name.

#include "core/Parameters.h"
#include "editor/EditorLayout.h"
#include "host/EmbeddedEditor.h"
#include "host/ProtocolHost.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
    using nerio::test::HostRunLoop;
    using nerio::test::ProtocolHost;

    enum class HostLoops
    {
        oneForBoth,
        oneEach
    };

    enum class Deleted
    {
        first,
        second
    };

    struct TwoEditorsCase
    {
        HostLoops loops;
        Deleted deleted;
    };

    std::string twoEditorsCaseName (const TwoEditorsCase& c)
    {
        return std::string (c.loops == HostLoops::oneForBoth ? "OneLoopForBoth" : "ALoopEach")
               + (c.deleted == Deleted::first ? "FirstDeleted" : "SecondDeleted");
    }

    void PrintTo (const TwoEditorsCase& c, std::ostream* out)
    {
        *out << twoEditorsCaseName (c);
    }

    // Generous: the editors paint in software on a loaded machine.
    constexpr std::chrono::seconds editorPatience { 20 };

    /** Runs the host's loops, a pass of each in turn, until the condition
        holds or the time is up; returns the condition's last answer. */
    bool runLoopsUntil (const std::vector<HostRunLoop*>& loops, const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + editorPatience;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return condition();
            for (auto* loop : loops)
                loop->runOnce (5);
        }
        return true;
    }

    /** The middle of one segment of the SPACE selector of an editor that
        covers `editor` on the screen, from the editor's own layout. */
    juce::Point<int> spaceSegmentOnScreen (juce::Rectangle<int> editor, int segment)
    {
        const auto selector = nerio::ui::EditorLayout::compute (editor.getWidth(), editor.getHeight()).spaceSelector;
        const auto cell = (float) selector.getWidth() / (float) spaceChoices.size();
        return editor.getPosition() + juce::Point<int> (selector.getX() + juce::roundToInt (cell * ((float) segment + 0.5f)), selector.getCentreY());
    }

    bool showsSpace (const ProtocolHost& host, const juce::String& space)
    {
        return std::abs (host.shownValue ("Space") - host.valueFor ("Space", space)) < 1.0e-6;
    }

    class VST3TwoEditorsOnScreen : public ::testing::TestWithParam<TwoEditorsCase>
    {
    };

    TEST_P (VST3TwoEditorsOnScreen, TheWindowLeftTakesAClickThroughItsLoopAfterTheOtherInstanceIsDeleted)
    {
        const auto& c = GetParam();
        nerio::test::RealInput input;
        ASSERT_TRUE (input.isAvailable()) << "no X display with the test extension";

        // The loops first: they outlive both windows.
        HostRunLoop firstLoop, otherLoop;
        auto& secondLoop = c.loops == HostLoops::oneForBoth ? firstLoop : otherLoop;
        const std::vector<HostRunLoop*> everyLoop { &firstLoop, &otherLoop };

        // The second window lies below the first one's header, so the SPACE
        // selectors of both are in sight while both are open.
        std::optional<ProtocolHost> first, second;
        first.emplace();
        first->openEditor (firstLoop, { 0, 0 });
        const auto firstBounds = first->editorBounds();
        const auto header = nerio::ui::EditorLayout::compute (firstBounds.getWidth(), firstBounds.getHeight()).header;
        second.emplace();
        second->openEditor (secondLoop, { 0, firstBounds.getY() + header.getBottom() });

        auto& kept = c.deleted == Deleted::first ? second : first;
        auto& deleted = c.deleted == Deleted::first ? first : second;
        auto& keptLoop = c.deleted == Deleted::first ? secondLoop : firstLoop;

        ASSERT_TRUE (runLoopsUntil (everyLoop, [&]
                                    { return first->editorShowing() && second->editorShowing(); }))
            << "the plug-in's windows never showed in the host's";
        ASSERT_TRUE (showsSpace (*kept, "Hall"));

        // While both are open, the window to be kept takes a click: the host
        // runs every loop it has.
        input.moveTo (spaceSegmentOnScreen (kept->editorBounds(), 3));
        input.tapWithoutWaiting();
        ASSERT_TRUE (runLoopsUntil (everyLoop, [&]
                                    { return showsSpace (*kept, "Room"); }))
            << "a click on ROOM, both windows open, never reached the host";
        // Off both windows, where no tooltip waits for the next click.
        input.moveTo (kept->editorBounds().getTopRight().translated (40, 10));

        // The host deletes the other instance: its view first (removed,
        // setFrame (nullptr), release) and its window, then the plug-in.
        deleted.reset();

        EXPECT_FALSE (keptLoop.descriptors().empty())
            << "the plug-in took every descriptor out of the loop of the window left: that window gets no X events, messages or timers";

        // From now on only the loop of the window left runs. The input helper
        // waits on this program's own framework, never the plug-in's, which
        // the bundle carries a copy of: the click reaches the plug-in only
        // through that loop.
        input.moveTo (spaceSegmentOnScreen (kept->editorBounds(), 5));
        input.tapWithoutWaiting();
        EXPECT_TRUE (runLoopsUntil ({ &keptLoop }, [&]
                                    { return showsSpace (*kept, "Cathedral"); }))
            << "a click on CATHEDRAL in the window left never reached the host; it shows "
            << kept->shownText ("Space");
    }

    INSTANTIATE_TEST_SUITE_P (Hosts,
                              VST3TwoEditorsOnScreen,
                              ::testing::Values (TwoEditorsCase { HostLoops::oneForBoth, Deleted::first },
                                                 TwoEditorsCase { HostLoops::oneForBoth, Deleted::second },
                                                 TwoEditorsCase { HostLoops::oneEach, Deleted::first },
                                                 TwoEditorsCase { HostLoops::oneEach, Deleted::second }),
                              [] (const ::testing::TestParamInfo<TwoEditorsCase>& test)
                              { return twoEditorsCaseName (test.param); });
} // namespace

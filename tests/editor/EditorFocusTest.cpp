// Keyboard focus as a user meets it: Tab from the editor walks every control
// that takes the focus, and each stop draws itself visibly differently while
// it holds the focus (so the editor, which draws no focus, is no stop).
#include "EditorInWindow.h"
#include "core/Parameters.h"
#include "editor/LightField.h"
#include "editor/NerioReverbAudioProcessorEditor.h"
#include "editor/SpaceCard.h"
#include "kit/ParameterValueEntry.h"
#include "kit/SegmentSelector.h"
#include "support/ImageDifference.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAccess.h"
#include "support/RealInput.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
    using nerio::test::clearlyDifferentPixels;
    using SafeComponent = juce::Component::SafePointer<juce::Component>;

    /** What a failure names: the component's class, name and its parent's name. */
    juce::String describe (juce::Component& c)
    {
        auto text = juce::String (typeid (c).name()) + " '" + c.getName() + "'";
        if (auto* parent = c.getParentComponent())
            text << " in '" << parent->getName() << "'";
        return text;
    }

    class EditorFocusOnScreen : public nerio::test::EditorInWindow
    {
    protected:
        /** What the screen shows where the component lies (a mark drawn
            over it by another component included): a control that draws a
            mark but never asks for the redraw shows nothing. Redraws already
            asked for are drawn first, as the window would draw them at its
            next frame: a loaded machine may otherwise leave them waiting
            long enough for a picture to seem settled while still out of date. */
        juce::Image onScreen (juce::Component& c)
        {
            if (auto* peer = c.getPeer())
                peer->performAnyPendingRepaintsNow();
            return input.screenPixels (c.getScreenBounds());
        }

        /** The screen's picture of the component once two in a row agree
            (the light field, never still, gives up after a while). */
        juce::Image settledPicture (juce::Component& c)
        {
            auto last = onScreen (c);
            for (int i = 0; i < 12; ++i)
            {
                nerio::test::pumpMessages (25);
                auto next = onScreen (c);
                const auto settled = clearlyDifferentPixels (last, next) == 0;
                last = next;
                if (settled)
                    break;
            }
            return last;
        }

        /** The screen's picture of the component once it differs from (or,
            with differs false, agrees with) a reference, or after a few
            seconds: a redraw comes a display frame or two after the focus
            changed, later on a loaded machine, and far later in the
            sanitizer build, where redrawing the whole light field and each
            look at the screen take a few hundred milliseconds. */
        juce::Image pictureOnceItChanges (juce::Component& c, const juce::Image& reference, bool differs)
        {
            juce::Image picture;
            nerio::test::pumpUntil ([&]
                                    {
                                        picture = onScreen (c);
                                        return (clearlyDifferentPixels (reference, picture) >= 30) == differs; },
                                    5000);
            return picture;
        }

        /** Real Tab presses from the editor until the focus comes round to
            the first stop again: every stop in the order visited, the editor
            itself too if Tab stops on it (in a host's holder or the
            standalone's window, as here in the frame, Tab comes round
            through the editor's parent). */
        std::vector<SafeComponent> tabRound()
        {
            editor->grabKeyboardFocus();
            nerio::test::pumpUntil ([this]
                                    { return editor->hasKeyboardFocus (false); });

            std::vector<SafeComponent> visited;
            for (int i = 0; i < 200; ++i)
            {
                input.key (XK_Tab);
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                if (focused == nullptr || ! (editor->isParentOf (focused) || focused == editor.get()))
                {
                    ADD_FAILURE() << "Tab left the editor";
                    break;
                }
                if (! visited.empty() && focused == visited.front().getComponent())
                    return visited;
                visited.emplace_back (focused);
            }
            ADD_FAILURE() << "Tab never came round";
            return visited;
        }
    };

    TEST_F (EditorFocusOnScreen, TabWalksTheControlsAndEachShowsItHasTheFocus)
    {
        // HALL, and NERIO with its own page of the SPACE card. The sanitizer
        // build, many times slower at drawing, walks NERIO alone: the HALL
        // walk adds only the TEXTURE page's knobs, of the same kind.
#if NERIO_SANITIZED
        for (const auto space : { 7 })
#else
        for (const auto space : { 0, 7 })
#endif
        {
            SCOPED_TRACE ("space " + juce::String (space).toStdString());
            nerio::test::setPlainValue (*processor, ParameterIds::space, (float) space);
            auto& card = find<SpaceCard>();
            ASSERT_TRUE (nerio::test::pumpUntil ([&]
                                                 { return card.isShowingNerioPage() == (space == 7); }));

            const auto visited = tabRound();
            const auto count = [&visited] (auto isKind)
            {
                return std::count_if (visited.begin(), visited.end(), [&] (const SafeComponent& c)
                                      { return c != nullptr && isKind (c.getComponent()); });
            };
            // The bar's and the strip's knobs with their value boxes, the
            // buttons, the selectors and the field all take part.
            EXPECT_GE (count ([] (juce::Component* c)
                              { return dynamic_cast<juce::Slider*> (c) != nullptr; }),
                       14);
            EXPECT_GE (count ([] (juce::Component* c)
                              { return dynamic_cast<loom5::ui::ParameterValueEntry*> (c) != nullptr; }),
                       14);
            EXPECT_GE (count ([] (juce::Component* c)
                              { return dynamic_cast<juce::Button*> (c) != nullptr; }),
                       8);
            EXPECT_EQ (count ([] (juce::Component* c)
                              { return dynamic_cast<LightField*> (c) != nullptr; }),
                       1);
            // The space and era selectors (and NERIO's interval selector).
            EXPECT_GE (count ([] (juce::Component* c)
                              { return dynamic_cast<loom5::glass::SegmentSelector*> (c) != nullptr; }),
                       space == 7 ? 3 : 2);

            // Shift+Tab from the first stop goes back round to the last.
            ASSERT_NE (visited.front(), nullptr);
            visited.front()->grabKeyboardFocus();
            input.key (XK_Tab, { XK_Shift_L });
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), visited.back().getComponent()) << "Shift+Tab from the first stop";

            for (const auto& c : visited)
            {
                ASSERT_NE (c, nullptr);
                editor->grabKeyboardFocus();
                const auto unfocused = settledPicture (*c);
                c->grabKeyboardFocus();
                ASSERT_TRUE (c->hasKeyboardFocus (true)) << describe (*c);
                const auto focused = pictureOnceItChanges (*c, unfocused, true);
                editor->grabKeyboardFocus();
                const auto unfocusedAgain = pictureOnceItChanges (*c, unfocused, false);

                // Animation (the light field's) may change a picture by
                // itself: the focus must change clearly more than that.
                const auto byItself = clearlyDifferentPixels (unfocused, unfocusedAgain);
                EXPECT_GE (clearlyDifferentPixels (unfocused, focused), juce::jmax (30, 3 * byItself)) << describe (*c);
            }
        }
    }
} // namespace

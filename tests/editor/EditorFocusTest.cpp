// Keyboard focus as a user meets it: Tab from the editor walks every control
// that takes the focus, and each of them draws itself visibly differently
// while it holds the focus.
#include "EditorFixture.h"
#include "core/Parameters.h"
#include "editor/LightField.h"
#include "editor/NerioReverbAudioProcessorEditor.h"
#include "editor/SpaceCard.h"
#include "kit/ParameterValueEntry.h"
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
    using SafeComponent = juce::Component::SafePointer<juce::Component>;

    /** What a failure names: the component's class, name and its parent's name. */
    juce::String describe (juce::Component& c)
    {
        auto text = juce::String (typeid (c).name()) + " '" + c.getName() + "'";
        if (auto* parent = c.getParentComponent())
            text << " in '" << parent->getName() << "'";
        return text;
    }

    /** Pixels whose colour differs clearly (by more than a fifth of the range
        in some channel, alpha included) between two pictures of one size. */
    int clearlyDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto d = juce::jmax (std::abs (p.getRed() - q.getRed()),
                                           std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()),
                                           std::abs (p.getAlpha() - q.getAlpha()));
                count += d > 51 ? 1 : 0;
            }
        return count;
    }

    /** The editor in a host's window on the screen, the pointer away from it. */
    class EditorFocusOnScreen : public nerio::test::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            frame.setSize (editor->getWidth(), editor->getHeight());
            frame.addAndMakeVisible (*editor);
            window = std::make_unique<nerio::test::DesktopWindow> (frame, frame.getBounds().withPosition (40, 40));
            ASSERT_TRUE (editor->isShowing());
            // The display's corner, outside the window: no control is hovered.
            input.moveTo ({ 2, 2 });
        }

        void TearDown() override
        {
            closeEditor();
            window.reset();
            processor.reset();
        }

        /** What the window shows where the component lies (a mark drawn
            over it by another component included), once the focus settled. */
        juce::Image picture (juce::Component& c)
        {
            // A focus outline comes with the next message after the focus changed.
            nerio::test::dispatchPendingMessages();
            return editor->createComponentSnapshot (editor->getLocalArea (&c, c.getLocalBounds()), true, 1.0f);
        }

        /** Real Tab presses from the editor until the focus comes round to
            the first control again: the controls in the order visited. */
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
                if (focused != editor.get())
                    visited.emplace_back (focused);
            }
            ADD_FAILURE() << "Tab never came round";
            return visited;
        }

        juce::Component frame;
        std::unique_ptr<nerio::test::DesktopWindow> window;
        nerio::test::RealInput input;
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

            for (const auto& c : visited)
            {
                ASSERT_NE (c, nullptr);
                editor->grabKeyboardFocus();
                const auto unfocused = picture (*c);
                c->grabKeyboardFocus();
                ASSERT_TRUE (c->hasKeyboardFocus (true)) << describe (*c);
                const auto focused = picture (*c);
                editor->grabKeyboardFocus();
                const auto unfocusedAgain = picture (*c);

                // Animation (the light field's) may change a picture by
                // itself: the focus must change clearly more than that.
                const auto byItself = clearlyDifferentPixels (unfocused, unfocusedAgain);
                EXPECT_GE (clearlyDifferentPixels (unfocused, focused), juce::jmax (30, 3 * byItself)) << describe (*c);
            }
        }
    }
} // namespace

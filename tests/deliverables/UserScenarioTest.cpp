// The whole product tried as a user would: the standalone application under
// the test display, driven by real pointer and key events, one screenshot per
// step kept under scenarios/ beside the test binary, and the processor's state
// read back from the settings file the application saved when it was closed.
//
// Needs an X display and xdotool (scripts/test.sh runs the tests under xvfb-run).

#include "PrivateDesktop.h"
#include "StandaloneSession.h"

#include "core/Parameters.h"
#include "editor/ExactKnobLayout.h"
#include "editor/LightField.h"
#include "editor/LightFieldGeometry.h"
#include "kit/FeelSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
    using nerio::test::StandaloneSession;
    using nerio::test::TempFolder;

    float plain (NerioReverbAudioProcessor& p, const juce::String& id) { return StandaloneSession::plain (p, id); }

    class UserScenarioOnScreen : public ::testing::Test
    {
    protected:
        juce::File outputFolder() const
        {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const auto folder = juce::File (NERIO_TEST_OUTPUT_DIR).getChildFile ("scenarios").getChildFile (info->name());
            folder.deleteRecursively();
            return folder;
        }

        std::unique_ptr<StandaloneSession> start()
        {
            if (! output.exists())
                output = outputFolder();
            auto session = std::make_unique<StandaloneSession> (sandbox, output);
            EXPECT_TRUE (session->isReady()) << "no window appeared:\n" << session->errorOutput();
            return session;
        }

        /** The centre of segment i of n inside a selector's bounds. */
        static juce::Point<int> segment (juce::Rectangle<int> selector, int i, int n)
        {
            return { selector.getX() + (2 * i + 1) * selector.getWidth() / (2 * n), selector.getCentreY() };
        }

        /** A bar knob's parts in editor coordinates (PREDELAY, SIZE, DECAY, BLOOM). */
        static nerio::ui::ExactKnobLayout barKnob (const nerio::ui::EditorLayout& l, int index)
        {
            const auto bounds = l.barKnobs[(size_t) index] + l.barPanel.getPosition();
            auto parts = nerio::ui::layoutExactKnob (bounds.getWidth(), bounds.getHeight(), l.knobScale, false);
            for (auto* r : { &parts.slider, &parts.valueBox, &parts.caption })
                *r += bounds.getPosition();
            return parts;
        }

        /** Closes the application, checks the state it saved and starts it
            again in the same home. */
        void closeCheckAndStartAgain (std::unique_ptr<StandaloneSession>& session,
                                      const std::function<void (NerioReverbAudioProcessor&)>& check)
        {
            const auto state = session->closeAndReadState();
            EXPECT_NE (state, nullptr) << session->errorOutput();
            if (state != nullptr)
                check (*state);
            session = start();
        }

        /** Types an exact value into a knob's box and commits it with Return. */
        static void typeValue (StandaloneSession& session, const nerio::ui::ExactKnobLayout& knob, const std::string& text)
        {
            session.click (knob.valueBox.getCentre());
            session.key ("ctrl+a");
            session.type (text);
            session.key ("Return");
        }

        /** Tooltips off through OPTIONS: Down reaches "Show tooltips" under
            the menu's header. */
        static void switchTooltipsOff (StandaloneSession& session)
        {
            clickIntoWindow (session);
            session.click (session.layout().optionsButton.getCentre());
            ASSERT_TRUE (session.waitForWindow ("menu")) << "the OPTIONS menu did not open";
            session.key ("Down");
            session.shot ("options");
            session.key ("Return");
            ASSERT_TRUE (session.waitForWindow ("menu", false));
        }

        /** Pixels whose brightness differs clearly between two captures. */
        static int changedPixels (const juce::Image& a, const juce::Image& b)
        {
            if (a.getBounds() != b.getBounds())
                return a.getWidth() * a.getHeight();
            int changed = 0;
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    changed += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness()) > 0.2f ? 1 : 0;
            return changed;
        }

        /** A click on an empty spot of the header: the standalone's window keeps
            the keyboard to itself until something inside it is clicked, and no
            window manager focuses it again after a dialog closed. */
        static void clickIntoWindow (StandaloneSession& session)
        {
            const auto selector = session.layout().spaceSelector;
            session.click ({ selector.getX() - 8, selector.getCentreY() });
        }

        TempFolder sandbox;
        juce::File output;
    };

    TEST_F (UserScenarioOnScreen, OpensAndSwitchesToNonlinAndToNerio)
    {
        auto session = start();
        ASSERT_TRUE (session->isReady());
        session->shot ("opened");

        const auto selector = session->layout().spaceSelector;
        session->click (segment (selector, 6, 8));
        session->shot ("nonlin");
        session->click (segment (selector, 7, 8));
        session->shot ("nerio");

        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        EXPECT_EQ (plain (*state, ParameterIds::space), 7.0f);
    }

    TEST_F (UserScenarioOnScreen, DragsDecayAndTypesAnExactValue)
    {
        auto session = start();
        ASSERT_TRUE (session->isReady());
        const auto decay = barKnob (session->layout(), 2);

        session->drag (decay.slider.getCentre(), decay.slider.getCentre().translated (0, -60));
        session->shot ("decay-dragged");
        closeCheckAndStartAgain (session, [] (NerioReverbAudioProcessor& state)
                                 { EXPECT_GT (plain (state, ParameterIds::decay), 2.0f) << "the drag alone"; });
        ASSERT_TRUE (session->isReady());
        session->click (decay.valueBox.getCentre());
        session->key ("ctrl+a");
        session->type ("7.5");
        session->shot ("decay-typing");
        session->key ("Return");
        session->shot ("decay-typed");

        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        EXPECT_NEAR (plain (*state, ParameterIds::decay), 7.5f, 0.01f);
    }

    TEST_F (UserScenarioOnScreen, ClosedAndStartedAgainFindsTheLastState)
    {
        {
            auto session = start();
            ASSERT_TRUE (session->isReady());
            session->click (segment (session->layout().spaceSelector, 2, 8));   // PLATE
            session->click (segment (session->layout().eraSelector, 2, 3));     // VINTAGE
            session->shot ("before-closing");
            ASSERT_NE (session->closeAndReadState(), nullptr);
        }

        auto session = start();
        ASSERT_TRUE (session->isReady());
        session->shot ("started-again");
        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        EXPECT_EQ (plain (*state, ParameterIds::space), 2.0f);
        EXPECT_EQ (plain (*state, ParameterIds::era), 2.0f);
    }

    TEST_F (UserScenarioOnScreen, ComparesAAndBAfterACopy)
    {
        auto session = start();
        ASSERT_TRUE (session->isReady());
        const auto l = session->layout();
        session->click (l.copy.getCentre());
        session->click (l.slotB.getCentre());
        session->click (segment (l.spaceSelector, 6, 8)); // NONLIN in B only
        session->shot ("b-nonlin");
        session->key ("a");                                // back to A with the key
        session->shot ("a-again");

        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        EXPECT_FALSE (state->usingB.load());
        EXPECT_EQ (plain (*state, ParameterIds::space), 0.0f);
        state->selectComparisonSlot (true);
        EXPECT_EQ (plain (*state, ParameterIds::space), 6.0f);
    }

    TEST_F (UserScenarioOnScreen, OpensTheShortcutSheetWithQuestionMarkAndClosesItWithEscape)
    {
        auto session = start();
        ASSERT_TRUE (session->isReady());
        const auto l = session->layout();

        // Tooltips off first: the framework's tooltip window asks the X server
        // for the pointer 8 times a second, and on a loaded machine such a
        // question can hold a key back until the next X event arrives.
        switchTooltipsOff (*session);
        clickIntoWindow (*session);
        const auto open = session->brightness (session->shot ("before"), l.header);

        // The sheet darkens the whole window behind its card.
        session->key ("question");
        ASSERT_TRUE (session->waitForScreen ([&] (const juce::Image& screen) { return session->brightness (screen, l.header) < 0.7f * open; }));
        session->shot ("sheet");

        session->key ("a"); // taken by nothing while the sheet shows
        session->key ("Escape");
        ASSERT_TRUE (session->waitForScreen ([&] (const juce::Image& screen) { return session->brightness (screen, l.header) > 0.9f * open; }));
        session->shot ("sheet-closed");
        session->key ("a"); // the shortcut works again

        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        EXPECT_TRUE (state->usingB.load()) << "only the a pressed after the sheet closed switched to B";
        const auto settings = juce::File (juce::String (sandbox.path.string())).getChildFile ("home/.config/Tessan Audio/TessanUI.settings");
        EXPECT_TRUE (settings.loadFileAsString().contains ("name=\"showTooltips\" val=\"0\"")) << "OPTIONS stored the tooltip choice";
    }

    TEST_F (UserScenarioOnScreen, ResizesTheWindowAndUsesTheControlsAtTheirNewPlaces)
    {
        auto session = start();
        ASSERT_TRUE (session->isReady());
        const auto logo = [&] (const juce::Image& screen) { return session->brightness (screen, session->layout().footerLogoSlot); };
        const auto designLogo = logo (session->shot ("design-size"));

        // Each size is done once the footer's logo is drawn where that size puts it.
        const auto resizeTo = [&] (int width, int height)
        {
            session->resizeEditor (width, height);
            return session->waitForScreen ([&] (const juce::Image& screen)
                                           { return std::abs (logo (screen) - designLogo) < 0.15f * designLogo; });
        };

        ASSERT_TRUE (resizeTo (1375, 925));
        session->shot ("larger");
        const auto decay = barKnob (session->layout(), 2);
        typeValue (*session, decay, "4.25");

        ASSERT_TRUE (resizeTo (922, 620)); // the smallest size
        session->shot ("smallest");
        session->click (segment (session->layout().spaceSelector, 7, 8)); // NERIO
        session->shot ("smallest-nerio");

        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        EXPECT_NEAR (plain (*state, ParameterIds::decay), 4.25f, 0.01f);
        EXPECT_EQ (plain (*state, ParameterIds::space), 7.0f);
    }

    TEST_F (UserScenarioOnScreen, DragsABandNodeInTheLightFieldAndStepsItWithTheKeys)
    {
        auto session = start();
        ASSERT_TRUE (session->isReady());
        const auto l = session->layout();
        const nerio::ui::LightFieldGeometry field { { 0.0f, 0.0f, (float) (l.lightField.getWidth() - l.lightFieldRightInset),
                                                      (float) (l.lightField.getHeight() - l.lightFieldBottomInset) },
                                                    l.scale };
        const auto node = [&] (int band) { return field.nodePosition (band, 1.0f).roundToInt() + l.lightField.getPosition(); };

        // The 693 Hz node up by 60 pixels, which also selects its band.
        const auto from = node (2);
        session->drag (from, from.translated (0, -60));
        const auto dragged = field.ratioAt ((float) (from.y - l.lightField.getY() - 60));
        session->shot ("node-dragged");

        session->key ("Up");
        session->key ("Up");    // two steps of x1.1 on the selected band
        session->key ("Right"); // the next band, 2 kHz
        session->key ("Down");  // one step down
        session->shot ("node-stepped");

        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        // Steps land on the field's x1.1 grid, as the field itself steps.
        const auto step = [] (double ratio, int direction)
        { return (float) loom5::ui::applyFeelStep (ratio, direction, LightField::ratioFeel(), false, 0.25, 4.0); };
        EXPECT_GT (dragged, 1.2f);
        EXPECT_NEAR (plain (*state, ParameterIds::decayBandId (2)), step (step (dragged, 1), 1), 0.03f * dragged);
        EXPECT_NEAR (plain (*state, ParameterIds::decayBandId (3)), step (1.0, -1), 0.001f);
        EXPECT_NEAR (plain (*state, ParameterIds::decayBandId (1)), 1.0f, 0.001f);
    }

    TEST_F (UserScenarioOnScreen, SavesAUserPresetChangesAKnobAndLoadsThePresetBack)
    {
        auto session = start();
        ASSERT_TRUE (session->isReady());
        const auto l = session->layout();
        const auto decay = barKnob (l, 2);
        typeValue (*session, decay, "6.5");

        // The box opens on "Default"; Up wraps to the last item, "Show preset
        // folder", and skips RENAME and DELETE, empty while nothing is saved.
        session->click (l.presetBox.getCentre());
        ASSERT_TRUE (session->waitForWindow ("menu")) << "the preset menu did not open";
        session->key ("Up");
        session->key ("Up");
        session->shot ("menu-save");
        session->key ("Return");
        ASSERT_TRUE (session->waitForWindow ("Save preset")) << "the name dialog did not open";
        // Into the name field: no window manager gives the dialog the keyboard.
        session->clickInWindow ("Save preset", 0.5f, 0.5f);
        session->type ("Long Hall");
        session->shot ("naming");
        session->key ("Return");
        ASSERT_TRUE (session->waitForWindow ("Save preset", false)) << "the name dialog did not close";
        ASSERT_TRUE (std::filesystem::is_regular_file (sandbox.path / "home/appdata/Tessan Audio/Presets/Nerio Reverb/Long Hall.tspreset"));

        clickIntoWindow (*session);
        session->drag (decay.slider.getCentre(), decay.slider.getCentre().translated (0, 80));
        session->shot ("decay-changed");
        closeCheckAndStartAgain (session, [] (NerioReverbAudioProcessor& state)
                                 { EXPECT_LT (plain (state, ParameterIds::decay), 6.0f) << "the change alone"; });
        ASSERT_TRUE (session->isReady());

        // In the new run, Up reaches "Show preset folder", DELETE, RENAME,
        // "Save preset..." and then the one saved preset.
        session->click (l.presetBox.getCentre());
        ASSERT_TRUE (session->waitForWindow ("menu")) << "the preset menu did not open again";
        for (int i = 0; i < 5; ++i)
            session->key ("Up");
        session->shot ("menu-load");
        session->key ("Return");
        ASSERT_TRUE (session->waitForWindow ("menu", false));
        session->shot ("loaded");

        const auto state = session->closeAndReadState();
        ASSERT_NE (state, nullptr) << session->errorOutput();
        EXPECT_NEAR (plain (*state, ParameterIds::decay), 6.5f, 0.01f);
    }

    TEST_F (UserScenarioOnScreen, ShowPresetFolderWithoutAnOpenerLeavesTheEditorAsItWas)
    {
        // Under a window manager, as on a user's desktop: without one the
        // menu's pixels happened to go with the pointer's next crossing event.
        const nerio::test::PrivateDesktop desktop;
        if (! desktop.isReady())
            GTEST_SKIP() << "needs Xvfb and openbox: " << desktop.problem();

        // No desktop opener on the application's path: the command makes the
        // folder and starts nothing, so nothing on the screen should change.
        const std::string path = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        ::setenv ("PATH", (sandbox.path / "no-opener").c_str(), 1);
        auto session = start();
        ::setenv ("PATH", path.c_str(), 1);
        ASSERT_TRUE (session->isReady());
        const auto l = session->layout();

        // Tooltips off, so none appears in one picture only.
        switchTooltipsOff (*session);

        // The box's menu opened and closed unused: the box keeps the focus, as
        // after a choice, and the pointer rests on it in both pictures.
        session->click (l.presetBox.getCentre());
        ASSERT_TRUE (session->waitForWindow ("menu"));
        session->key ("Escape");
        ASSERT_TRUE (session->waitForWindow ("menu", false));
        const auto before = session->shot ("before");

        // Up wraps to the last item, "Show preset folder".
        session->click (l.presetBox.getCentre());
        ASSERT_TRUE (session->waitForWindow ("menu"));
        session->key ("Up");
        session->shot ("menu");
        session->key ("Return");
        ASSERT_TRUE (session->waitForWindow ("menu", false));
        const auto after = session->shot ("after");
        EXPECT_TRUE (std::filesystem::is_directory (sandbox.path / "home/appdata/Tessan Audio/Presets/Nerio Reverb"));

        EXPECT_LT (changedPixels (before, after), 200) << "pixels the menu left on the window";
    }
} // namespace

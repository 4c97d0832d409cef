/*
 * Tests the renderer choice in three steps. First, how two environment variables combine into a
 * yes or no for the native renderer. Next, which index is picked from a list of engine names.
 * Last, that RendererChoice applies to an editor only once it has a desktop window, and only one
 * time.
 */
#include "kit/RendererChoice.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace loom5::ui;
using nerio::test::ScopedEnvironment;

// The enable variable counts as set when its integer value is nonzero: "2", " 7" and "-1" count,
// while "yes" and "" read as 0. A nonzero force-software value overrides it, and "0" or "abc" does
// not.
TEST (RendererChoice, EnvironmentVariables)
{
    struct Case
    {
        const char* enable;
        const char* force;
        bool native;
    };
    const Case cases[] {
        { nullptr, nullptr, false },
        { "1", nullptr, true },
        { "2", "0", true },
        { " 7", nullptr, true },
        { "1", "1", false },       // software wins
        { "yes", nullptr, false }, // not a number: 0
        { "0", nullptr, false },
        { "", nullptr, false },
        { nullptr, "1", false },
        { "-1", "abc", true },
    };

    for (const auto& c : cases)
    {
        const ScopedEnvironment enable ("LOOM5_ENABLE_NATIVE_RENDERER", c.enable);
        const ScopedEnvironment force ("LOOM5_FORCE_SOFTWARE_RENDERER", c.force);
        EXPECT_EQ (nativeRendererRequested(), c.native) << (c.enable ? c.enable : "unset") << " / " << (c.force ? c.force : "unset");
    }
}

// Names are matched with exact case, so the lowercase row finds nothing. The result is -1 unless
// both the wanted engine and the software one are offered. With both native names present,
// Direct2D's index 2 is expected.
TEST (RendererChoice, ChoosesAmongTheOfferedEngines)
{
    struct Case
    {
        juce::StringArray engines;
        bool native;
        int expected;
    };
    const Case cases[] {
        { { "Software Renderer", "Direct2D" }, true, 1 },
        { { "Software Renderer", "Direct2D" }, false, 0 },
        { { "CoreGraphics Renderer", "Software Renderer" }, true, 0 },
        { { "Software Renderer", "CoreGraphics Renderer", "Direct2D" }, true, 2 },
        { { "Software Renderer" }, true, -1 }, // no native engine: keep the default
        { { "Direct2D" }, false, -1 },         // no software engine: keep the default
        { { "software renderer", "direct2d" }, true, -1 },
        { {}, false, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chooseRenderingEngine (c.engines, c.native), c.expected) << c.engines.joinIntoString (", ") << " native " << c.native;
}

TEST (RendererChoiceOnScreen, MadeOnceTheWindowExists)
{
    const ScopedEnvironment enable ("LOOM5_ENABLE_NATIVE_RENDERER", "1");

    juce::Component editor;
    editor.setSize (200, 100);
    RendererChoice choice;

    // With no window yet, applyTo does nothing and reports false.
    EXPECT_FALSE (choice.applyTo (editor));
    EXPECT_FALSE (choice.applied);

    editor.addToDesktop (0);
    ASSERT_NE (editor.getPeer(), nullptr);

    // Here only the software engine is offered and none is native: the window
    // keeps it, and the choice still counts as made.
    EXPECT_TRUE (choice.applyTo (editor));
    EXPECT_TRUE (choice.applied);
    EXPECT_EQ (editor.getPeer()->getCurrentRenderingEngine(), 0);
    // Once applied, a second call reports false.
    EXPECT_FALSE (choice.applyTo (editor));

    // Takes the window down before the component on the stack is destroyed.
    editor.removeFromDesktop();
}

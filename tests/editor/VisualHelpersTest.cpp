// The editor's visual helpers: easing, colour cross-fades, intro timing, the
// warm tint and the background painters.
#include "editor/CachedImage.h"
#include "editor/ColourTransition.h"
#include "editor/EaseOutCurve.h"
#include "editor/IntroTiming.h"
#include "editor/SpaceGlow.h"

#include <gtest/gtest.h>

using namespace nerio::ui;

namespace
{
    // Distance between two hues on the wrapping 0 to 1 circle, the shorter way round: 0.95 and
    // 0.05 give d = 0.9, so 0.1.
    float hueDistance (float a, float b)
    {
        const auto d = std::abs (a - b);
        return std::min (d, 1.0f - d);
    }

    // Paints into a transparent ARGB software image, so any pixel the painter leaves keeps alpha
    // 0, which the coverage checks below rely on.
    juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paint (g);
        return image;
    }
} // namespace

TEST (EaseOutCurve, EndsAreExactInputsAreLimitedAndTheCurveRisesFastThenSettles)
{
    struct Case
    {
        float x, expected, tolerance;
    };
    // A zero tolerance asks for exact ends: inputs below 0 give 0 and above 1 give 1.
    const Case cases[] = {
        { -1.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 0.0f },
        { 2.0f, 1.0f, 0.0f },
        // Points of the Bezier curve (0.16, 1), (0.3, 1): t = 0.25 lies at x = 0.1253125, y = 0.578125.
        { 0.1253125f, 0.578125f, 1.0e-5f },
        { 0.5f, 0.97178f, 1.0e-3f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (easeOutCurve (c.x), c.expected, c.tolerance) << c.x;

    auto previous = 0.0f;
    for (int i = 1; i <= 100; ++i)
    {
        const auto y = easeOutCurve ((float) i / 100.0f);
        EXPECT_GE (y, previous) << i;
        previous = y;
    }
}

TEST (ColourTransition, FadesTheShortWayAndEndsOnTheTarget)
{
    ColourTransition fade;
    fade.jumpTo (juce::Colour (0xffff0000));          // red, hue 0
    fade.startTo (juce::Colour (0xffff00ff), 280.0f); // magenta, hue 5/6: the short way goes below 0
    // Red is hue 0 and magenta 5/6; going down by 1/6 through 0 is shorter than going up by 5/6.
    EXPECT_NEAR (fade.hueDelta, -1.0f / 6.0f, 1.0e-4f);

    fade.elapsed = 40.0f;
    // At 40 of 280 ms the hue has wrapped below 0, so it reads between 5/6 and 1.
    const auto midway = fade.current().getHue();
    EXPECT_GT (midway, 5.0f / 6.0f);
    EXPECT_LT (midway, 1.0f);

    // At the full duration the colour equals the target exactly, not just nearly.
    fade.elapsed = 280.0f;
    EXPECT_EQ (fade.current(), juce::Colour (0xffff00ff));
}

TEST (ColourTransition, SameTargetDoesNotRestartAndZeroDurationJumps)
{
    ColourTransition fade;
    fade.jumpTo (juce::Colour (0xff6fa8ff));
    fade.startTo (juce::Colour (0xff4fd8c4), 280.0f);
    fade.elapsed = 100.0f;
    const auto during = fade.current();

    // Asking again for the colour already being faded to keeps elapsed at 100 and the current
    // colour unchanged.
    fade.startTo (juce::Colour (0xff4fd8c4), 280.0f);
    EXPECT_EQ (fade.elapsed, 100.0f);
    EXPECT_EQ (fade.current(), during);

    // A zero duration lands on the new target at once.
    fade.startTo (juce::Colour (0xffe3c368), 0.0f);
    EXPECT_EQ (fade.current(), juce::Colour (0xffe3c368));
    EXPECT_EQ (fade.duration, 0.0f);
}

TEST (ColourTransition, FromGreyKeepsTheColoursHueThroughout)
{
    const juce::Colour violet (0xff9b7bff);
    ColourTransition fade;
    fade.jumpTo (juce::Colour (0xff808080));
    fade.startTo (violet, 280.0f);

    // Samples every 30 ms; nearly grey samples are skipped because their hue says little, and the
    // rest must already carry violet's hue within 0.01.
    for (float t = 10.0f; t < 280.0f; t += 30.0f)
    {
        fade.elapsed = t;
        const auto now = fade.current();
        if (now.getSaturation() > 0.05f)
        {
            EXPECT_LT (hueDistance (now.getHue(), violet.getHue()), 0.01f) << t;
        }
    }
}

TEST (IntroTiming, GroupsStaggerAndTheBackgroundWaitsForThirtyPercent)
{
    IntroTiming intro;
    // In the initial state every group reads complete and unshifted; phase 1 holds them at 0 with
    // an offset of 8.
    EXPECT_EQ (intro.groupProgress (3), 1.0f);
    EXPECT_EQ (intro.backgroundProgress(), 1.0f);
    EXPECT_EQ (intro.slideOffset (0), 0.0f);

    intro.phase = 1;
    EXPECT_EQ (intro.groupProgress (0), 0.0f);
    EXPECT_EQ (intro.slideOffset (2), 8.0f);

    // One group: T = max(520, 280), so the background starts at 156 ms.
    intro.phase = 2;
    intro.elapsedMs = 156.0f;
    EXPECT_EQ (intro.backgroundProgress(), 0.0f);
    // 156 ms is 30 % of 520; 4 ms later the background has begun, and it completes at 520.
    intro.elapsedMs = 160.0f;
    EXPECT_GT (intro.backgroundProgress(), 0.0f);
    intro.elapsedMs = 520.0f;
    EXPECT_EQ (intro.backgroundProgress(), 1.0f);

    // Five groups: group 2 starts 80 ms late; indices beyond the last wait as the last.
    intro.groupCount = 5;
    intro.elapsedMs = 80.0f;
    EXPECT_EQ (intro.groupProgress (2), 0.0f);
    EXPECT_EQ (intro.slideOffset (2), 8.0f);
    EXPECT_GT (intro.groupProgress (1), 0.0f);
    intro.elapsedMs = 440.0f;
    // Group 4 starts 4 × 40 = 160 ms late and is complete at 440, and index 9 reads the same as
    // group 4.
    EXPECT_EQ (intro.groupProgress (4), 1.0f);
    EXPECT_EQ (intro.groupProgress (9), 1.0f);
    EXPECT_EQ (intro.slideOffset (4), 0.0f);
}

TEST (WarmTint, WarmReferencesPullTheBaseAndOthersLeaveIt)
{
    const juce::Colour paleBlue (0xffb0c0e0);
    // Blue, teal, violet and grey references return the base unchanged.
    for (const auto cool : { juce::Colour (0xff6fa8ff), juce::Colour (0xff4fd8c4), juce::Colour (0xff9b7bff), juce::Colour (0xff808080) })
        EXPECT_EQ (warmTint (cool, paleBlue), paleBlue) << cool.toDisplayString (true);

    const juce::Colour room (0xffffb86b);
    // The orange room reference moves the base to its own hue and raises its saturation, while
    // brightness and full alpha stay.
    const auto tinted = warmTint (room, paleBlue);
    EXPECT_LT (hueDistance (tinted.getHue(), room.getHue()), 0.01f);
    EXPECT_GT (tinted.getSaturation(), paleBlue.getSaturation());
    EXPECT_NEAR (tinted.getBrightness(), paleBlue.getBrightness(), 0.01f);
    EXPECT_EQ (tinted.getAlpha(), 255);
}

TEST (SpaceGlow, PaintsInsideTheAreaOnlyAndTheGrainNeverChanges)
{
    GlowProfile profile;
    profile.wash = 0.2f;
    profile.mainGlow = 0.5f;
    profile.innerGlow = 0.3f;
    profile.floorGlow = 0.2f;
    profile.floorHueShift = 0.1f;
    profile.horizon = 0.3f;
    profile.cornerShade = 0.5f;
    // Every layer is nonzero, so all of them, grain included, take part in the checks below.
    profile.grain = 1.0f;
    const juce::Rectangle<float> area (10.0f, 10.0f, 100.0f, 60.0f);
    const auto paint = [&] (juce::Graphics& g)
    { drawSpaceGlow (g, area, juce::Colour (0xffffd37a), profile, 1.0f); };

    // Two renders of the same call must match pixel for pixel, so the grain comes out the same
    // each time.
    const auto first = render (120, 80, paint);
    const auto second = render (120, 80, paint);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
        {
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y)) << x << ", " << y;
            // Pixel centres are tested, so column 9 (centre 9.5) lies outside the area, which
            // spans 10 to 110, and column 10 lies inside.
            if (! area.contains ((float) x + 0.5f, (float) y + 0.5f))
            {
                ASSERT_EQ (first.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
            }
        }

    // The glow centre carries the accent's hue.
    const auto centre = first.getPixelAt (60, 40);
    // Pixel (60, 40) is the area's centre: 10 + 50 across, 10 + 30 down.
    EXPECT_GT (centre.getAlpha(), 0);
    EXPECT_LT (hueDistance (centre.getHue(), juce::Colour (0xffffd37a).getHue()), 0.05f);

    // Without strength only the corner shade and the grain remain: dark, faint.
    const auto quiet = render (120, 80, [&] (juce::Graphics& g)
                               { drawSpaceGlow (g, area, juce::Colour (0xffffd37a), profile, 0.0f); });
    // At strength 0 the corner pixel just inside the area still has some alpha yet stays below 0.2
    // brightness.
    EXPECT_GT (quiet.getPixelAt (11, 11).getAlpha(), 0);
    EXPECT_LT (quiet.getPixelAt (11, 11).getBrightness(), 0.2f);
}

TEST (CachedImage, AnImageRenderedAtTwiceTheScaleCoversItsLogicalSize)
{
    juce::Image rendered (juce::Image::ARGB, 40, 20, true, juce::SoftwareImageType());
    rendered.clear (rendered.getBounds(), juce::Colours::red);

    const auto drawn = render (40, 20, [&] (juce::Graphics& g)
                               { drawCachedImage (g, rendered, 2.0f); });
    // At scale 2 the 40 × 20 image covers 20 × 10 logical pixels: (18, 8) lies inside, (22, 8) to
    // its right and (10, 12) below it.
    EXPECT_EQ (drawn.getPixelAt (18, 8), juce::Colours::red);
    EXPECT_EQ (drawn.getPixelAt (22, 8).getAlpha(), 0);
    EXPECT_EQ (drawn.getPixelAt (10, 12).getAlpha(), 0);

    // An empty image and a zero scale both draw nothing.
    const auto nothing = render (40, 20, [&] (juce::Graphics& g)
                                 { drawCachedImage (g, {}, 2.0f); drawCachedImage (g, rendered, 0.0f); });
    EXPECT_EQ (nothing.getPixelAt (5, 5).getAlpha(), 0);
}

#include "kit/GlassLookAndFeel.h"

#include <gtest/gtest.h>

using namespace loom5::glass;

namespace
{
    /** The look with its cache open to the test. */
    struct CacheProbe : GlassLookAndFeel
    {
        using GlassLookAndFeel::accent;
        using GlassLookAndFeel::knobImageClock;
        using GlassLookAndFeel::knobImageSlots;

        int slotsOfSize (int size) const
        {
            return (int) std::count_if (knobImageSlots.begin(), knobImageSlots.end(), [size] (const KnobImageSlot& s)
                                        { return s.size == size; });
        }
    };
} // namespace

TEST (KnobImageCache, ColourKeyQuantisesHueSaturationAndBrightness)
{
    struct Case
    {
        juce::uint32 accent, expectedKey;
    };
    const Case cases[] = {
        { 0xffff0000, 0xffff0000 }, // on the grid already
        { 0x80ff0000, 0xffff0000 }, // the key is opaque
        { 0xff000000, 0xff000000 },
        { 0xffffffff, 0xffffffff },
        { 0xff7f7f7f, 0xff808080 }, // brightness 127/255 lands on 8/16
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobColourKey (juce::Colour (c.accent)), c.expectedKey) << std::hex << c.accent;

    // The default accent and one a hair away share their key; a clearly
    // different hue does not.
    const juce::Colour accent (0xffff4a2b);
    EXPECT_EQ (knobColourKey (accent), knobColourKey (juce::Colour (0xffff4b2b)));
    EXPECT_NE (knobColourKey (accent), knobColourKey (juce::Colour (0xff2b4aff)));
}

TEST (KnobImageCache, HitReturnsTheSameImageAndEveryCallAdvancesTheClock)
{
    CacheProbe look;
    const auto& first = look.getKnobImage (40, 1.0f);
    const auto firstImage = first;
    EXPECT_EQ (look.knobImageClock, 1u);

    look.getKnobImage (30, 1.0f);
    const auto& again = look.getKnobImage (40, 1.0f);
    EXPECT_EQ (&again, &first);
    EXPECT_EQ (again, firstImage); // same pixel data: not rendered again
    EXPECT_EQ (look.knobImageClock, 3u);
    EXPECT_EQ (look.knobImageSlots[0].lastUse, 3u);
    EXPECT_EQ (look.knobImageSlots[1].lastUse, 2u);
}

TEST (KnobImageCache, NewAccentKeyOrScaleReRendersTheSameSlot)
{
    CacheProbe look;
    const auto original = look.getKnobImage (40, 1.0f);

    look.setAccent (juce::Colour (0xff2b8cff), juce::Colour (0xff61a8ff));
    const auto recoloured = look.getKnobImage (40, 1.0f);
    EXPECT_NE (recoloured, original);
    EXPECT_EQ (look.knobImageSlots[0].colour, knobColourKey (juce::Colour (0xff2b8cff)));

    const auto rescaled = look.getKnobImage (40, 2.0f);
    EXPECT_NE (rescaled, recoloured);
    EXPECT_EQ (look.slotsOfSize (40), 1);
    EXPECT_EQ (look.knobImageSlots[0].scale, 2.0f);
    EXPECT_EQ (look.knobImageSlots[1].size, 0);

    // An accent change below the quantisation steps keeps the image.
    look.setAccent (juce::Colour (0xff2b8dff), juce::Colour (0xff61a8ff));
    EXPECT_EQ (look.getKnobImage (40, 2.0f), rescaled);
}

TEST (KnobImageCache, TwentyFifthSizeEvictsTheLeastRecentlyUsedSlot)
{
    CacheProbe look;
    for (int size = 10; size < 34; ++size)
        look.getKnobImage (size, 1.0f);
    EXPECT_EQ (look.slotsOfSize (10), 1);

    // Size 10 (slot 0) is used again, so size 11 in slot 1 is now the oldest.
    look.getKnobImage (10, 1.0f);
    look.getKnobImage (50, 1.0f);
    EXPECT_EQ (look.knobImageSlots[1].size, 50);
    EXPECT_EQ (look.slotsOfSize (11), 0);
    EXPECT_EQ (look.slotsOfSize (10), 1);

    // With all ages equal the earliest slot wins.
    KnobImageSlots fresh;
    EXPECT_EQ (chooseKnobImageSlot (fresh, 12), 0);
    fresh[3].size = 12;
    EXPECT_EQ (chooseKnobImageSlot (fresh, 12), 3);
}

TEST (KnobImageCache, ImageSideHoldsTheShadowMarginAtThePixelScale)
{
    struct Case
    {
        int size;
        float scale;
        int pixels;
    };
    const Case cases[] = {
        { 40, 1.25f, 80 }, // margin 12: 64 logical pixels
        { 50, 1.0f, 82 },  // 0.3 x 50 in single precision lies just above 15: margin 16
        { 5, 1.0f, 14 },   // below 8 renders an 8 px body
        { 20, 2.0f, 64 },
    };
    for (const auto& c : cases)
    {
        CacheProbe look;
        const auto& image = look.getKnobImage (c.size, c.scale);
        EXPECT_EQ (image.getWidth(), c.pixels) << c.size << " at " << c.scale;
        EXPECT_EQ (image.getHeight(), c.pixels);
        EXPECT_EQ (look.knobImageSlots[0].size, c.size);
    }
}

TEST (KnobImageCache, BodyIsOpaqueInsideAndClearAtTheCorners)
{
    const auto image = renderKnobImage (40, knobColourKey (juce::Colour (0xffff4a2b)), 1.0f);
    const auto centre = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    EXPECT_EQ (centre.getAlpha(), 255);
    EXPECT_LT (centre.getBrightness(), 0.25f);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

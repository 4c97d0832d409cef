/*
 * Tests the tooltip kit. layoutTooltipText splits a tip at tooltipTitleSeparator into a bold,
 * bright name and a regular grey body wrapped to a width. placeTooltip puts a card of a given size
 * beside the pointer and inside a parent area. GlassTooltipLookAndFeel sizes the card from the
 * layout plus padding and draws it. GlassTooltipWindow shows the card as a translucent child of a
 * parent component. runsOf flattens a layout into plain (text, bold, colour) values, so the
 * styling rules can be compared directly.
 */
#include "kit/GlassTooltips.h"

#include "kit/Palette.h"

#include <gtest/gtest.h>

using namespace loom5::ui;
namespace palette = loom5::glass::palette;

namespace
{
    /** Each run of a layout as (text, bold, colour). */
    struct Run
    {
        juce::String text;
        bool bold;
        juce::Colour colour;
    };

    std::vector<Run> runsOf (const juce::String& text)
    {
        std::vector<Run> runs;
        // 316 is the wrap width used throughout these tests.
        const auto layout = layoutTooltipText (text, 316.0f);
        for (const auto& line : layout)
            for (const auto* run : line.runs)
                runs.push_back ({ text.substring (run->stringRange.getStart(), run->stringRange.getEnd()), run->font.isBold(), run->colour });
        return runs;
    }

    const juce::String emDash = juce::String::fromUTF8 ("\xe2\x80\x94");
} // namespace

TEST (GlassTooltips, NameBeforeTheSeparatorIsBoldAndBright)
{
    const auto runs = runsOf ("COPY" + tooltipTitleSeparator() + "copy the active slot's settings to the other one");
    ASSERT_GE (runs.size(), 2u);
    EXPECT_EQ (runs[0].text, "COPY");
    EXPECT_TRUE (runs[0].bold);
    EXPECT_EQ (runs[0].colour, palette::brightText);
    // The separator opens the body run instead of ending the name, so only "COPY" is bold and
    // bright.
    EXPECT_TRUE (runs[1].text.startsWith (tooltipTitleSeparator()));
    for (size_t i = 1; i < runs.size(); ++i)
    {
        EXPECT_FALSE (runs[i].bold);
        EXPECT_EQ (runs[i].colour, palette::text);
    }
}

TEST (GlassTooltips, TipsWithoutAUsableSeparatorAreAllRegularGrey)
{
    // None of these has a usable name. The first starts with the separator minus its leading
    // space, the second has 48 characters before it, the third has a hyphen instead of the
    // separator, and the last has nothing.
    const juce::String tips[] = {
        tooltipTitleSeparator().trimStart() + " leading separator",
        juce::String::repeatedString ("x", 48) + tooltipTitleSeparator() + "too far in",
        "COPY - a plain hyphen",
        "No separator at all",
    };
    for (const auto& tip : tips)
        for (const auto& run : runsOf (tip))
        {
            EXPECT_FALSE (run.bold) << tip;
            EXPECT_EQ (run.colour, palette::text) << tip;
        }

    // 47 characters before the separator still make a name.
    const auto runs = runsOf (juce::String::repeatedString ("x", 47) + tooltipTitleSeparator() + "rest");
    EXPECT_TRUE (runs.front().bold);
    EXPECT_EQ (tooltipTitleSeparator(), " " + emDash + " ");
}

TEST (GlassTooltips, CardPlacementBesideThePointerAndInsideTheParent)
{
    const juce::Rectangle<int> area (0, 0, 600, 400);
    struct Case
    {
        const char* what;
        int w, h;
        juce::Point<int> p;
        juce::Rectangle<int> expected;
    };
    // The rule, traced from the first case: a pointer at (100, 100) in the upper-left half puts
    // the card at pointer + (18, 22), giving (118, 122). Past the centre on the right, the card's
    // right edge sits at pointer.x - 12, so 301 gives 289 and x = 189. Past the centre below, the
    // bottom sits at pointer.y - 8, so 201 gives 193 and y = 153. An overflow is then pushed back
    // inside: 290 + 18 + 320 = 628, so x becomes 600 - 320 = 280. A card larger than the area is
    // cut to it.
    const Case cases[] = {
        { "upper left: right of and below the pointer", 100, 40, { 100, 100 }, { 118, 122, 100, 40 } },
        { "centre counts as the left and upper half", 100, 40, { 300, 200 }, { 318, 222, 100, 40 } },
        { "right half: right edge 12 px left of it", 100, 40, { 301, 100 }, { 189, 122, 100, 40 } },
        { "lower half: bottom 8 px above it", 100, 40, { 100, 201 }, { 118, 153, 100, 40 } },
        { "wide, left of centre: pushed back from the right edge", 320, 40, { 290, 10 }, { 280, 32, 320, 40 } },
        { "wide, right of centre: pushed back from the left edge", 320, 40, { 310, 10 }, { 0, 32, 320, 40 } },
        { "tall, upper half: pushed up from the bottom edge", 100, 250, { 10, 190 }, { 28, 150, 100, 250 } },
        { "larger than the parent: cut at its origin", 700, 500, { 10, 10 }, { 0, 0, 600, 400 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (placeTooltip (c.w, c.h, c.p, area), c.expected) << c.what;

    // A parent that does not start at the origin.
    EXPECT_EQ (placeTooltip (100, 40, { 20, 20 }, { 10, 10, 200, 200 }), juce::Rectangle<int> (38, 42, 100, 40));
}

TEST (GlassTooltips, LongTipWrapsAt316AndTheCardAddsItsPadding)
{
    GlassTooltipLookAndFeel look;
    const auto tip = "FREEZE" + tooltipTitleSeparator() + juce::String::repeatedString ("holds the tail as it is ", 8);
    const auto layout = layoutTooltipText (tip, 316.0f);
    EXPECT_LE (layout.getWidth(), 316.0f);
    EXPECT_GT (layout.getNumLines(), 2);

    // The bounds add 24 px across and 18 px down to the ceiled layout size. The position comes
    // from placeTooltip: (10, 10) + (18, 22) gives (28, 32).
    const auto bounds = look.getTooltipBounds (tip, { 10, 10 }, { 0, 0, 1000, 1000 });
    EXPECT_EQ (bounds.getWidth(), (int) std::ceil (layout.getWidth()) + 24);
    EXPECT_EQ (bounds.getHeight(), (int) std::ceil (layout.getHeight()) + 18);
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (28, 32));
}

TEST (GlassTooltips, WindowIsATranslucentChildOfItsParentDrawnByItsOwnLook)
{
    juce::Component parent;
    parent.setBounds (0, 0, 600, 400);
    const auto tip = "COPY" + tooltipTitleSeparator() + "copy the active slot's settings to the other one";
    {
        GlassTooltipWindow window (&parent, 700);
        EXPECT_EQ (window.getParentComponent(), &parent);
        EXPECT_FALSE (window.isOpaque());
        EXPECT_NE (dynamic_cast<GlassTooltipLookAndFeel*> (&window.getLookAndFeel()), nullptr);

        // (450, 300) lies in the right and lower halves of the 600 by 400 parent, so the card ends
        // 12 px left of the pointer and 8 px above it.
        window.displayTip ({ 450, 300 }, tip);
        EXPECT_TRUE (window.isVisible());
        const auto bounds = window.getBounds();
        EXPECT_EQ (bounds.getRight(), 450 - 12);
        EXPECT_EQ (bounds.getBottom(), 300 - 8);

        const auto card = window.createComponentSnapshot (window.getLocalBounds());
        EXPECT_EQ (card.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
        // This point sits near the bottom edge, inside the rounded card, where the fill is nearly
        // opaque and dark.
        const auto inside = card.getPixelAt (card.getWidth() / 2, card.getHeight() - 4);
        EXPECT_GE (inside.getAlpha(), 250);
        EXPECT_LT (inside.getBrightness(), 0.15f);
        window.hideTip();
    }
    // Once the window leaves scope, the parent has no children left, so the window takes itself
    // out of the parent as it goes.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (GlassTooltips, CardHoldsAllItsTextAboveTheBottomPadding)
{
    // Tips that end a line just inside the measured width; laid out one
    // pixel narrower when drawn, their last word would drop below the card.
    GlassTooltipLookAndFeel look;
    const juce::String tips[] = {
        "COPY" + tooltipTitleSeparator() + "copy the active slot's settings to the other one",
        "Drag to set, double-click to reset",
        "FREEZE" + tooltipTitleSeparator() + "holds the tail as it is and lets nothing new in; the input still reaches the output dry",
    };
    for (const auto& tip : tips)
    {
        const auto bounds = look.getTooltipBounds (tip, { 10, 10 }, { 0, 0, 1000, 1000 });
        // The image starts fully transparent, so an untouched pixel reads brightness 0.
        juce::Image card (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            // The Graphics lives in its own scope so that it is gone before the pixels are read.
            juce::Graphics g (card);
            look.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        }
        float brightest = 0.0f;
        // These rows lie in the bottom padding, and the columns skip 12 px on each side, half of
        // the 24 px horizontal padding. Any bright pixel here would be text that fell below the
        // body.
        for (int y = bounds.getHeight() - 7; y < bounds.getHeight() - 2; ++y)
            for (int x = 12; x < bounds.getWidth() - 12; ++x)
                brightest = juce::jmax (brightest, card.getPixelAt (x, y).getBrightness());
        EXPECT_LT (brightest, 0.2f) << tip;
    }
}

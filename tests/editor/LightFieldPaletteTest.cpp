/*
 * Checks how mixHSB mixes two colours in hue, saturation and brightness: hue takes the shorter way
 * round, a grey end keeps the other colour's hue, t is clamped and alpha mixes linearly. It also
 * checks LightFieldPalette's ramp from transparent to a brightened highlight, and whether its rows
 * differ only in the NERIO look. Finally it checks that accentColoursForSpace repeats every eight
 * spaces.
 */
#include "editor/LightFieldPalette.h"
#include "editor/AccentColoursForSpace.h"

#include <gtest/gtest.h>

using nerio::ui::LightFieldPalette;
using nerio::ui::mixHSB;

TEST (LightFieldPalette, HsbMixTakesTheShorterWayAndKeepsHueAgainstGrey)
{
    const auto red = juce::Colour::fromHSV (0.95f, 1.0f, 1.0f, 1.0f);
    // Hues 0.95 and 0.05 are only 0.1 apart going through 0, but 0.9 apart the other way.
    const auto orange = juce::Colour::fromHSV (0.05f, 1.0f, 1.0f, 1.0f);
    const auto grey = juce::Colour (0xff808080);

    // 0.95 to 0.05 goes through 0 (red), never through green.
    EXPECT_NEAR (mixHSB (red, orange, 0.5f).getHue(), 0.0f, 0.01f);
    // A grey end takes the colour's hue: only saturation and brightness move.
    EXPECT_NEAR (mixHSB (grey, orange, 0.5f).getHue(), 0.05f, 0.01f);
    // The grey end keeps no hue of its own, whichever side of the mix it is on.
    EXPECT_NEAR (mixHSB (orange, grey, 0.5f).getHue(), 0.05f, 0.01f);
    // t is limited, alpha mixes linearly.
    EXPECT_EQ (mixHSB (red, orange, 2.0f).getARGB(), mixHSB (red, orange, 1.0f).getARGB());
    // Alphas 0 and 255 at t = 0.5 give 127.5, read back as 128.
    EXPECT_EQ (mixHSB (red.withAlpha (0.0f), red, 0.5f).getAlpha(), 128);
}

TEST (LightFieldPalette, RampsFromClearToTheBrightHighlight)
{
    LightFieldPalette palette;
    const auto hall = nerio::ui::accentColoursForSpace (0);
    const auto nerio = nerio::ui::accentColoursForSpace (7);
    // A palette that has not been built matches no set of colours.
    EXPECT_FALSE (palette.matches (hall.accent, hall.highlight, hall.secondary, false));

    palette.build (hall.accent, hall.highlight, hall.secondary, false);
    EXPECT_TRUE (palette.matches (hall.accent, hall.highlight, hall.secondary, false));
    // The NERIO flag counts toward matches as much as the colours do.
    EXPECT_FALSE (palette.matches (hall.accent, hall.highlight, hall.secondary, true));

    const auto alphaAt = [&] (int row, int level)
    { return juce::Colour (palette.colourAt (row, level)).getAlpha(); };
    EXPECT_EQ (alphaAt (0, 0), 0);
    EXPECT_EQ (alphaAt (0, 255), 242);
    // Alpha is forced to 255 so that only the colour is compared with the highlight brightened by
    // 0.4.
    EXPECT_EQ (juce::Colour (palette.colourAt (0, 255)).withAlpha ((juce::uint8) 255).getARGB(),
               hall.highlight.brighter (0.4f).getARGB());
    for (int level = 1; level < 256; ++level)
        EXPECT_GE (alphaAt (0, level), alphaAt (0, level - 1)) << level;

    // Outside the NERIO look every row is the same; in it the rows run from gold to violet.
    EXPECT_EQ (palette.colourAt (0, 200), palette.colourAt (111, 200));
    palette.build (nerio.accent, nerio.highlight, nerio.secondary, true);
    const auto low = juce::Colour (palette.colourAt (0, 200));
    const auto high = juce::Colour (palette.colourAt (111, 200));
    EXPECT_NEAR (low.getHue(), nerio.accent.getHue(), 0.03f);
    EXPECT_GT (std::abs (high.getHue() - low.getHue()), 0.2f);
}

TEST (AccentColoursForSpace, TableWrapsAroundEightSpaces)
{
    EXPECT_EQ (nerio::ui::accentColoursForSpace (0).accent.getARGB(), 0xff6fa8ffu);
    EXPECT_EQ (nerio::ui::accentColoursForSpace (8).accent.getARGB(), 0xff6fa8ffu);
    EXPECT_EQ (nerio::ui::accentColoursForSpace (6).highlight.getARGB(), 0xffff93c6u);
    EXPECT_EQ (nerio::ui::accentColoursForSpace (7).secondary.getARGB(), 0xffb78cffu);
    // In space 3, secondary and highlight are the same colour.
    EXPECT_EQ (nerio::ui::accentColoursForSpace (3).secondary, nerio::ui::accentColoursForSpace (3).highlight);
}

/*
 * Checks EditorLayout::compute, which turns a window size into a scale and a rectangle for every
 * band and control. A table of hand-worked layouts pins exact rectangles at five sizes, while
 * further tests check what must hold at any size: the bands and columns tile without gaps, the
 * update chip clears the MIX readout and the footer controls, the knob scale keeps its own limits,
 * and a zero-sized window yields nothing negative.
 */
#include "editor/EditorLayout.h"
#include "editor/LightFieldGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    using nerio::ui::EditorLayout;
    using R = juce::Rectangle<int>;

    // One expected layout: the window size asked for, the scale it should yield, and the
    // rectangles expected for a chosen subset of the controls; the aggregate initialisers in the
    // table follow this field order exactly.
    struct LayoutCase
    {
        const char* name;
        int width, height;
        // Compared with EXPECT_FLOAT_EQ because the smallest window's scale, 620 / 740 (about
        // 0.838), cannot be written exactly.
        float scale;
        R header, middle, strip, footer;
        // In the "below the floor" case freeze comes out 0 wide at x 675, so a zero width here is
        // an expected result, not a broken one.
        R spaceSelector, presetBox, slotB, freeze, bypass;
        R barPanel, inputMeter, outputMeter;
        // syncBox, spaceCard and the bar knobs have y values of 8 and 38, inside the 180-tall
        // panel rather than in the window's header, so they read as offsets within the bar panel.
        R syncBox, spaceCard, predelayKnob, bloomKnob;
        R duckKnob, hiToneKnob;
        R eraSelector, widthKnob, mixKnob, lockButton, outputKnob, optionsButton;
    };

    // Worked out by hand from the design values (1100 x 740 at scale 1) and the
    // framework's rounding of each scaled value.
    const std::vector<LayoutCase> cases {
        { "design size", 1100, 740, 1.0f, { 0, 0, 1100, 46 }, { 0, 46, 1100, 562 }, { 0, 608, 1100, 68 }, { 0, 676, 1100, 64 }, { 238, 8, 444, 30 }, { 690, 9, 132, 28 }, { 861, 8, 28, 30 }, { 948, 8, 66, 30 }, { 1020, 8, 66, 30 }, { 14, 420, 1072, 180 }, { 1016, 58, 36, 342 }, { 1056, 58, 36, 342 }, { 120, 8, 120, 25 }, { 536, 8, 524, 164 }, { 15, 38, 125, 134 }, { 408, 38, 125, 134 }, { 14, 613, 153, 60 }, { 932, 613, 154, 60 }, { 14, 691, 232, 34 }, { 458, 682, 150, 52 }, { 608, 682, 150, 52 }, { 760, 693, 48, 30 }, { 810, 682, 150, 52 }, { 966, 693, 30, 30 } },
        { "smallest window", 922, 620, 620.0f / 740.0f, { 0, 0, 922, 39 }, { 0, 39, 922, 470 }, { 0, 509, 922, 57 }, { 0, 566, 922, 54 }, { 200, 7, 372, 25 }, { 579, 8, 111, 23 }, { 723, 7, 23, 25 }, { 795, 7, 55, 25 }, { 855, 7, 55, 25 }, { 12, 351, 898, 151 }, { 852, 49, 29, 286 }, { 885, 49, 30, 286 }, { 100, 7, 101, 21 }, { 449, 7, 439, 137 }, { 13, 32, 103, 112 }, { 342, 32, 104, 112 }, { 12, 514, 128, 49 }, { 780, 514, 130, 49 }, { 12, 579, 194, 28 }, { 383, 571, 126, 44 }, { 509, 571, 126, 44 }, { 637, 580, 40, 25 }, { 679, 571, 126, 44 }, { 810, 580, 25, 25 } },
        { "largest window (scale capped)", 1650, 1110, 1.35f, { 0, 0, 1650, 62 }, { 0, 62, 1650, 870 }, { 0, 932, 1650, 92 }, { 0, 1024, 1650, 86 }, { 321, 11, 599, 40 }, { 931, 12, 178, 38 }, { 1162, 11, 38, 40 }, { 1445, 11, 89, 40 }, { 1542, 11, 89, 40 }, { 19, 678, 1612, 243 }, { 1537, 78, 48, 573 }, { 1591, 78, 48, 573 }, { 162, 11, 162, 34 }, { 806, 11, 790, 221 }, { 20, 52, 189, 180 }, { 612, 52, 190, 180 }, { 19, 939, 230, 81 }, { 1399, 939, 232, 81 }, { 19, 1044, 313, 46 }, { 785, 1032, 202, 70 }, { 987, 1032, 202, 70 }, { 1191, 1047, 65, 40 }, { 1259, 1032, 202, 70 }, { 1469, 1047, 40, 40 } },
        { "wider aspect (height decides)", 1400, 740, 1.0f, { 0, 0, 1400, 46 }, { 0, 46, 1400, 562 }, { 0, 608, 1400, 68 }, { 0, 676, 1400, 64 }, { 238, 8, 444, 30 }, { 690, 9, 132, 28 }, { 861, 8, 28, 30 }, { 1248, 8, 66, 30 }, { 1320, 8, 66, 30 }, { 14, 420, 1372, 180 }, { 1316, 58, 36, 342 }, { 1356, 58, 36, 342 }, { 120, 8, 120, 25 }, { 686, 8, 674, 164 }, { 15, 38, 162, 134 }, { 520, 38, 163, 134 }, { 14, 613, 196, 60 }, { 1190, 613, 196, 60 }, { 14, 691, 232, 34 }, { 758, 682, 150, 52 }, { 908, 682, 150, 52 }, { 1060, 693, 48, 30 }, { 1110, 682, 150, 52 }, { 1266, 693, 30, 30 } },
        // Below the window's limits (a host may still ask): the scale stops at
        // its floor and the header's right-hand switches get what is left.
        { "below the floor", 700, 450, 0.72f, { 0, 0, 700, 33 }, { 0, 33, 700, 322 }, { 0, 355, 700, 49 }, { 0, 404, 700, 46 }, { 171, 6, 320, 21 }, { 497, 7, 95, 19 }, { 620, 6, 20, 21 }, { 675, 6, 0, 21 }, { 675, 6, 15, 21 }, { 10, 219, 680, 130 }, { 639, 42, 27, 162 }, { 668, 42, 27, 162 }, { 87, 6, 86, 18 }, { 340, 6, 331, 118 }, { 11, 28, 78, 96 }, { 259, 28, 79, 96 }, { 10, 358, 97, 44 }, { 592, 358, 98, 44 }, { 10, 415, 167, 24 }, { 238, 408, 108, 38 }, { 346, 408, 108, 38 }, { 455, 416, 35, 22 }, { 491, 408, 108, 38 }, { 603, 416, 22, 22 } },
    };

    TEST (EditorLayout, PlacesTheMainControlsAtEverySize)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Height decides the scale: 1100 x 740 and 1400 x 740 both give 1.0; 1650 x 1110 would
            // give 1110 / 740 = 1.5 but is held at 1.35; 700 x 450 would give about 0.61 but stops
            // at 0.72.
            const auto l = EditorLayout::compute (c.width, c.height);

            EXPECT_FLOAT_EQ (l.scale, c.scale);
            EXPECT_EQ (l.header, c.header);
            EXPECT_EQ (l.middle, c.middle);
            EXPECT_EQ (l.strip, c.strip);
            EXPECT_EQ (l.footer, c.footer);

            EXPECT_EQ (l.spaceSelector, c.spaceSelector);
            EXPECT_EQ (l.presetBox, c.presetBox);
            EXPECT_EQ (l.slotB, c.slotB);
            EXPECT_EQ (l.freeze, c.freeze);
            EXPECT_EQ (l.bypass, c.bypass);

            EXPECT_EQ (l.barPanel, c.barPanel);
            EXPECT_EQ (l.inputMeter, c.inputMeter);
            EXPECT_EQ (l.outputMeter, c.outputMeter);
            EXPECT_EQ (l.syncBox, c.syncBox);
            EXPECT_EQ (l.spaceCard, c.spaceCard);
            // Only the first and last of the bar knobs and two of the strip knobs are pinned; the
            // tiling test covers the ones between.
            EXPECT_EQ (l.barKnobs[0], c.predelayKnob);
            EXPECT_EQ (l.barKnobs[3], c.bloomKnob);

            EXPECT_EQ (l.stripKnobs[0], c.duckKnob);
            EXPECT_EQ (l.stripKnobs[6], c.hiToneKnob);

            EXPECT_EQ (l.eraSelector, c.eraSelector);
            EXPECT_EQ (l.widthKnob, c.widthKnob);
            EXPECT_EQ (l.mixKnob, c.mixKnob);
            EXPECT_EQ (l.lockButton, c.lockButton);
            EXPECT_EQ (l.outputKnob, c.outputKnob);
            EXPECT_EQ (l.optionsButton, c.optionsButton);

            // The light field covers the middle area and leaves the bar panel
            // (with its gap) and the meter column to its insets.
            EXPECT_EQ (l.lightField, l.middle);
            // Both terms are rounded separately by px, so the sum is compared as the layout
            // computes it rather than as px (198).
            EXPECT_EQ (l.lightFieldBottomInset, l.px (180) + l.px (18));
            EXPECT_EQ (l.lightFieldRightInset, l.px (92));
        }
    }

    TEST (EditorLayout, BandsTileTheWindowAndColumnsTileTheirRows)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto l = EditorLayout::compute (c.width, c.height);

            EXPECT_EQ (l.header.getBottom(), l.middle.getY());
            EXPECT_EQ (l.middle.getBottom(), l.strip.getY());
            EXPECT_EQ (l.strip.getBottom(), l.footer.getY());
            EXPECT_EQ (l.footer.getBottom(), c.height);
            // The area above the bar plus the bottom inset must reach exactly the middle band's
            // bottom, so the plot and the bar never overlap or leave a gap.
            EXPECT_EQ (l.aboveBar.getBottom() + l.lightFieldBottomInset, l.middle.getBottom());

            // The strip's columns follow each other without gaps to the right margin.
            for (size_t i = 1; i < l.stripKnobs.size(); ++i)
                EXPECT_EQ (l.stripKnobs[i - 1].getRight(), l.stripKnobs[i].getX());
            // At the design size the last strip column ends at 932 + 154 = 1086, which is 1100 -
            // 14.
            EXPECT_EQ (l.stripKnobs.back().getRight(), c.width - l.px (14));

            // The four bar knobs share the left half of the panel in order.
            for (size_t i = 1; i < l.barKnobs.size(); ++i)
                EXPECT_EQ (l.barKnobs[i - 1].getRight() + 2 * l.px (3), l.barKnobs[i].getX());
            // At the design size the bloom knob ends at 408 + 125 = 533, and 533 + 3 reaches the
            // space card's x of 536 exactly, so this bound is tight there.
            EXPECT_LE (l.barKnobs.back().getRight() + l.px (3), l.spaceCard.getX());

            // Nothing of the header spills past its right margin; the footer's
            // last control stops where the logo's slot begins.
            EXPECT_LE (l.bypass.getRight(), c.width - l.px (14));
            EXPECT_LE (l.optionsButton.getRight(), l.footerLogoSlot.getX());
            EXPECT_EQ (l.footerLogoSlot.getRight(), c.width - l.px (14));
        }
    }

    TEST (EditorLayout, TheUpdateChipNeverMeetsTheMixReadoutOrAFooterControl)
    {
        // Every size between the window's limits along its own aspect, and
        // windows wider and taller than it (a host may ask for any of them).
        std::vector<juce::Point<int>> sizes;
        // Steps along the design aspect from the smallest to the largest window: width 922 gives
        // round (922 * 740 / 1100) = 620, and 1650 gives 1110.
        for (int width = 922; width <= 1650; width += 8)
            sizes.push_back ({ width, juce::roundToInt (width * 740.0 / 1100.0) });
        // Heights 620, 655, ... 1110 at each aspect, with the width clamped into 922..1650: aspect
        // 1.0 at 620 asks for 620 and gets 922, and aspect 2.4 at 1110 asks for 2664 and gets
        // 1650.
        for (const auto aspect : { 1.0, 1.25, 1.7, 2.0, 2.4 })
            for (int height = 620; height <= 1110; height += 35)
                sizes.push_back ({ juce::jlimit (922, 1650, juce::roundToInt (height * aspect)), height });

        for (const auto size : sizes)
        {
            SCOPED_TRACE (size.toString());
            const auto l = EditorLayout::compute (size.x, size.y);

            // The light field's plot in the window, as the field lays it out.
            const auto plot = l.lightField.withTrimmedRight (l.lightFieldRightInset).withTrimmedBottom (l.lightFieldBottomInset).toFloat();
            // The field's boxes are rebuilt from the same trimmed plot and scale the editor hands
            // the light field, so the check follows where the MIX readout is really drawn; the
            // scale handed over is never below 0.05.
            const nerio::ui::LightFieldGeometry field { plot, std::max (l.scale, 0.05f) };
            const auto chip = l.updateChip.toFloat();

            // The readout boxes are float rectangles, so the chip is compared as floats here and
            // as ints against the footer controls below.
            EXPECT_FALSE (chip.intersects (field.mixValueBox())) << "the MIX value";
            EXPECT_FALSE (chip.intersects (field.mixCaptionBox())) << "the MIX caption";
            for (const auto& control : { l.eraSelector, l.widthKnob, l.mixKnob, l.lockButton, l.outputKnob, l.optionsButton, l.footerLogoSlot })
                EXPECT_FALSE (l.updateChip.intersects (control)) << control.toString();

            // A chip to click, in the footer, and its card inside the window.
            EXPECT_GE (l.updateChip.getWidth(), l.px (120));
            EXPECT_TRUE (l.footer.contains (l.updateChip));
            // The card may extend beyond the footer but must stay inside the window, which starts
            // at the origin.
            EXPECT_TRUE (juce::Rectangle<int> (size.x, size.y).contains (l.updateCard));
        }
    }

    TEST (EditorLayout, KnobScaleStaysWithinItsOwnLimits)
    {
        // At 700 x 450 the window scale is 0.72, yet the knob scale stops at 0.8: the knobs keep a
        // higher floor than the rest of the layout.
        EXPECT_FLOAT_EQ (EditorLayout::compute (700, 450).knobScale, 0.8f);
        EXPECT_FLOAT_EQ (EditorLayout::compute (1100, 740).knobScale, 1.0f);
        // The knob scale shares the window's cap of 1.35 and, between the limits, follows the
        // window scale, as the 922 x 620 case shows.
        EXPECT_FLOAT_EQ (EditorLayout::compute (1650, 1110).knobScale, 1.35f);
        EXPECT_FLOAT_EQ (EditorLayout::compute (922, 620).knobScale, 620.0f / 740.0f);
    }

    TEST (EditorLayout, EmptyWindowLaysOutNothingNegative)
    {
        const auto l = EditorLayout::compute (0, 0);
        // A zero-sized window still takes the floor scale rather than a scale of zero.
        EXPECT_FLOAT_EQ (l.scale, EditorLayout::minScale);
        // The list mixes bands, panel parts and single controls so that shrinking is checked at
        // every level of the layout, down to the header switches and the last strip knob.
        for (const auto& r : { l.header, l.middle, l.strip, l.footer, l.barPanel, l.inputMeter, l.spaceCard, l.syncReadout, l.stripKnobs[6], l.freeze })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }
} // namespace

/*
 * Checks a level meter's ballistics frame by frame: advance moves the shown peak and RMS toward
 * the levels last given to setLevels, and its return value tells whether a repaint is due. The
 * tests also cover the hold marker, the dB text readout, the mapping of dB to a 0–1 scale
 * position, the accent tint, and, through snapshots, what gets drawn. A new meter starts with both
 * readings at -100 dB.
 */
#include "kit/FlatMeter.h"

#include <gtest/gtest.h>

using namespace loom5::glass;

TEST (FlatMeter, PeakRisesFastHoldWaitsTwentyFourFramesThenFalls)
{
    FlatMeter meter ("IN");
    meter.setLevels (-6.0f, -12.0f);
    meter.advance();
    // On a rise the peak covers 85 % of the gap in one frame, -100 + 94·0.85 = -20.1, and the RMS
    // covers 50 %, giving -56. The hold follows the rising peak.
    EXPECT_NEAR (meter.getPeakShown(), -100.0f + 94.0f * 0.85f, 1e-4f);
    EXPECT_NEAR (meter.getRmsShown(), -100.0f + 88.0f * 0.5f, 1e-4f);
    EXPECT_EQ (meter.getHoldDb(), meter.getPeakShown());

    for (int i = 0; i < 200; ++i)
        meter.advance();
    EXPECT_NEAR (meter.getHoldDb(), -6.0f, 1e-4f);

    meter.setLevels (-100.0f, -100.0f);
    meter.advance();
    // On a fall the peak covers 24 % of the gap per frame and the RMS 14 %. The hold stays at -6
    // through frame 24, then drops 0.7 dB per frame.
    EXPECT_NEAR (meter.getPeakShown(), -6.0f - 94.0f * 0.24f, 1e-3f);
    EXPECT_NEAR (meter.getRmsShown(), -12.0f - 88.0f * 0.14f, 1e-3f);
    for (int frame = 2; frame <= 24; ++frame)
        meter.advance();
    EXPECT_NEAR (meter.getHoldDb(), -6.0f, 1e-4f);
    meter.advance();
    EXPECT_NEAR (meter.getHoldDb(), -6.7f, 1e-4f);
    meter.advance();
    EXPECT_NEAR (meter.getHoldDb(), -7.4f, 1e-4f);

    // It falls until it meets the peak, never below it.
    for (int i = 0; i < 400; ++i)
        meter.advance();
    // After the hold has fallen more than 90 dB, it still sits at or above the shown peak.
    EXPECT_GE (meter.getHoldDb(), meter.getPeakShown());
    EXPECT_LT (meter.getHoldDb(), -99.0f);
}

TEST (FlatMeter, SilenceRepaintsOnlyTheFirstFrame)
{
    FlatMeter meter ("OUT");
    // Only the first frame of a new meter repaints; after that, silence repaints nothing.
    EXPECT_TRUE (meter.advance());
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE (meter.advance());

    // A change of 0.02 dB is not worth a frame; more than that is.
    meter.setLevels (-99.98f, -100.0f);
    EXPECT_FALSE (meter.advance());
    meter.setLevels (-40.0f, -100.0f);
    EXPECT_TRUE (meter.advance());
}

TEST (FlatMeter, ReadoutAndScalePosition)
{
    // Anything at or below -90 dB reads "-inf". Other values show one decimal, so -89.96 becomes
    // "-90.0" and -12.34 becomes "-12.3".
    const std::pair<float, const char*> readouts[] = {
        { -100.0f, "-inf" },
        { -90.0f, "-inf" },
        { -89.96f, "-90.0" },
        { -75.0f, "-75.0" },
        { -12.34f, "-12.3" },
        { 0.0f, "0.0" },
        { 4.5f, "4.5" },
    };
    for (const auto& [db, text] : readouts)
        EXPECT_EQ (flatMeterReadout (db), juce::String (text)) << db;

    // The position is clamped at -60 dB and +6 dB. -27, halfway between them, maps to 0.5.
    EXPECT_EQ (flatMeterPosition (-75.0f), 0.0f);
    EXPECT_EQ (flatMeterPosition (-60.0f), 0.0f);
    EXPECT_NEAR (flatMeterPosition (-27.0f), 0.5f, 1e-6f);
    EXPECT_EQ (flatMeterPosition (6.0f), 1.0f);
    EXPECT_EQ (flatMeterPosition (12.0f), 1.0f);
}

TEST (FlatMeter, TintMovesAQuarterOfTheWayTheShorterWayRound)
{
    // Passing this colour gives it back within one unit per channel, fully opaque, so its hue is
    // the reference the next two cases measure from.
    const juce::Colour base (0xff86d4f2);
    const auto same = flatMeterColourFor (base);
    EXPECT_NEAR (same.getRed(), base.getRed(), 1);
    EXPECT_NEAR (same.getGreen(), base.getGreen(), 1);
    EXPECT_NEAR (same.getBlue(), base.getBlue(), 1);
    EXPECT_EQ (same.getAlpha(), 255);

    // Base hue about 0.546: hue 0.95 is 0.404 away (kept); hue 0.02 is
    // -0.526 away, which becomes +0.474.
    EXPECT_NEAR (flatMeterColourFor (juce::Colour (0.95f, 0.8f, 0.9f, 1.0f)).getHue(), 0.647f, 0.003f);
    EXPECT_NEAR (flatMeterColourFor (juce::Colour (0.02f, 0.8f, 0.9f, 1.0f)).getHue(), 0.665f, 0.003f);
}

TEST (FlatMeter, FullBarAboveTheScaleTicksAndFrameOnlyOnceTinted)
{
    FlatMeter meter ("IN");
    meter.setBounds (0, 0, 40, 200);

    const auto barTop = 16 + 4 + 2; // a little inside the bars' top
    const auto peakX = 8;
    const auto frameX = 0; // the frame's left edge lies at x 0.5
    const auto frameY = 100;

    // Before any level or accent is set, the frame pixel is fully transparent, and the bar's pixel
    // is kept to compare with later.
    auto snapshot = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (frameX, frameY).getAlpha(), 0);
    const auto emptyBar = snapshot.getPixelAt (peakX, barTop);

    // +10 dB over 30 frames drives both bars to the top of the scale before the accent is set.
    meter.setLevels (10.0f, 10.0f);
    for (int i = 0; i < 30; ++i)
        meter.advance();
    meter.setAccent (juce::Colour (0xff86d4f2));
    snapshot = meter.createComponentSnapshot (meter.getLocalBounds());
    const auto fullBar = snapshot.getPixelAt (peakX, barTop);
    EXPECT_NE (fullBar, emptyBar);
    EXPECT_GT (fullBar.getBrightness(), 0.6f); // the meter colour at the top of the gradient
    EXPECT_GT (snapshot.getPixelAt (frameX, frameY).getAlpha(), 0);
}

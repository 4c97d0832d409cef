#include "editor/LightFieldSpectrum.h"
#include "editor/LightFieldHistory.h"
#include "editor/LightFieldRepaintThrottle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using nerio::ui::LightFieldSpectrum;

namespace
{
    constexpr int lastBand = LightFieldSpectrum::numBands - 1;

    /** Pushes n samples of a sine into the ring, as the engine would. */
    void pushSine (VisualiserRing& ring, float frequency, float amplitude, int n, double rate = 48000.0)
    {
        std::vector<float> block ((size_t) n);
        for (int i = 0; i < n; ++i)
            block[(size_t) i] = amplitude * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) i / (float) rate);
        ring.push (block.data(), n);
    }

    int bandNearest (float frequency)
    {
        return (int) std::lround (std::log (frequency / 30.0f) / std::log (600.0f) * (float) lastBand);
    }
} // namespace

TEST (LightFieldSpectrum, BandBinsFollowTheSampleRate)
{
    const struct
    {
        double rate;
        int firstLow, firstHigh, lastLow, lastHigh;
    } cases[] {
        // band 0: 30 Hz to sqrt(f0 f1); band 111: sqrt(f110 f111) to 18 kHz, bins of rate / 2048
        { 48000.0, 1, 1, 746, 768 },
        { 44100.0, 1, 1, 812, 835 },
        { 96000.0, 1, 1, 373, 384 },  // band 0 starts below bin 1: raised to it
        { 8000.0, 7, 7, 1023, 1023 }, // everything above the Nyquist rate stays in the last bin
    };

    for (const auto& c : cases)
    {
        LightFieldSpectrum spectrum;
        VisualiserRing ring;
        spectrum.pull (ring, c.rate);

        EXPECT_EQ (spectrum.getAnalysisSampleRate(), c.rate);
        EXPECT_EQ (spectrum.getLowBin (0), c.firstLow) << c.rate;
        EXPECT_EQ (spectrum.getHighBin (0), c.firstHigh) << c.rate;
        EXPECT_EQ (spectrum.getLowBin (lastBand), c.lastLow) << c.rate;
        EXPECT_EQ (spectrum.getHighBin (lastBand), c.lastHigh) << c.rate;

        for (int band = 0; band < LightFieldSpectrum::numBands; ++band)
        {
            EXPECT_GE (spectrum.getLowBin (band), 1);
            EXPECT_LE (spectrum.getHighBin (band), 1023);
            EXPECT_LE (spectrum.getLowBin (band), spectrum.getHighBin (band));
        }
    }
}

TEST (LightFieldSpectrum, RateChangesBelowOneHertzAndInvalidRatesKeepTheBins)
{
    LightFieldSpectrum spectrum;
    VisualiserRing ring;
    spectrum.pull (ring, 48000.0);
    const auto bins48k = spectrum.getHighBin (lastBand);

    for (auto rate : { 48000.9, 0.0, -44100.0, std::nan ("") })
    {
        spectrum.pull (ring, rate);
        EXPECT_EQ (spectrum.getAnalysisSampleRate(), 48000.0) << rate;
        EXPECT_EQ (spectrum.getHighBin (lastBand), bins48k) << rate;
    }

    spectrum.pull (ring, 96000.0);
    EXPECT_EQ (spectrum.getHighBin (lastBand), 384);
}

TEST (LightFieldSpectrum, LevelsRiseWhereTheSignalIsAndFallWithoutSamples)
{
    LightFieldSpectrum spectrum;
    VisualiserRing ring;
    const auto sineBand = bandNearest (1000.0f);

    pushSine (ring, 1000.0f, 0.5f, 2048);
    EXPECT_EQ (spectrum.pull (ring, 48000.0), 2048);
    EXPECT_EQ (ring.available(), 0);

    // One frame of a loud sine: 55 % of the way up at its band, nothing far from it.
    EXPECT_NEAR (spectrum.getBandLevels()[(size_t) sineBand], 0.55f, 1.0e-4f);
    EXPECT_EQ (spectrum.getBandLevels()[(size_t) bandNearest (100.0f)], 0.0f);
    EXPECT_EQ (spectrum.getBandLevels()[(size_t) bandNearest (10000.0f)], 0.0f);

    for (int frame = 0; frame < 20; ++frame)
    {
        pushSine (ring, 1000.0f, 0.5f, 800);
        spectrum.pull (ring, 48000.0);
    }
    const auto full = spectrum.getBandLevels()[(size_t) sineBand];
    EXPECT_GT (full, 0.99f);
    EXPECT_GT (spectrum.getDisplayLevels()[(size_t) sineBand], 0.5f);
    EXPECT_EQ (spectrum.getLargestDisplayLevel(), *std::max_element (spectrum.getDisplayLevels().begin(), spectrum.getDisplayLevels().end()));

    // No samples: 6 % less per frame.
    spectrum.pull (ring, 48000.0);
    EXPECT_FLOAT_EQ (spectrum.getBandLevels()[(size_t) sineBand], full * 0.94f);

    // Samples of silence: the level falls 12 % of the way to dark per frame.
    std::vector<float> silence (2048, 0.0f);
    ring.push (silence.data(), 2048);
    spectrum.pull (ring, 48000.0);
    EXPECT_FLOAT_EQ (spectrum.getBandLevels()[(size_t) sineBand], full * 0.94f * 0.88f);
}

TEST (LightFieldSpectrum, SilentFramesThrottleTheRepaints)
{
    LightFieldSpectrum spectrum;
    VisualiserRing ring;
    nerio::ui::LightFieldRepaintThrottle throttle;
    const nerio::ui::LightFieldShownValues shown;
    int repaints = 0;

    auto frame = [&] (bool withSignal)
    {
        if (withSignal)
            pushSine (ring, 440.0f, 0.3f, 800);
        spectrum.pull (ring, 48000.0);
        const auto active = throttle.noteSpectrum (spectrum.getLargestDisplayLevel(), false);
        throttle.noteShown (shown, false);
        repaints += throttle.finishFrame (active && ! shown.bypass) ? 1 : 0;
        return active;
    };

    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (frame (true));
    EXPECT_EQ (repaints, 30); // a playing signal repaints every frame

    // The spectrum falls away, then 200 frames of silence pass: every live frame
    // repaints, so does the first idle one.
    repaints = 0;
    int liveFrames = 0;
    while (frame (false))
        ++liveFrames;
    EXPECT_EQ (throttle.getSilentFrames(), 200);
    EXPECT_GT (liveFrames, 200);
    EXPECT_EQ (repaints, liveFrames + 1);

    // The rest of the six frames after the last change, then one per 120.
    repaints = 0;
    for (int i = 0; i < 4 + 240; ++i)
        frame (false);
    EXPECT_EQ (repaints, 4 + 2);

    // A visible change wakes it for six frames.
    repaints = 0;
    throttle.markChanged();
    for (int i = 0; i < 10; ++i)
        frame (false);
    EXPECT_EQ (repaints, 6);
}

TEST (LightFieldSpectrum, OnlyAChangeBesidesTheSpectrumRepaintsTheWholeField)
{
    nerio::ui::LightFieldRepaintThrottle throttle;
    nerio::ui::LightFieldShownValues shown;
    const auto frame = [&]
    {
        throttle.noteShown (shown, false);
        EXPECT_TRUE (throttle.finishFrame (true)); // a playing spectrum keeps it awake
        return throttle.isSettlingChange();
    };
    const auto settlingFrames = [&] (int frames)
    {
        int settling = 0;
        for (int i = 0; i < frames; ++i)
            settling += frame() ? 1 : 0;
        return settling;
    };

    // The first frames show everything once; then the spectrum alone plays.
    EXPECT_EQ (settlingFrames (20), 6);

    // Each kind of change settles over the six frames after it, spectrum or not.
    throttle.markChanged();
    EXPECT_EQ (settlingFrames (20), 6);
    shown.mix = 40.0f;
    EXPECT_EQ (settlingFrames (20), 6);
    shown.bypass = true;
    EXPECT_EQ (settlingFrames (20), 6);
}

TEST (LightFieldHistory, ScrollsOneRowPerFrameAndStandsStillWhileFrozen)
{
    nerio::ui::LightFieldPalette palette;
    palette.build (juce::Colour (0xff6fa8ff), juce::Colour (0xff9cc4ff), juce::Colour (0xff9cc4ff), false);
    nerio::ui::LightFieldHistory history;
    std::vector<float> levels (LightFieldSpectrum::numBands, 0.0f);
    levels[40] = 1.0f;

    const auto bottom = nerio::ui::LightFieldHistory::height - 1;
    history.scroll (levels, palette, 0.0f);
    const auto lit = history.getImage().getPixelAt (40, bottom);
    EXPECT_EQ (lit.getAlpha(), 242);
    EXPECT_EQ (history.getImage().getPixelAt (41, bottom).getAlpha(), 0);

    // Frozen: nothing moves.
    history.scroll (levels, palette, 0.95f);
    EXPECT_EQ (history.getImage().getPixelAt (40, bottom - 1).getAlpha(), 0);

    // Below the freeze threshold: the row moves up and fades.
    std::fill (levels.begin(), levels.end(), 0.0f);
    history.scroll (levels, palette, 0.5f);
    EXPECT_EQ (history.getImage().getPixelAt (40, bottom).getAlpha(), 0);
    EXPECT_NEAR (history.getImage().getPixelAt (40, bottom - 1).getAlpha(), 242 * 0.945, 2.0);

    // Stretched to the plot: the same pixels at the same size, and at the
    // editor's size the lit column covers its share of the width and no more.
    EXPECT_EQ (history.getStretched (112, 168).getPixelAt (40, bottom - 1), history.getImage().getPixelAt (40, bottom - 1));
    const auto& wide = history.getStretched (1120, 740);
    EXPECT_GT (wide.getPixelAt (404, 733).getAlpha(), 200); // over row 166, the lit one
    EXPECT_EQ (wide.getPixelAt (420, 733).getAlpha(), 0);
    EXPECT_EQ (wide.getPixelAt (404, 100).getAlpha(), 0);
    EXPECT_GT (history.getStretchedVisibleTop(), 720); // nothing above the last rows to draw
    EXPECT_LE (history.getStretchedVisibleTop(), 733);

    // Before the stretch is made, the frame knows how far up it will reach;
    // the air band, two of its columns, never reaches higher.
    for (const auto height : { 740, 364, 168, 97 })
    {
        const auto expected = history.visibleTopFor (height);
        history.getStretched (1120, height);
        EXPECT_EQ (expected, history.getStretchedVisibleTop()) << height;
        history.getStretchedAir (92, height);
        EXPECT_GE (history.getStretchedAirVisibleTop(), expected) << height;
    }

    // The air band is the last two columns stretched as the plot is: dark
    // while only band 40 has light, then lit at its bottom.
    EXPECT_EQ (history.getStretchedAir (92, 168).getPixelAt (91, bottom - 1).getAlpha(), 0);
    EXPECT_EQ (history.getStretchedAirVisibleTop(), 168);
    levels[111] = 1.0f;
    history.scroll (levels, palette, 0.0f);
    const auto& air = history.getStretchedAir (92, 168);
    EXPECT_EQ (air.getPixelAt (91, bottom), history.getImage().getPixelAt (111, bottom));
    EXPECT_EQ (air.getPixelAt (0, bottom), history.getImage().getPixelAt (110, bottom));
    EXPECT_GT (air.getPixelAt (91, bottom).getAlpha(), 200);
    EXPECT_EQ (history.getStretchedAirVisibleTop(), 166); // the lit bottom row's reach
    EXPECT_LT (history.visibleTopFor (168), 166);         // band 40's row, one higher now

    history.clear();
    EXPECT_EQ (history.getImage().getPixelAt (40, bottom - 1).getAlpha(), 0);
    EXPECT_EQ (history.getStretched (1120, 740).getPixelAt (404, 733).getAlpha(), 0);
    EXPECT_EQ (history.getStretchedVisibleTop(), 740);
}

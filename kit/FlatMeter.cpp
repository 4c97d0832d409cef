/*
 * Draws a two-bar meter, peak on the left and RMS on the right, with a peak-hold line and a
 * numeric readout, on a fixed -60 to +6 dB scale. setLevels only stores targets. The owner calls
 * advance once per frame to ease the shown values toward those targets, run the hold and decide
 * whether to repaint, and paint draws only the shown values. Tick marks and the rim are drawn only
 * after setAccent has been called.
 */
#include "kit/FlatMeter.h"

#include "kit/GlassFont.h"
#include "kit/Palette.h"

#include <cmath>

namespace loom5::glass
{
    namespace
    {
        constexpr float scaleBottomDb = -60.0f;
        constexpr float scaleTopDb = 6.0f;
        const juce::Colour baseMeterColour { 0xff86d4f2 };
        const juce::Colour barBottom { 0xff23384f };
        const juce::Colour tickColour { 0xff1a1e25 };
        const juce::Colour holdColour { 0xffc6d6e4 };

        float follow (float shown, float target, float rising, float falling)
        {
            // One-pole smoothing, with a separate rate for rising and for falling. Example at rate
            // 0.85: shown -20, target -10 gives -11.5.
            return shown + (target - shown) * (target > shown ? rising : falling);
        }
    } // namespace

    float flatMeterPosition (float db)
    {
        // Clamped to the scale and mapped to 0..1. For example, -27 dB gives 33 / 66 = 0.5.
        return (juce::jlimit (scaleBottomDb, scaleTopDb, db) - scaleBottomDb) / (scaleTopDb - scaleBottomDb);
    }

    juce::String flatMeterReadout (float holdDb)
    {
        // A hold at or below -90 dB reads "-inf"; anything else shows one decimal.
        return holdDb <= -90.0f ? juce::String ("-inf") : juce::String (holdDb, 1);
    }

    juce::Colour flatMeterColourFor (juce::Colour tint)
    {
        float hb = 0.0f, sb = 0.0f, bb = 0.0f, hc = 0.0f, sc = 0.0f, bc = 0.0f;
        baseMeterColour.getHSB (hb, sb, bb);
        tint.getHSB (hc, sc, bc);

        // The hue difference is wrapped into -0.5..0.5 so the blend goes the short way round. Base
        // 0.9 with tint 0.1 gives +0.2, not -0.8.
        auto dh = hc - hb;
        if (dh > 0.5f)
            dh -= 1.0f;
        else if (dh < -0.5f)
            dh += 1.0f;

        // Moves a quarter of the way toward the tint in hue, saturation and brightness, keeping
        // the base colour's alpha.
        auto h = hb + 0.25f * dh;
        if (h < 0.0f)
            h += 1.0f;
        else if (h >= 1.0f)
            h -= 1.0f;

        return juce::Colour (h, sb + 0.25f * (sc - sb), bb + 0.25f * (bc - bb), baseMeterColour.getAlpha());
    }

    FlatMeter::FlatMeter (const juce::String& meterName) : name (meterName)
    {
        setTitle (name + " level meter");
        setDescription ("Peak and RMS level in dB");
    }

    FlatMeter::~FlatMeter() = default;

    void FlatMeter::setLevels (float peakDb, float rmsDb)
    {
        // Nothing is repainted here; advance picks up the new targets.
        peakTarget = peakDb;
        rmsTarget = rmsDb;
    }

    bool FlatMeter::advance()
    {
        // The peak both rises and falls faster than the RMS bar.
        peakShown = follow (peakShown, peakTarget, 0.85f, 0.24f);
        rmsShown = follow (rmsShown, rmsTarget, 0.5f, 0.14f);

        // The hold stays 24 frames after the last new maximum, then falls
        // 0.7 dB a frame until it meets the peak.
        if (holdDb <= peakShown)
        {
            holdDb = peakShown;
            holdFrames = 24;
        }
        else if (holdFrames <= 0)
        {
            // The hold never falls below the shown peak.
            holdDb = juce::jmax (holdDb - 0.7f, peakShown);
        }
        else
        {
            --holdFrames;
        }

        // A steady or silent signal repaints nothing.
        const auto moved = [] (float now, float last)
        { return std::abs (now - last) > 0.02f; };
        // Changes of 0.02 dB or less count as no movement.
        if (! (moved (peakShown, lastPeak) || moved (rmsShown, lastRms) || moved (holdDb, lastHold)))
            return false;

        // The last values change only when a repaint happens, so a slow drift adds up until it
        // crosses the threshold.
        lastPeak = peakShown;
        lastRms = rmsShown;
        lastHold = holdDb;
        repaint();
        return true;
    }

    void FlatMeter::setAccent (juce::Colour tint)
    {
        accent = flatMeterColourFor (tint);
        accentSet = true;
        repaint();
    }

    void FlatMeter::paint (juce::Graphics& g)
    {
        // Leaves a 2 px margin on each side.
        const auto W = (float) juce::jmax (getWidth() - 4, 0);
        const auto H = (float) juce::jmax (getHeight(), 0);

        // The name row takes up to 16 px at the top and the readout up to 14 px at the bottom. The
        // bars sit between them, with 4 px spacing above and below.
        const auto r1 = juce::jmin (H, 16.0f);
        g.setColour (palette::dimText);
        g.setFont (glassFont (9.5f, true).withExtraKerningFactor (0.12f));
        g.drawText (name, juce::Rectangle<float> (2.0f, 0.0f, W, r1), juce::Justification::centred, true);

        const auto rest = H - r1;
        const auto r2 = juce::jmin (rest, 14.0f);
        g.setColour (palette::tick);
        g.setFont (glassFont (10.0f, false));
        g.drawText (flatMeterReadout (holdDb), juce::Rectangle<float> (2.0f, r1 + rest - r2, W, r2), juce::Justification::centred, true);

        const auto bt = r1 + 4.0f;
        const auto bh = juce::jmax (rest - r2 - 8.0f, 0.0f);
        // Example at W = 40: the peak bar is 21.7 px wide, the gap 3 px, and the RMS bar 15.3 px.
        const auto pw = juce::jmin (W, 0.58f * W - 1.5f);
        const auto gap = juce::jmin (W - pw, 3.0f);

        const auto drawBar = [&] (juce::Rectangle<float> bar, float level, bool bright)
        {
            g.setColour (palette::track);
            g.fillRoundedRectangle (bar, 2.5f);

            const auto top = bar.getBottom() - flatMeterPosition (level) * bh;
            const auto length = juce::jmax (bar.getBottom() - top, 0.0f);
            // A fill shorter than 1 px is skipped.
            if (length > 1.0f)
            {
                // The RMS bar uses a dimmer version of the same gradient.
                g.setGradientFill (juce::ColourGradient (bright ? accent : accent.withAlpha (0.55f),
                                                         bar.getX(),
                                                         bar.getY(),
                                                         bright ? barBottom : barBottom.withAlpha ((juce::uint8) 166),
                                                         bar.getX(),
                                                         bar.getBottom(),
                                                         false));
                g.fillRoundedRectangle ({ bar.getX() + 1.0f, top, juce::jmax (bar.getWidth() - 2.0f, 0.0f), length }, 2.0f);
            }
        };
        drawBar ({ 2.0f, bt, pw, bh }, peakShown, true);
        drawBar ({ pw + 2.0f + gap, bt, W - pw - gap, bh }, rmsShown, false);

        if (accentSet)
        {
            g.setColour (tickColour);
            // Ticks are drawn at -12, -24 and -48 dB across both bars.
            for (const auto tickDb : { -12.0f, -24.0f, -48.0f })
                g.fillRect (juce::Rectangle<float> (2.0f, bt + bh - flatMeterPosition (tickDb) * bh - 0.5f, W, 1.0f));

            g.setColour (palette::rim.withAlpha ((juce::uint8) 178));
            g.drawRoundedRectangle ({ 0.5f, bt - 1.0f, juce::jmax (W + 3.0f, 0.0f), juce::jmax (bh + 2.0f, 0.0f) }, 3.5f, 1.0f);
        }

        // The hold line is drawn last so it lies over the bars.
        const auto holdY = bt + bh - flatMeterPosition (holdDb) * bh;
        g.setColour (holdColour.withAlpha ((juce::uint8) 242));
        g.drawLine (2.0f, holdY, W + 2.0f, holdY, 1.6f);
    }
} // namespace loom5::glass

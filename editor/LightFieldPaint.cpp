/*
 * Draws the light field back to front: history, grid, spectrum, frequency labels, contour and
 * nodes, then the text, badges and freeze or bypass overlays. It also works out how much a frame
 * must repaint: spectrumReachTop finds the highest row the live history and curve can reach, and
 * repaintLiveArea repaints from there to just below the plot, plus the target readout. The grid is
 * rendered into a cache at the display's pixel scale. That render keeps the lines as rectangles
 * and the labels as image slices, and it runs again when gridDirty is set or the scale changes.
 * intensity, fieldFade and overlayFade scale the alpha of what is drawn.
 */
#include "editor/LightField.h"

#include "editor/LightFieldDrawing.h"
#include "kit/KitMath.h"
#include "kit/Palette.h"

#include <cmath>

using namespace nerio::ui::lightFieldDrawing;

namespace palette = loom5::glass::palette;

void LightField::paint (juce::Graphics& g)
{
    const auto frozen = isFrozen();
    // Bypass dims to 0.16 and freeze lifts to 1.15. Otherwise ducking dims, so shown.duck of 0.5
    // gives 0.725 and a full duck gives 0.45.
    auto intensity = shown.bypass ? 0.16f : (frozen ? 1.15f : 1.0f - 0.55f * shown.duck);
    intensity *= fieldFade;

    // The history goes under the grid and the spectrum over it. With reduced effects neither is
    // drawn.
    if (! reducedEffects)
        paintHistory (g, intensity);

    paintGrid (g);

    // A divider between the plot and the meter column, drawn only when that column exists.
    if (rightInset > 0)
    {
        g.setColour (at (gridMajor, 0.9f * overlayFade));
        g.drawVerticalLine ((int) plotArea.getRight(), plotArea.getY(), plotArea.getBottom());
    }

    if (! reducedEffects)
        paintSpectrum (g, intensity);

    paintFrequencyLabels (g);
    paintContourAndNodes (g, intensity);

    const auto s = uiScale;

    if (isNonlin())
    {
        // A strip up to 30 px tall at the foot of the plot, inside 16 px insets. With a plot
        // height of 200 it spans top + 154 to top + 184, and a short plot shrinks it to nothing.
        const auto room = std::max (0.0f, plotArea.getHeight() - 32.0f);
        const auto strip = std::min (room, 30.0f);
        g.setColour (palette::text);
        g.setFont (font (std::max (10.0f, 12.0f * s), true));
        g.drawText ("CONTOUR STORED / NONLIN USES WINDOW AND SLOPE",
                    juce::Rectangle<float> (plotArea.getX() + 16.0f, plotArea.getY() + 16.0f + room - strip, std::max (0.0f, plotArea.getWidth() - 32.0f), strip),
                    juce::Justification::centred,
                    true);
    }

    // Drawn under the selected band's entry box only while that box is visible.
    if (const auto readout = targetReadoutArea(); ! readout.isEmpty())
    {
        g.setColour (palette::text);
        g.setFont (font (std::max (10.0f, 12.0f * s), true));
        g.drawText (targetText, readout, juce::Justification::centred, true);
    }

    // A frame that repaints only lower rows (or the meter column) skips the
    // badges, since glyphs cost the renderer even where the clip throws them
    // away. Each badge's number is centred in its box, the halo reaches 1.5 px
    // (scaled) past it and the caption sits below.
    {
        const auto geometry = getGeometry();
        const auto margin = 4.0f * s;
        // The value box is extended to 58 scaled pixels so it also covers the decay caption, then
        // grown by the halo margin.
        const auto decay = geometry.decayValueBox().withHeight (58.0f * s).expanded (margin);
        const auto mix = geometry.mixValueBox().getUnion (geometry.mixCaptionBox()).expanded (margin);
        if (g.clipRegionIntersects (decay.getSmallestIntegerContainer()) || g.clipRegionIntersects (mix.getSmallestIntegerContainer()))
            paintBadges (g, frozen);
    }

    if (frozen && ! shown.bypass)
    {
        // Scales with the freeze amount: a faint 6 px band 4 px inside the plot and a brighter 1.6
        // px edge 1 px inside.
        const auto a = juce::jlimit (0.0f, 1.0f, shown.freeze) * overlayFade;
        const auto& p = plotArea;
        g.setColour (at (accentHighlight, 0.14f * a));
        g.drawRect (juce::Rectangle<float> (p.getX() + 4.0f, p.getY() + 4.0f, std::max (0.0f, p.getWidth() - 8.0f), std::max (0.0f, p.getHeight() - 8.0f)), 6.0f);
        g.setColour (at (accentHighlight, 0.55f * a));
        g.drawRect (juce::Rectangle<float> (p.getX() + 1.0f, p.getY() + 1.0f, std::max (0.0f, p.getWidth() - 2.0f), std::max (0.0f, p.getHeight() - 2.0f)), 1.6f);
    }

    if (shown.bypass)
    {
        g.setColour (at (palette::dimText, overlayFade));
        g.setFont (font (13.0f, true, 0.3f));
        g.drawText ("BYPASSED", plotArea, juce::Justification::centred, true);
    }
}

juce::Rectangle<int> LightField::targetReadoutArea() const
{
    // An empty rectangle means no readout, and both paint and repaintLiveArea skip it.
    if (selectedBand < 0 || ! ratioEntries[(size_t) selectedBand]->isVisible())
        return {};

    const auto box = ratioEntries[(size_t) selectedBand]->getBounds();
    // An 18 px strip 2 px below the entry box, in unscaled pixels.
    return { box.getX(), box.getBottom() + 2, box.getWidth(), 18 };
}

int LightField::spectrumReachTop() const
{
    // The history's lit rows, as paintHistory() stretches them, and the
    // spectrum curve at its highest with its widest stroke.
    const auto plot = plotArea.toNearestInt();
    // Uses the same rounded plot height that paintHistory stretches to, so the row matches what is
    // drawn.
    const auto historyTop = plot.getY() + history.visibleTopFor (plot.getHeight());
    // At a level of 1 the curve rises 0.27 of the height above the baseline. The extra 3 px cover
    // half of the 5 px glow stroke. With the plot's bottom at 400 and a height of 300, that gives
    // 400 − 1 − 81 − 3 = 315.
    const auto curveTop = (int) std::floor (plotArea.getBottom() - 1.0f - 0.27f * plotArea.getHeight()) - 3;
    // The smaller row is the higher one, kept at or below the component's top.
    return std::max (0, std::min (historyTop, curveTop));
}

void LightField::repaintLiveArea (int top)
{
    // Everything the field draws lies over the plot and the meter column beside
    // it (the spectrum's widest stroke reaches two pixels below the plot), but
    // for the target readout under the selected band's box. The bar panel
    // below is left alone: its knobs cost more to draw than the whole plot.
    const auto bottom = std::min (getHeight(), (int) std::ceil (plotArea.getBottom()) + 3);
    // Top is kept at or above bottom so the area is never inverted. A top of 0 repaints everything
    // down to bottom.
    repaint (getLocalBounds().withTop (std::min (top, bottom)).withBottom (bottom));

    if (const auto readout = targetReadoutArea(); ! readout.isEmpty())
        repaint (readout);
}

void LightField::paintHistory (juce::Graphics& g, float intensity)
{
    // Restores opacity and resampling quality on return, including the early return for an empty
    // plot.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (std::min (1.0f, 0.85f * intensity));
    const auto plot = plotArea.toNearestInt();
    if (plot.isEmpty())
        return;

    // The cache is made at the rounded plot size, so it is drawn 1:1 rather than transformed every
    // frame.
    const auto& stretched = history.getStretched (plot.getWidth(), plot.getHeight());
    {
        const juce::Graphics::ScopedSaveState visibleRows (g);
        // Rows above the first lit one are clipped away.
        g.reduceClipRegion (plot.withTrimmedTop (history.getStretchedVisibleTop()));
        g.drawImageAt (stretched, plot.getX(), plot.getY());
    }

    if (rightInset < 1)
        return;

    // The air band runs on under the meter column, dimmer.
    const auto top = (int) plotArea.getY();
    const auto height = (int) plotArea.getHeight();
    g.setOpacity (std::min (1.0f, 0.48f * intensity));

    // The air cache is fetched and drawn only when the clip reaches the strip under the meter
    // column.
    if (const juce::Rectangle<int> strip { (int) plotArea.getRight(), top, rightInset, height }; g.clipRegionIntersects (strip))
    {
        const auto& air = history.getStretchedAir (rightInset, height);
        g.reduceClipRegion (strip.withTrimmedTop (history.getStretchedAirVisibleTop()));
        g.drawImageAt (air, strip.getX(), strip.getY());
    }
}

void LightField::paintGrid (juce::Graphics& g)
{
    // Limited to 1..3.
    const auto scale = juce::jlimit (1.0f, 3.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (gridDirty || ! loom5::ui::approximatelyEqual (scale, gridScale))
        renderGridCache (scale);

    // Stays invalid until a render has happened with a non-empty plot, and until then nothing is
    // drawn.
    if (! gridCache.isValid())
        return;

    // The lines are a few rectangles, cheaper to fill than to blend from an
    // image; the labels are blended from the cache, each on its own (one image
    // clipped to many thin rectangles costs the renderer more than the blend).
    for (const auto& line : gridLines)
    {
        g.setColour (line.colour.withMultipliedAlpha (overlayFade));
        g.fillRect (line.area);
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (overlayFade);
    // The cache and its label slices are in physical pixels. Each slice is moved to its cache
    // position, then scaled back to logical coordinates.
    const auto toLogical = juce::AffineTransform::scale (1.0f / gridScale);

    for (const auto& label : gridLabels)
        if (g.clipRegionIntersects (label.area.toFloat().transformedBy (toLogical).getSmallestIntegerContainer()))
            g.drawImageTransformed (label.image, juce::AffineTransform::translation (label.area.getPosition().toFloat()).followedBy (toLogical));
}

void LightField::renderGridCache (float scale)
{
    gridScale = scale;

    // An empty plot keeps the old cache and tries again at the next paint.
    if (plotArea.getWidth() <= 0.0f || plotArea.getHeight() <= 0.0f)
        return;

    // Covers the whole component at physical resolution, so 800×500 at scale 2 becomes 1600×1000.
    // It starts transparent.
    gridCache = juce::Image (juce::Image::ARGB,
                             std::max (1, (int) std::ceil ((float) getWidth() * scale)),
                             std::max (1, (int) std::ceil ((float) getHeight() * scale)),
                             true,
                             juce::NativeImageType());
    juce::Graphics g (gridCache);
    // The scale lets the label drawing below use logical coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));
    gridLines.clear();
    gridLabels.clear();

    const auto geometry = getGeometry();
    const auto& p = plotArea;
    const auto s = uiScale;

    for (auto frequency : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
    {
        // 100 Hz, 1 kHz and 10 kHz get the brighter major colour.
        const auto major = frequency == 100.0f || frequency == 1000.0f || frequency == 10000.0f;
        const auto length = (p.getBottom() - 4.0f) - (p.getY() + 6.0f);

        if (length > 0.0f)
        {
            // The lines are only recorded here and are filled directly in paintGrid. Truncating x
            // keeps each 1 px line on a whole pixel, running from 6 px below the plot's top to 4
            // px above its bottom.
            gridLines.push_back ({ { (float) (int) geometry.xForFrequency (frequency), p.getY() + 6.0f, 1.0f, length },
                                   major ? at (gridMajor, 0.55f) : at (gridMinor, 0.5f) });
        }
    }

    g.setFont (font (10.0f * s, false, 0.06f));

    for (auto ratio : { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f })
    {
        const auto y = geometry.yForRatio (ratio);
        // Stops 40 scaled pixels plus 12 px before the right edge, which leaves room for the ratio
        // labels.
        const auto length = p.getWidth() - 40.0f * s - 12.0f;

        if (length > 0.0f)
        {
            gridLines.push_back ({ { p.getX() + 6.0f, y - 0.5f, length, 1.0f }, at (gridMajor, ratio == 1.0f ? 1.0f : 0.8f) });
        }

        // The lowest line is labelled with the frequency labels (".25x").
        if (ratio > 0.26f)
        {
            // Whole ratios print as "4x", "2x" and "1x". Below 1 the leading zero is trimmed, so
            // the label starts at the decimal point.
            const auto label = ratio >= 1.0f ? juce::String ((int) ratio) + "x"
                                             : juce::String (ratio, 2).trimCharactersAtStart ("0") + "x";
            // Right-aligned in a 40-scaled-pixel box ending 2 px before the plot's right edge, 12
            // px tall and centred on the line.
            const juce::Rectangle<int> box { (int) (p.getRight() - 40.0f * s - 2.0f), (int) y - 6, (int) (40.0f * s), 12 };
            g.setColour (palette::text);
            g.drawText (label, box, juce::Justification::centredRight, true);

            // The label box is grown by 1 px, turned into physical cache pixels and kept within
            // the cache bounds.
            const auto area = (box.expanded (1).toFloat() * scale).getSmallestIntegerContainer().getIntersection (gridCache.getBounds());
            gridLabels.push_back ({ area, gridCache.getClippedImage (area) });
        }
    }

    // Cleared only after a full render, so the early return above leaves the cache due for another
    // render.
    gridDirty = false;
}

void LightField::paintSpectrum (juce::Graphics& g, float intensity) const
{
    const auto& levels = spectrum.getDisplayLevels();
    const auto& p = plotArea;
    // The spectrum sits 1 px above the plot's bottom.
    const auto baseline = p.getBottom() - 1.0f;
    const auto last = (float) (nerio::ui::LightFieldSpectrum::numBands - 1);

    juce::Path curve, area;
    area.startNewSubPath (p.getX(), baseline);

    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Points are spread evenly, so point i sits at i/(numBands − 1) of the width. The power
        // 1.35 lowers mid levels: 0.5 rises 0.39 of 0.27 h.
        const juce::Point<float> point { p.getX() + (float) i * p.getWidth() / last,
                                         baseline - std::pow (levels[i], 1.35f) * 0.27f * p.getHeight() };
        area.lineTo (point);

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // Closing along the baseline turns the curve into a filled area.
    area.lineTo (p.getRight(), baseline);
    area.closeSubPath();

    // Runs from accent to accentThird in the nerio look, and from accent to accent otherwise, with
    // a slightly weaker stop at the middle.
    juce::ColourGradient fill (at (accent, 0.42f * intensity), p.getX(), baseline, at (nerioLook ? accentThird : accent, 0.42f * intensity), p.getRight(), baseline, false);
    fill.addColour (0.5, at (accent, 0.4f * intensity));
    g.setGradientFill (fill);
    g.fillPath (area);

    // Three strokes: a faint wide glow, the body, then a brighter 1 px core. The 5 px glow is the
    // widest stroke that spectrumReachTop and repaintLiveArea allow for.
    g.setColour (at (accentHighlight, std::min (1.0f, 0.2f * intensity)));
    g.strokePath (curve, stroke (5.0f));
    g.setColour (at (accentHighlight, std::min (1.0f, 0.85f * intensity)));
    g.strokePath (curve, stroke (1.4f));
    g.setColour (at (accentHighlight.brighter (0.65f), std::min (1.0f, 0.95f * intensity)));
    g.strokePath (curve, stroke (1.0f));
}

void LightField::paintOutlinedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, const juce::Font& f) const
{
    g.setFont (f);
    g.setColour (at (palette::darkText, 0.6f * overlayFade));

    // Four copies offset by 1 px in dark text form an outline behind the main text.
    for (auto offset : { juce::Point<int> (-1, 0), { 1, 0 }, { 0, -1 }, { 0, 1 } })
        g.drawText (text, box + offset, juce::Justification::centred, true);

    g.setColour (at (palette::text, std::min (1.0f, 0.9f * overlayFade)));
    g.drawText (text, box, juce::Justification::centred, true);
}

void LightField::paintFrequencyLabels (juce::Graphics& g) const
{
    const auto geometry = getGeometry();
    const auto s = uiScale;
    const auto labelFont = font (9.0f * s, false, 0.08f);
    const std::pair<float, const char*> labels[] { { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" } };

    // Each label is 32 scaled pixels wide, centred on its gridline's x, with its top 18 scaled
    // pixels above the plot's bottom.
    for (const auto& [frequency, text] : labels)
        paintOutlinedText (g, text, { (int) (geometry.xForFrequency (frequency) - 16.0f * s), (int) (plotArea.getBottom() - 18.0f * s), (int) (32.0f * s), (int) (12.0f * s) }, labelFont);

    // The grid cache leaves out the 0.25 label, so it is drawn here with an outline like the
    // frequency labels.
    paintOutlinedText (g, ".25x", { (int) (plotArea.getRight() - 42.0f * s), (int) (geometry.yForRatio (0.25f) - 6.0f * s), (int) (40.0f * s), (int) (12.0f * s) }, font (10.0f * s, false, 0.06f));
}

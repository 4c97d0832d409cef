/*
 * Maps frequencies and band decay ratios to plot coordinates and back, and hit-tests points
 * against the band nodes and columns. Every method reads only plotArea and uiScale. nodePosition
 * combines the two axis maps, nodeAt hit-tests with it, and bandAt falls back to the column edges
 * when no node is hit. The badge boxes are laid out from the plot's top corners in scaled pixels.
 */
#include "editor/LightFieldGeometry.h"

#include <algorithm>
#include <cmath>

namespace nerio::ui
{
    float LightFieldGeometry::xForFrequency (float frequency) const noexcept
    {
        // 0 at 30 Hz and 1 at 18 kHz. For example, 1 kHz gives ln(33.3)/ln(600) ≈ 0.55. The clamp
        // pins frequencies outside the range to the plot's edges.
        const auto position = std::log (frequency / lowestFrequency) / std::log (highestFrequency / lowestFrequency);
        return plotArea.getX() + plotArea.getWidth() * juce::jlimit (0.0f, 1.0f, position);
    }

    float LightFieldGeometry::yForRatio (float ratio) const noexcept
    {
        const auto h = plotArea.getHeight();
        // Each octave moves 0.18 of the height. With h = 200, ratio 2 sits at top + 104 − 36 = top
        // + 68, and the clamped extremes land at 0.16 h (ratio 4) and 0.88 h (ratio 0.25).
        return plotArea.getY() + 0.52f * h - std::log2 (juce::jlimit (minRatio, maxRatio, ratio)) * 0.18f * h;
    }

    float LightFieldGeometry::ratioAt (float y) const noexcept
    {
        const auto h = plotArea.getHeight();
        // Measured in units of 0.36 h, which is two octaves, so the clamp to −1..1 and
        // exp2(2·position) cover 0.25..4. A y of top + 0.34 h gives 0.5, so ratio 2.
        const auto octaves = (plotArea.getY() + 0.52f * h - y) / (0.36f * h);
        // An empty plot has no height to divide by: it shows ratio 1 throughout.
        const auto position = std::isfinite (octaves) ? juce::jlimit (-1.0f, 1.0f, octaves) : 0.0f;
        return std::exp2 (2.0f * position);
    }

    juce::Point<float> LightFieldGeometry::nodePosition (int band, float ratio) const noexcept
    {
        return { xForFrequency (nodeFrequencies[(size_t) band]), yForRatio (ratio) };
    }

    int LightFieldGeometry::nodeAt (juce::Point<float> point, const std::array<float, numBands>& ratios) const noexcept
    {
        if (! plotArea.contains (point))
            return -1;

        // The strict comparison below keeps the first band found at an equal distance.
        auto nearest = std::max (18.0f, 18.0f * uiScale);
        auto found = -1;

        for (int band = 0; band < numBands; ++band)
        {
            const auto distance = point.getDistanceFrom (nodePosition (band, ratios[(size_t) band]));

            if (distance < nearest)
            {
                nearest = distance;
                found = band;
            }
        }

        return found;
    }

    int LightFieldGeometry::bandAt (juce::Point<float> point, const std::array<float, numBands>& ratios) const noexcept
    {
        if (const auto node = nodeAt (point, ratios); node >= 0)
            return node;

        // No containment test here, so points left of the plot give band 0 and points right of the
        // 8 kHz edge give band 5.
        for (int band = 0; band < numBands - 1; ++band)
            if (point.x < xForFrequency (bandUpperEdges[(size_t) band]))
                return band;

        return numBands - 1;
    }

    juce::Rectangle<float> LightFieldGeometry::decayValueBox() const noexcept
    {
        const auto s = uiScale;
        return { plotArea.getX() + 18.0f * s, plotArea.getY() + 12.0f * s, 224.0f * s, 46.0f * s };
    }

    juce::Rectangle<float> LightFieldGeometry::mixValueBox() const noexcept
    {
        const auto s = uiScale;
        // Right-aligned with the same 18 px inset as the decay box, 4 px lower, and 0.52 of its
        // height.
        return { plotArea.getRight() - 18.0f * s - 224.0f * s, plotArea.getY() + 16.0f * s, 224.0f * s, 0.52f * 46.0f * s };
    }

    juce::Rectangle<float> LightFieldGeometry::mixCaptionBox() const noexcept
    {
        const auto box = mixValueBox();
        // One scaled pixel below the mix value box, 13 scaled pixels tall.
        return { box.getX(), box.getBottom() + uiScale, 224.0f * uiScale, std::max (0.0f, 13.0f * uiScale) };
    }
} // namespace nerio::ui

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace nerio::ui
{
    /** The light field's maps between the plot and what it shows: a logarithmic
        frequency axis from 30 Hz to 18 kHz across the plot, band decay ratios of
        0.25 to 4 on a log2 axis up the plot (1 at 52 % of the height), and where
        the six band nodes sit. A pure function of the plot rectangle and the
        layout scale, so it is checked by table without a window. */
    struct LightFieldGeometry
    {
        static constexpr int numBands = 6;
        static constexpr float lowestFrequency = 30.0f;
        static constexpr float highestFrequency = 18000.0f;
        static constexpr float minRatio = 0.25f;
        static constexpr float maxRatio = 4.0f;

        /** Geometric centres of the band columns: where each node sits on the axis. */
        static constexpr std::array<float, numBands> nodeFrequencies { 67.0f, 245.0f, 693.0f, 2049.0f, 5292.0f, 12000.0f };

        /** Upper edges of bands 0 to 4: the engine's band edges. Band 5 has none. */
        static constexpr std::array<float, numBands - 1> bandUpperEdges { 150.0f, 400.0f, 1200.0f, 3500.0f, 8000.0f };

        juce::Rectangle<float> plotArea;
        float uiScale = 1.0f;

        float xForFrequency (float frequency) const noexcept;
        float yForRatio (float ratio) const noexcept;

        /** The ratio drawn at height y; the inverse of yForRatio, limited to 0.25..4. */
        float ratioAt (float y) const noexcept;

        juce::Point<float> nodePosition (int band, float ratio) const noexcept;

        /** The nearest node within the hit radius (18 px, scaled up with the
            layout, never down) of a point inside the plot; the lower band wins a
            tie. -1 for none. */
        int nodeAt (juce::Point<float> point, const std::array<float, numBands>& ratios) const noexcept;

        /** The decay badge at the plot's top left: the box its value is
            centred in, and the size of its number (the mix badge's is 0.52 of it). */
        juce::Rectangle<float> decayValueBox() const noexcept;
        float badgeNumberScale() const noexcept { return 0.88461536f * uiScale; }

        /** The mix badge at the plot's top right: the box its value is centred
            in, and the caption's box just below it. */
        juce::Rectangle<float> mixValueBox() const noexcept;
        juce::Rectangle<float> mixCaptionBox() const noexcept;

        /** The node under the point, else the band whose column holds its x. */
        int bandAt (juce::Point<float> point, const std::array<float, numBands>& ratios) const noexcept;
    };
} // namespace nerio::ui

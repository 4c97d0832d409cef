#include "editor/LightFieldGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using nerio::ui::LightFieldGeometry;

namespace
{
    constexpr std::array<float, 6> unity { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    LightFieldGeometry geometry (float scale = 1.0f)
    {
        return { { 10.0f, 20.0f, 1000.0f, 500.0f }, scale };
    }
} // namespace

TEST (LightFieldGeometry, FrequencyAxisRunsLogarithmicallyFrom30HzTo18kHz)
{
    const auto g = geometry();
    const struct
    {
        float frequency, x;
    } cases[] {
        { 10.0f, 10.0f }, // below the axis: the left edge
        { 30.0f, 10.0f },
        { 30.0f * std::sqrt (600.0f), 510.0f }, // the geometric middle
        { 18000.0f, 1010.0f },
        { 40000.0f, 1010.0f }, // above: the right edge
        { 67.0f, 10.0f + 1000.0f * std::log (67.0f / 30.0f) / std::log (600.0f) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (g.xForFrequency (c.frequency), c.x, 1.0e-3f) << c.frequency;
}

TEST (LightFieldGeometry, RatioAxisAndItsInverse)
{
    const auto g = geometry();
    const struct
    {
        float ratio, y;
    } cases[] {
        { 1.0f, 20.0f + 0.52f * 500.0f },
        { 4.0f, 20.0f + 0.16f * 500.0f },
        { 0.25f, 20.0f + 0.88f * 500.0f },
        { 2.0f, 20.0f + 0.34f * 500.0f },
        { 8.0f, 20.0f + 0.16f * 500.0f }, // clamped to 4
        { 0.1f, 20.0f + 0.88f * 500.0f }, // clamped to 0.25
    };

    for (const auto& c : cases)
        EXPECT_NEAR (g.yForRatio (c.ratio), c.y, 1.0e-3f) << c.ratio;

    for (auto ratio : { 0.25f, 0.3f, 0.5f, 1.0f, 1.1f, 2.5f, 4.0f })
        EXPECT_NEAR (g.ratioAt (g.yForRatio (ratio)), ratio, 1.0e-5f * ratio) << ratio;

    // Beyond the top or bottom of the plot the ratio stops at exactly 4 or 0.25.
    EXPECT_EQ (g.ratioAt (-1000.0f), 4.0f);
    EXPECT_EQ (g.ratioAt (5000.0f), 0.25f);
}

TEST (LightFieldGeometry, NodeHitTesting)
{
    auto g = geometry();
    const auto node1 = g.nodePosition (1, 1.0f);
    const auto node2 = g.nodePosition (2, 1.0f);
    const auto middle = (node1 + node2) * 0.5f;

    // A narrow plot brings two nodes within reach of the same point; its width
    // is picked so that a float lies at exactly the same distance from both.
    LightFieldGeometry narrow { { 0.0f, 0.0f, 60.0f, 400.0f }, 1.0f };
    auto tieX = [&]
    { return (narrow.nodePosition (1, 1.0f).x + narrow.nodePosition (2, 1.0f).x) * 0.5f; };
    auto isTie = [&]
    { return tieX() - narrow.nodePosition (1, 1.0f).x == narrow.nodePosition (2, 1.0f).x - tieX(); };
    while (! isTie())
        narrow.plotArea.setWidth (narrow.plotArea.getWidth() + 0.125f);
    const auto a = narrow.nodePosition (1, 1.0f);
    const juce::Point<float> tie { tieX(), a.y };
    const auto rightEdge = narrow.plotArea.getRight();

    const struct
    {
        const LightFieldGeometry* g;
        juce::Point<float> p;
        int band;
    } cases[] {
        { &g, node1, 1 },
        { &g, node1.translated (0.0f, 17.9f), 1 },
        { &g, node1.translated (0.0f, 18.0f), -1 }, // the radius is exclusive
        { &g, middle, -1 },                         // far apart: nothing between them
        { &narrow, tie, 1 },                        // equal distance: the lower band
        { &narrow, tie.translated (0.1f, 0.0f), 2 },
        { &narrow, { rightEdge, a.y }, -1 }, // the right edge is outside the plot
        { &narrow, { rightEdge - 0.1f, a.y }, 5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.g->nodeAt (c.p, unity), c.band) << c.p.toString();

    // The radius grows with the layout scale, never shrinks below 18 px.
    g.uiScale = 0.5f;
    EXPECT_EQ (g.nodeAt (node1.translated (17.9f, 0.0f), unity), 1);
    g.uiScale = 1.35f;
    EXPECT_EQ (g.nodeAt (node1.translated (0.0f, 24.2f), unity), 1);
    EXPECT_EQ (g.nodeAt (node1.translated (0.0f, 24.4f), unity), -1);
}

TEST (LightFieldGeometry, BandBetweenNodesFollowsTheColumns)
{
    const auto g = geometry();
    const auto top = 30.0f; // far above every node at ratio 1
    const struct
    {
        float frequency;
        int band;
    } cases[] {
        { 40.0f, 0 },
        { 149.0f, 0 },
        { 151.0f, 1 },
        { 399.0f, 1 },
        { 401.0f, 2 },
        { 1199.0f, 2 },
        { 1201.0f, 3 },
        { 3499.0f, 3 },
        { 3501.0f, 4 },
        { 7999.0f, 4 },
        { 8001.0f, 5 },
        { 17000.0f, 5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (g.bandAt ({ g.xForFrequency (c.frequency), top }, unity), c.band) << c.frequency;

    // A node wins over the column: in a narrow plot band 1's node, raised to 4,
    // reaches over the 400 Hz edge into band 2's column.
    const LightFieldGeometry narrow { { 0.0f, 0.0f, 100.0f, 400.0f }, 1.0f };
    auto ratios = unity;
    ratios[1] = 4.0f;
    const juce::Point<float> overTheEdge { narrow.xForFrequency (401.0f), narrow.yForRatio (4.0f) };
    EXPECT_EQ (narrow.bandAt (overTheEdge, ratios), 1);
    EXPECT_EQ (narrow.bandAt (overTheEdge, unity), 2);
}

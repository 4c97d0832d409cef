/*
 * Draws the light field's overlay: a smooth contour through the band nodes with glowing node
 * markers and a value label on a dragged or stepped band, then the decay and mix badges. The
 * contour passes the node positions from getGeometry through catmullRom. paintBigValue and
 * bigValueUnitArea both place number and unit with layOutBigValue, so the area bigValueUnitArea
 * reports lines up with the unit paintBigValue draws. Alphas scale with intensity or overlayFade,
 * capped at 1, and in the nonlin mode the contour and nodes drop to a quarter.
 */
#include "editor/LightField.h"

#include "editor/LightFieldDrawing.h"
#include "kit/KitMath.h"
#include "kit/Palette.h"

using namespace nerio::ui::lightFieldDrawing;

namespace palette = loom5::glass::palette;

namespace
{
    /** A uniform Catmull-Rom curve through the points, 12 segments per span. */
    juce::Path catmullRom (const std::array<juce::Point<float>, 8>& points)
    {
        juce::Path path;
        path.startNewSubPath (points[0]);
        // last is the final index; the curve has last spans, each ending on its right-hand point.
        const auto last = (int) points.size() - 1;

        for (int i = 0; i < last; ++i)
        {
            // At the ends the missing neighbour is the end point itself: in span 0, p0 is
            // points[0], and in the last span p3 is points[last].
            const auto p0 = points[(size_t) std::max (i - 1, 0)];
            const auto p1 = points[(size_t) i];
            const auto p2 = points[(size_t) i + 1];
            const auto p3 = points[(size_t) std::min (i + 2, last)];

            for (int k = 1; k <= 12; ++k)
            {
                // u runs from 1/12 to 1, skipping 0 because the path already ends on p1. At u = 1
                // the p0, p1 and p3 terms cancel to leave 2·p2·0.5, so each span lands exactly on
                // p2.
                const auto u = (float) k / 12.0f;
                const auto u2 = u * u;
                const auto u3 = u2 * u;
                path.lineTo ((p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2
                              + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3)
                             * 0.5f);
            }
        }

        return path;
    }
} // namespace

void LightField::paintContourAndNodes (juce::Graphics& g, float intensity) const
{
    const auto geometry = getGeometry();
    const auto nodeAlpha = isNonlin() ? 0.25f : 1.0f;
    const auto s = uiScale;

    // Slots from 1 hold the nodes; slots 0 and 7 take their neighbour's y at the plot area's left
    // and right edges, so the contour runs level out to both edges.
    std::array<juce::Point<float>, 8> points;
    for (int i = 0; i < numBands; ++i)
        points[(size_t) i + 1] = geometry.nodePosition (i, bands[(size_t) i].ratio);
    points[0] = { plotArea.getX(), points[1].y };
    points[7] = { plotArea.getRight(), points[6].y };

    const auto contour = catmullRom (points);
    // A wide faint stroke as glow, then a thin bright one on top. With intensity 2 the glow alpha
    // is min(1, 0.3) = 0.3, or 0.075 in the nonlin mode.
    g.setColour (at (accent, std::min (1.0f, 0.15f * intensity) * nodeAlpha));
    g.strokePath (contour, stroke (7.0f));
    g.setColour (at (accentHighlight, std::min (1.0f, 0.95f * intensity) * nodeAlpha));
    g.strokePath (contour, stroke (1.8f));

    for (int i = 0; i < numBands; ++i)
    {
        const auto node = points[(size_t) i + 1];
        const auto emphasised = i == hoveredBand || i == draggedBand || i == steppingBand || i == selectedBand;
        auto circle = [&] (float diameter, juce::Colour colour)
        {
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (node));
        };

        // Three concentric discs, largest first so the smaller, brighter ones sit on top;
        // emphasised nodes get larger, stronger discs.
        circle ((emphasised ? 44.0f : 40.0f) * s, at (accent, std::min (1.0f, (emphasised ? 0.18f : 0.11f) * intensity) * nodeAlpha));
        circle ((emphasised ? 24.0f : 20.0f) * s, at (accent, std::min (1.0f, (emphasised ? 0.55f : 0.28f) * intensity) * nodeAlpha));
        circle ((emphasised ? 10.5f : 9.0f) * s, at (emphasised ? palette::brightText : accentHighlight, nodeAlpha * std::min (1.0f, intensity)));

        // The ratio and its time (ratio times shown decay) show while a band is dragged or stepped
        // but not selected, in a 120·s box centred above the node, 16·s to 32·s up.
        if ((i == draggedBand || i == steppingBand) && i != selectedBand)
        {
            const auto ratio = bands[(size_t) i].ratio;
            g.setColour (at (palette::brightText, overlayFade));
            g.setFont (font (12.0f * s, true));
            g.drawText ("x" + juce::String (ratio, 2) + "   " + secondsText (ratio * shown.decay) + " s",
                        (int) (node.x - 60.0f * s),
                        (int) (node.y - 32.0f * s),
                        (int) (120.0f * s),
                        (int) (16.0f * s),
                        juce::Justification::centred,
                        true);
        }
    }
}

void LightField::paintBadges (juce::Graphics& g, bool frozen) const
{
    const auto s = uiScale;

    // The caption keeps the accent's hue but moves saturation and brightness only 60% of the way
    // from dimText's toward the accent's: grey saturation 0 and accent 1 give 0.6.
    float greyHue, greySaturation, greyBrightness, hue, saturation, brightness;
    palette::dimText.getHSB (greyHue, greySaturation, greyBrightness);
    accent.getHSB (hue, saturation, brightness);
    const juce::Colour captionColour (hue,
                                      greySaturation + 0.6f * (saturation - greySaturation),
                                      greyBrightness + 0.6f * (brightness - greyBrightness),
                                      juce::jlimit (0.0f, 1.0f, overlayFade));
    const auto valueColour = at (palette::brightText, (shown.bypass ? 0.35f : 0.95f) * overlayFade);
    const auto captionFont = font (11.0f * s, true, 0.14f);
    const auto geometry = getGeometry();
    const auto numberScale = geometry.badgeNumberScale();

    auto caption = [&] (const juce::String& text, juce::Rectangle<float> box)
    {
        g.setColour (captionColour);
        g.setFont (captionFont);
        g.drawText (text, box, juce::Justification::centred, true);
    };

    const auto decayBox = geometry.decayValueBox();

    // The halo is four copies shifted 1.5·s left, right, up and down, drawn before the main HOLD
    // so it covers their middle.
    if (frozen && ! shown.bypass)
    {
        // The held tail glows: a soft halo of the accent behind the highlight.
        const auto halo = at (accent, 0.2f * overlayFade);
        for (auto offset : { juce::Point<float> (-1.5f * s, 0.0f), { 1.5f * s, 0.0f }, { 0.0f, -1.5f * s }, { 0.0f, 1.5f * s } })
            paintBigValue (g, decayBox + offset, numberScale, "HOLD", {}, halo);

        paintBigValue (g, decayBox, numberScale, "HOLD", {}, at (accentHighlight, std::min (1.0f, 0.98f * overlayFade)));
        caption ("FROZEN", { decayBox.getX(), decayBox.getY() + 44.0f * s, 224.0f * s, std::max (0.0f, 14.0f * s) });
    }
    else
    {
        // Reaching here while frozen means bypassed, which captions FROZEN; otherwise the nonlin
        // captions, else DECAY.
        const auto heldNonlin = isNonlin() && shown.freeze > 0.5f;
        const auto text = frozen ? "FROZEN" : (heldNonlin ? "WINDOW / INPUT HELD" : (isNonlin() ? "WINDOW" : "DECAY"));
        paintBigValue (g, decayBox, numberScale, getDecayBadgeValue(), "S", valueColour);
        caption (text, { decayBox.getX(), decayBox.getY() + 44.0f * s, 224.0f * s, std::max (0.0f, 14.0f * s) });
    }

    // The mix number is 0.52 of the decay number's scale, rounded half away from zero.
    paintBigValue (g, geometry.mixValueBox(), 0.52f * numberScale, juce::String (loom5::ui::roundHalfAway (shown.mix)), "%", valueColour);
    caption ("MIX", geometry.mixCaptionBox());
}

juce::String LightField::getDecayBadgeValue() const
{
    return isFrozen() ? juce::String ("HOLD") : secondsText (shown.decay);
}

namespace
{
    /** A big value's number and unit side by side, centred in the box, the
        number's font box centred vertically. */
    struct BigValueLayout
    {
        juce::Font numberFont, unitFont;
        juce::Point<int> numberAt, unitAt; // left end of each baseline
        float unitWidth = 0.0f;
    };

    BigValueLayout layOutBigValue (juce::Rectangle<float> box, float numberScale, const juce::String& number, const juce::String& unit)
    {
        // The floor keeps font sizes above zero for a zero or negative scale.
        const auto scale = std::max (0.05f, numberScale);
        BigValueLayout l { font (52.0f * scale, false), font (12.0f * scale, true, 0.1f), {}, {}, 0.0f };
        const auto gap = unit.isEmpty() ? 0.0f : 5.0f * scale;
        const auto numberWidth = l.numberFont.getStringWidthFloat (number);
        l.unitWidth = unit.isEmpty() ? 0.0f : l.unitFont.getStringWidthFloat (unit);
        // Number, gap and unit are centred as one group: box width 200 and total 120 start it 40
        // in.
        const auto x = box.getX() + (box.getWidth() - (numberWidth + gap + l.unitWidth)) / 2.0f;
        // Both texts share the number's baseline, placed to centre its font box: centre 100,
        // ascent 40, descent 10 give baseline 115 and a box over 75..125.
        const auto baseline = juce::roundToInt (box.getCentreY() + (l.numberFont.getAscent() - l.numberFont.getDescent()) / 2.0f);
        l.numberAt = { juce::roundToInt (x), baseline };
        l.unitAt = { juce::roundToInt (x + numberWidth + gap), baseline };
        return l;
    }
} // namespace

juce::Rectangle<float> LightField::bigValueUnitArea (juce::Rectangle<float> box, float numberScale, const juce::String& number, const juce::String& unit)
{
    const auto l = layOutBigValue (box, numberScale, number, unit);
    const auto ascent = l.unitFont.getAscent();
    // From the unit's ascent above the shared baseline to its descent below; zero wide when there
    // is no unit.
    return { (float) l.unitAt.x, (float) l.unitAt.y - ascent, l.unitWidth, ascent + l.unitFont.getDescent() };
}

void LightField::paintBigValue (juce::Graphics& g, juce::Rectangle<float> box, float numberScale, const juce::String& number, const juce::String& unit, juce::Colour colour) const
{
    const auto l = layOutBigValue (box, numberScale, number, unit);

    g.setColour (colour);
    g.setFont (l.numberFont);
    g.drawSingleLineText (number, l.numberAt.x, l.numberAt.y);

    if (unit.isNotEmpty())
    {
        // The unit fades in with the intro and dims in bypass as its number does.
        g.setColour (palette::dimText.withMultipliedAlpha (colour.getFloatAlpha()));
        g.setFont (l.unitFont);
        g.drawSingleLineText (unit, l.unitAt.x, l.unitAt.y);
    }
}

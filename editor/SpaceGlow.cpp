/*
 * Paints a space's backdrop in layers onto a rectangle. From one accent colour, glowColoursFor
 * derives a lifted mix and a warmed tint. drawSpaceGlow scales each layer of a GlowProfile by a
 * 0..1 strength: a flat wash, centred main and inner radial glows, a hue-shifted floor glow and a
 * horizon gradient. It then darkens the corners and lays a fixed grain over the result. Corner
 * shade and grain depend on the profile alone and are drawn even at strength 0.
 */
#include "editor/SpaceGlow.h"

#include <cmath>

namespace nerio::ui
{
    namespace
    {
        /** c with the alpha byte of a 0..1 fraction, rounded half away from zero. */
        juce::Colour alpha (juce::Colour c, float fraction)
        {
            // Fractions outside 0..1 are clamped first; 0.5 gives 127.5, which rounds to 128.
            return c.withAlpha ((juce::uint8) std::lround (juce::jlimit (0.0f, 1.0f, fraction) * 255.0f));
        }

        float wrapHue (float hue)
        {
            // Keeps a hue in 0..1 after a shift: 1.1 becomes 0.1, and -0.2 becomes 0.8.
            return hue - std::floor (hue);
        }

        /** Each channel moved toward white: c' = 255 - (255 - c) * 5 / 7, truncated. */
        juce::Colour paler (juce::Colour c)
        {
            const auto lift = [] (juce::uint8 v)
            { return (juce::uint8) (255.0 - (255.0 - v) * 5.0 / 7.0); };
            // Alpha is kept; a channel of 30 becomes 255 - 225 * 5 / 7 = 94.29, truncated to 94.
            return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
        }

        juce::Colour withHueShift (juce::Colour c, float shift)
        {
            return juce::Colour (wrapHue (c.getHue() + shift), c.getSaturation(), c.getBrightness(), 1.0f);
        }

        void fillRadial (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, std::initializer_list<std::pair<double, juce::Colour>> stops, juce::Rectangle<float> fill)
        {
            auto stop = stops.begin();
            // The gradient's constructor takes the colours at 0 and 1, so every stop list gives
            // those two first and the rest after; a list needs at least two entries.
            juce::ColourGradient gradient (stop[0].second, from, stop[1].second, to, true);
            for (auto s = stops.begin() + 2; s != stops.end(); ++s)
                gradient.addColour (s->first, s->second);

            g.setGradientFill (gradient);
            g.fillRect (fill);
        }

        /** The 128 x 128 tile of the grain: white or black dots at 25..75 % alpha. */
        juce::Image makeGrainTile()
        {
            constexpr int side = 128;
            juce::Image tile (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
            juce::Random random (0x4e6572696f477261); // fixed: the grain never moves between repaints

            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    const auto colour = random.nextBool() ? juce::Colours::white : juce::Colours::black;
                    const auto first = random.nextFloat();
                    const auto second = random.nextFloat();
                    // The sum of two uniform draws clusters near its middle, so most dots sit near
                    // 50 % alpha.
                    tile.setPixelAt (x, y, alpha (colour, 0.25f + 0.25f * (first + second)));
                }

            return tile;
        }
    } // namespace

    juce::Colour warmTint (juce::Colour reference, juce::Colour base)
    {
        const auto hue = reference.getHue();
        const auto saturation = reference.getSaturation();
        const auto degrees = hue * 360.0f;

        // Only warm hues count: full weight up to 70 degrees, falling to 0 at 100, then rising
        // again from 0 at 320 to 1 at 360. A hue of 85 degrees gives 0.5.
        const auto weight = degrees <= 70.0f   ? 1.0f
                            : degrees < 100.0f ? 1.0f - (degrees - 70.0f) / 30.0f
                            : degrees > 320.0f ? (degrees - 320.0f) / 40.0f
                                               : 0.0f;
        // Saturation of 0.25 or more counts fully; saturation 0.1 at 85 degrees gives f = 0.4 *
        // 0.5 = 0.2. A grey or cool reference returns base unchanged.
        const auto f = std::min (4.0f * saturation, 1.0f) * weight;
        if (f <= 0.0f)
            return base;

        const auto baseSaturation = base.getSaturation();
        const auto richer = juce::jlimit (0.0f, 1.0f, std::max (baseSaturation, saturation) * 1.35f);
        // Takes the reference's hue and the base's brightness, and moves saturation toward a
        // boosted value by f: base 0.5, reference 0.1 and f 0.2 give richer 0.675 and a result of
        // 0.535.
        return juce::Colour (hue, baseSaturation + (richer - baseSaturation) * f, base.getBrightness(), 1.0f);
    }

    GlowColours glowColoursFor (juce::Colour accent)
    {
        // Brightness is raised by 55 % and capped at 1: 0.5 becomes 0.775, and 0.8 becomes 1. The
        // mix then sits 40 % of the way toward the paler accent.
        const auto lifted = accent.withBrightness (std::min (1.55f * accent.getBrightness(), 1.0f));
        const auto mix = lifted.interpolatedWith (paler (accent), 0.4f);
        return { mix, warmTint (accent, mix) };
    }

    void drawSpaceGlow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent, const GlowProfile& p, float strength)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        if (w <= 0.0f || h <= 0.0f)
            return;

        const auto j = juce::jlimit (0.0f, 1.0f, strength);
        // Radii scale with the longer side, so the glows keep their reach on wide or tall areas.
        const auto m = std::max (w, h);

        if (j > 0.0f)
        {
            const auto [mix, warm] = glowColoursFor (accent);
            const juce::Point<float> centre { x + w * p.centreX, y + h * p.centreY };

            if (auto s = p.wash; s > 0.0f)
            {
                g.setColour (alpha (accent, j * s));
                g.fillRect (area);
            }

            // The 0.55 stop caps its alpha at 0.02 whatever the strength, so the outer part of the
            // main glow stays faint.
            if (auto s = p.mainGlow; s > 0.0f)
                fillRadial (g, centre, centre.translated (0.0f, 0.85f * m), { { 0.0, alpha (mix, j * s) }, { 1.0, alpha (warm, 0.0f) }, { 0.18, alpha (mix.interpolatedWith (warm, 0.3f), 0.62f * j * s) }, { 0.36, alpha (mix.interpolatedWith (warm, 0.7f), 0.3f * j * s) }, { 0.55, alpha (warm, j * std::min (s, 0.02f)) }, { 0.7, alpha (warm, 0.0f) } }, area);

            // The inner glow's radius is 0.22 of the longer side, and its fill square is 0.44 wide
            // (its diameter), clipped to the area.
            if (auto s = p.innerGlow; s > 0.0f)
                fillRadial (g, centre, centre.translated (0.0f, 0.22f * m), { { 0.0, alpha (mix, j * s) }, { 1.0, alpha (warm, 0.0f) }, { 0.3, alpha (mix.interpolatedWith (warm, 0.25f), 0.6f * j * s) }, { 0.6, alpha (mix.interpolatedWith (warm, 0.65f), 0.22f * j * s) }, { 0.85, alpha (warm, 0.06f * j * s) } }, juce::Rectangle<float> (0.44f * m, 0.44f * m).withCentre (centre).getIntersection (area));

            if (auto s = p.floorGlow; s > 0.0f)
            {
                const auto shiftedMix = withHueShift (mix, p.floorHueShift);
                // The floor tint is derived like the main pair, but from the accent and mix both
                // turned by floorHueShift. It is centred low at the left, 24 % across and 88 %
                // down.
                const auto tint = warmTint (withHueShift (accent, p.floorHueShift), shiftedMix);
                const juce::Point<float> floor { x + 0.24f * w, y + 0.88f * h };
                fillRadial (g, floor, floor.translated (0.0f, 0.6f * m), { { 0.0, alpha (shiftedMix, j * s) }, { 1.0, alpha (tint, 0.0f) }, { 0.3, alpha (shiftedMix.interpolatedWith (tint, 0.4f), 0.42f * j * s) }, { 0.55, alpha (tint, j * std::min (s, 0.015f)) }, { 0.7, alpha (tint, 0.0f) } }, area);
            }

            if (auto s = p.horizon; s > 0.0f)
            {
                // A vertical gradient over the lower 38 %: transparent at 62 % of the height and
                // strongest at the bottom edge.
                juce::ColourGradient gradient (alpha (warm, 0.0f), x + w / 2.0f, y + 0.62f * h, alpha (mix, j * s), x + w / 2.0f, y + h, false);
                gradient.addColour (0.3, alpha (warm, 0.09f * j * s));
                gradient.addColour (0.55, alpha (mix.interpolatedWith (warm, 0.55f), 0.28f * j * s));
                gradient.addColour (0.8, alpha (mix.interpolatedWith (warm, 0.2f), 0.62f * j * s));
                g.setGradientFill (gradient);
                g.fillRect (juce::Rectangle<float> (x, y + 0.62f * h, w, 0.38f * h));
            }
        }

        drawCornerShade (g, area, p.cornerShade);
        drawGrain (g, area, p.grain);
    }

    void drawCornerShade (juce::Graphics& g, juce::Rectangle<float> area, float strength)
    {
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || strength <= 0.0f)
            return;

        // Corner darkness never exceeds 0.2 alpha, however strong the profile asks it to be.
        const auto m = std::min (0.2f, juce::jlimit (0.0f, 1.0f, strength));
        const auto halfDiagonal = std::hypot (area.getWidth(), area.getHeight()) / 2.0f;
        const auto centre = area.getCentre();
        const auto black = juce::Colours::black;

        // Each corner's gradient reaches 0.4 of the way to the centre, which is 0.4 of the
        // half-diagonal. Its fill square, 0.8 half-diagonals wide and centred on the corner, just
        // covers that reach before clipping to the area.
        for (const auto corner : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
            fillRadial (g, corner, corner + (centre - corner) * 0.4f, { { 0.0, alpha (black, m) }, { 1.0, juce::Colours::transparentBlack }, { 0.4, alpha (black, 0.42f * m) }, { 0.7, alpha (black, 0.12f * m) } }, juce::Rectangle<float> (0.8f * halfDiagonal, 0.8f * halfDiagonal).withCentre (corner).getIntersection (area));
    }

    void drawGrain (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
    {
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || opacity <= 0.0f)
            return;

        // The tile is anchored at the area's floored origin so the grain lines up with the area on
        // every repaint, and its opacity is capped at 0.012.
        g.setTiledImageFill (makeGrainTile(), (int) std::floor (area.getX()), (int) std::floor (area.getY()), std::min (opacity, 0.012f));
        g.fillRect (area);
    }
} // namespace nerio::ui

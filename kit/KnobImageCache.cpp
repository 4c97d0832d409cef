/*
 * Supplies the three pieces of the knob image cache: a colour key, a slot choice, and the renderer
 * that fills a slot. knobColourKey rounds the accent's hue, saturation and brightness to coarse
 * steps; chooseKnobImageSlot returns the slot already holding a size, or the least recently used
 * slot; renderKnobImage paints a knob body whose only accent-dependent part is its rim light into
 * a square transparent image with a margin for the shadow, at physical pixel size.
 */
#include "kit/KnobImageCache.h"

#include "kit/GlassSurfaces.h"
#include "kit/KitMath.h"
#include "kit/Palette.h"

#include <cmath>

namespace loom5::glass
{
    namespace
    {
        float quantised (float value, int steps)
        {
            // Rounds to the nearest 1/steps: 0.52 with 16 steps gives 8.32, rounded to 8, so 0.5.
            return (float) ui::roundHalfAway ((double) value * steps) / (float) steps;
        }

        juce::Path centredArc (float cx, float cy, float radius, float from, float to)
        {
            juce::Path arc;
            arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
            return arc;
        }
    } // namespace

    juce::uint32 knobColourKey (juce::Colour accent)
    {
        float h = 0.0f, s = 0.0f, b = 0.0f;
        accent.getHSB (h, s, b);
        // Forced opaque and packed as ARGB, so the key depends only on the three rounded
        // components.
        return juce::Colour (quantised (h, 24), quantised (s, 16), quantised (b, 16), (juce::uint8) 255).getARGB();
    }

    int chooseKnobImageSlot (const KnobImageSlots& slots, int size)
    {
        int oldest = 0;
        for (int i = 0; i < knobImageSlotCount; ++i)
        {
            // A size match returns at once, whatever that slot's colour or scale.
            if (slots[(size_t) i].size == size)
                return i;
            // The strict comparison keeps the lowest index among equal lastUse values, so with
            // every slot unused slot 0 is chosen.
            if (slots[(size_t) i].lastUse < slots[(size_t) oldest].lastUse)
                oldest = i;
        }
        return oldest;
    }

    juce::Image renderKnobImage (int size, juce::uint32 colourKey, float scale)
    {
        const auto diameter = juce::jmax (size, 8);
        const auto D = (float) diameter;
        const auto R = D / 2.0f;
        // The shadow margin m is 30% of the diameter, rounded up, on each side: size 40 gives m
        // 12, side T 64 and centre c 32; at scale 2 the image is 128 pixels square.
        const auto m = (int) std::ceil (0.3f * D);
        const auto T = diameter + 2 * m;
        const auto c = (float) T / 2.0f;
        const auto pixels = juce::jmax (1, (int) std::ceil ((float) T * scale));

        // Cleared to transparent, so everything outside the shadow stays see-through.
        juce::Image image (juce::Image::ARGB, pixels, pixels, true, juce::NativeImageType());
        juce::Graphics g (image);
        // All drawing below is in logical units; the transform maps it onto the scaled pixel grid.
        g.addTransform (juce::AffineTransform::scale (scale));

        // Drop shadow, a little below the body.
        const auto shadowRadius = R + 0.9f * (float) m;
        const juce::Point<float> shadowCentre (c, c + 0.11f * R);
        // A radial shadow reaching R + 0.9 m from a centre 0.11 R below the body's: for size 40,
        // radius 30.8 around a point 2.2 px low.
        juce::ColourGradient shadow (juce::Colours::black.withAlpha ((juce::uint8) 122), shadowCentre, juce::Colours::transparentBlack, shadowCentre.translated (shadowRadius, 0.0f), true);
        shadow.addColour (0.6, juce::Colours::black.withAlpha ((juce::uint8) 82));
        shadow.addColour (0.78, juce::Colours::black.withAlpha ((juce::uint8) 33));
        shadow.addColour (0.91, juce::Colours::black.withAlpha ((juce::uint8) 10));
        g.setGradientFill (shadow);
        g.fillEllipse (juce::Rectangle<float> (2.0f * shadowRadius, 2.0f * shadowRadius).withCentre (shadowCentre));

        const juce::Rectangle<float> bodyBox (c - R, c - R, D, D);
        // Body graded from top to bottom through a mid stop at 0.52.
        juce::ColourGradient body (palette::bodyTop.brighter (0.1f), c, c - R, palette::field.darker (0.16f), c, c + R, false);
        body.addColour (0.52, palette::bodyTop.darker (0.03f));
        g.setGradientFill (body);
        g.fillEllipse (bodyBox);

        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addEllipse (bodyBox);
            g.reduceClipRegion (clip);
            // The sheen fades out over the top 42% of the body, clipped to the circle.
            const auto sheenHeight = juce::jmax (0.42f * D, 0.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 17), c, c - R, juce::Colours::white.withAlpha (0.0f), c, c - R + sheenHeight, false));
            g.fillRect (juce::Rectangle<float> (c - R, c - R, D, sheenHeight));
        }

        const auto inset = 0.055f * R;
        const auto innerSide = juce::jmax (D - 0.11f * R, 0.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 26));
        // A faint inner shade ring inset 0.055 R, with a stroke 0.11 R wide but never under 1 px.
        g.drawEllipse (c - R + inset, c - R + inset, innerSide, innerSide, juce::jmax (0.11f * R, 1.0f));

        const auto rimSide = juce::jmax (D - 1.0f, 0.0f);
        g.setColour (palette::rim.withAlpha ((juce::uint8) 242));
        g.drawEllipse (c - R + 0.5f, c - R + 0.5f, rimSide, rimSide, 1.1f);

        const auto pi = juce::MathConstants<float>::pi;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 87));
        // Angles run clockwise from the top, so π ± 1.15 is a dark arc centred on the bottom of
        // the rim.
        g.strokePath (centredArc (c, c, R - 0.8f, pi - 1.15f, pi + 1.15f), roundedStroke (1.2f));

        // The accent reaches the image only through this rim light, so a
        // cached body matches every accent of the same key.
        const juce::Colour key (colourKey);
        float hk = 0.0f, sk = 0.0f, bk = 0.0f;
        key.getHSB (hk, sk, bk);
        // The tint keeps the key's hue, cuts saturation to 16% of it and lifts brightness to
        // between 0.55 and 0.95.
        const juce::Colour tint (hk, 0.16f * sk, juce::jlimit (0.0f, 1.0f, 0.55f + 0.4f * bk), (juce::uint8) 255);

        struct RimLight
        {
            float halfAngle, width, alpha;
        };
        // Three arcs centred on the top of the rim, each shorter one narrower but brighter, so the
        // light gathers at the very top.
        for (const auto& light : { RimLight { 1.45f, 1.6f, 0.12f }, RimLight { 1.15f, 1.3f, 0.3f }, RimLight { 0.8f, 1.0f, 0.6f } })
        {
            g.setColour (tint.withAlpha (light.alpha));
            g.strokePath (centredArc (c, c, R - 1.0f, -light.halfAngle, light.halfAngle), roundedStroke (light.width));
        }

        return image;
    }
} // namespace loom5::glass

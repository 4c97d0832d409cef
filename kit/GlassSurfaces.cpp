/*
 * Paints the kit's glass surfaces straight into a Graphics. Each drawing function fills a body
 * path with a vertical gradient, clips to that path for its sheen or shade bands inside a saved
 * state, then strokes a rim after the clip is restored so the rim is never cut. drawGlassPanel and
 * drawGlassPill share the local helpers: fillTopBand for gradients anchored at a rectangle's top,
 * and grown for shifted, resized rectangles. ScopedDisabledLayer ties a transparency layer to an
 * object's lifetime, so any return path out of a caller ends the layer.
 */
#include "kit/GlassSurfaces.h"

#include "kit/Palette.h"

namespace loom5::glass
{
    namespace
    {
        juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }
        // Two overloads: the uint8 one takes alpha as 0 to 255 and the float one as 0 to 1;
        // callers write white (juce::uint8 (13)) to pick the byte form.
        juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
        juce::Colour white (float alpha) { return juce::Colours::white.withAlpha (alpha); }

        /** A vertical gradient filling a band of r that starts at its top, with
            the stops given as (proportion, colour) pairs. A band of no height
            is skipped: a gradient needs two distinct points. */
        void fillTopBand (juce::Graphics& g,
                          juce::Rectangle<float> r,
                          float bandHeight,
                          std::initializer_list<std::pair<double, juce::Colour>> stops)
        {
            // Written as a negated greater-than so a NaN height is skipped too, which a plain "<=
            // 0" test would let through.
            if (! (bandHeight > 0.0f))
                return;

            juce::ColourGradient gradient;
            gradient.point1 = { r.getX(), r.getY() };
            // The gradient spans only the band, so each stop's proportion is a fraction of
            // bandHeight, not of the whole rectangle.
            gradient.point2 = { r.getX(), r.getY() + bandHeight };
            for (const auto& [proportion, colour] : stops)
                gradient.addColour (proportion, colour);

            g.setGradientFill (gradient);
            g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), r.getWidth(), bandHeight));
        }

        // Shifts the origin by dx, dy and adds `by` to both width and height, never below zero;
        // grown (r, -0.6, 1.4, 1.2) is 1.2 px wider, centred on r horizontally, and 1.4 px lower.
        juce::Rectangle<float> grown (juce::Rectangle<float> r, float dx, float dy, float by)
        {
            return { r.getX() + dx, r.getY() + dy, juce::jmax (r.getWidth() + by, 0.0f), juce::jmax (r.getHeight() + by, 0.0f) };
        }
    } // namespace

    void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted, bool down)
    {
        // A radius above half the height gives a full capsule: a 24 px high panel asked for radius
        // 20 gets 12.
        const auto rr = juce::jmin (r.getHeight() / 2.0f, radius);
        juce::Path body;
        body.addRoundedRectangle (r, rr);

        if (! down)
        {
            // Two shadow layers under the raised panel: a solid copy 1.1 px lower, then a softer
            // one 1.2 px wider and 1.4 px lower.
            g.setColour (black (66));
            g.fillRoundedRectangle (r.translated (0.0f, 1.1f), rr);
            g.setColour (black (26));
            g.fillRoundedRectangle (grown (r, -0.6f, 1.4f, 1.2f), rr + 0.6f);
        }

        // Pressed panels darken the top; a highlighted panel only brightens its top a little over
        // the normal one.
        const auto top = down ? palette::field.darker (0.1f)
                              : (highlighted ? palette::bodyTop.brighter (0.07f) : palette::bodyTop);
        const auto bottom = down ? palette::field.darker (0.02f) : palette::field.darker (0.1f);
        g.setGradientFill (juce::ColourGradient (top, r.getCentreX(), r.getY(), bottom, r.getCentreX(), r.getBottom(), false));
        g.fillPath (body);

        {
            juce::Graphics::ScopedSaveState state (g);
            // Clipping to the body keeps the flat fillRect bands from spilling past the rounded
            // corners.
            g.reduceClipRegion (body);

            if (down)
            {
                // The pressed shade covers the top 45% of the panel, from alpha 76 through 31 at
                // the stop to transparent.
                fillTopBand (g, r, juce::jmax (0.45f * r.getHeight(), 0.0f), { { 0.0, black (76) }, { 0.45, black (31) }, { 1.0, juce::Colours::transparentBlack } });
                g.setColour (white (juce::uint8 (13)));
                g.fillRect (juce::Rectangle<float> (r.getX(), r.getBottom() - 1.2f, r.getWidth(), 1.2f));
            }
            else
            {
                g.setColour (white (highlighted ? 0.16f : 0.11f));
                g.fillRect (juce::Rectangle<float> (r.getX() + 1.0f, r.getY() + 0.8f, juce::jmax (r.getWidth() - 2.0f, 0.0f), 1.0f));
                fillTopBand (g, r, juce::jmax (0.38f * r.getHeight(), 0.0f), { { 0.0, white (highlighted ? 0.07f : 0.05f) }, { 1.0, white (0.0f) } });
            }
        }

        g.setColour (palette::rim.withAlpha (juce::uint8 (242)));
        // The rim is inset 0.4 px on every side and its radius shrunk by the same amount so the 1
        // px stroke stays inside r: a 100 by 24 panel gets a 99.2 by 23.2 rim.
        g.drawRoundedRectangle (grown (r, 0.4f, 0.4f, -0.8f), rr - 0.4f, 1.0f);
    }

    void drawGlassPill (juce::Graphics& g,
                        juce::Rectangle<float> r,
                        juce::Colour accent,
                        juce::Colour accentHighlight,
                        float radius,
                        bool down)
    {
        const auto rr = juce::jmin (r.getHeight() / 2.0f, radius);
        juce::Path body;
        body.addRoundedRectangle (r, rr);

        if (! down)
        {
            g.setColour (black (56));
            g.fillRoundedRectangle (r.translated (0.0f, 1.1f), rr);
        }

        g.setColour (accent.withAlpha (juce::uint8 (56)));
        // The accent glow reaches 1.8 px beyond the pill on every side, with the radius grown by
        // the same 1.8 so the corners stay concentric.
        g.fillRoundedRectangle (grown (r, -1.8f, -1.8f, 3.6f), rr + 1.8f);

        const auto top = down ? accentHighlight.darker (0.08f) : accentHighlight.brighter (0.18f);
        const auto bottom = accent.darker (down ? 0.25f : 0.15f);
        g.setGradientFill (juce::ColourGradient (top, r.getCentreX(), r.getY(), bottom, r.getCentreX(), r.getBottom(), false));
        g.fillPath (body);

        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (body);

            // Gloss over the top 55%, at about half strength when pressed.
            fillTopBand (g, r, juce::jmax (0.55f * r.getHeight(), 0.0f), { { 0.0, white (down ? 0.18f : 0.42f) }, { 0.38, white (down ? 0.1f : 0.22f) }, { 1.0, white (0.0f) } });

            const auto glowTop = r.getBottom() - 0.24f * r.getHeight();
            // Bottom glow over the lowest 24%, fading in towards the bottom edge: a 20 px pill
            // starts it 4.8 px above its bottom.
            fillTopBand (g, r.withTop (glowTop), juce::jmax (r.getBottom() - glowTop, 0.0f), { { 0.0, white (0.0f) }, { 1.0, white (juce::uint8 (46)) } });

            g.setColour (accent.darker (0.55f).withAlpha (juce::uint8 (115)));
            g.fillRect (juce::Rectangle<float> (r.getX(), r.getBottom() - 1.4f, r.getWidth(), 1.4f));

            if (down)
            {
                const auto shade = accent.darker (0.62f);
                // Pressed pills get an extra shade over the top 48%, in a much darker accent.
                fillTopBand (g, r, juce::jmax (0.48f * r.getHeight(), 0.0f), { { 0.0, shade.withAlpha (juce::uint8 (107)) }, { 0.45, shade.withAlpha (juce::uint8 (41)) }, { 1.0, shade.withAlpha (0.0f) } });
            }
        }

        g.setColour (accentHighlight.brighter (0.35f).withAlpha (down ? 0.3f : 0.6f));
        // Rim inset 0.9 px on each side, fainter when pressed.
        g.drawRoundedRectangle (grown (r, 0.9f, 0.9f, -1.8f), rr - 0.9f, 1.1f);
    }

    ScopedDisabledLayer::ScopedDisabledLayer (juce::Graphics& g, bool disabled)
        : graphics (&g), opened (disabled)
    {
        // opened records whether a layer was begun, so the destructor ends only a layer this
        // object began and disabled controls get one layer each.
        if (opened)
            graphics->beginTransparencyLayer (disabledOpacity);
    }

    ScopedDisabledLayer::~ScopedDisabledLayer()
    {
        if (opened)
            graphics->endTransparencyLayer();
    }

    void drawGlassCard (juce::Graphics& g, juce::Rectangle<float> card, float corner, juce::Rectangle<float> sheen)
    {
        juce::Path outline;
        outline.addRoundedRectangle (card, corner);

        // Both ends of the card's gradient carry alpha 251 of 255, so the card is very slightly
        // translucent.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff14161c).brighter (0.05f).withAlpha ((juce::uint8) 251),
                                                 card.getCentreX(),
                                                 card.getY(),
                                                 palette::darkText.withAlpha ((juce::uint8) 251),
                                                 card.getCentreX(),
                                                 card.getBottom(),
                                                 false));
        g.fillPath (outline);

        {
            juce::Graphics::ScopedSaveState state (g);
            // The sheen rectangle is clipped to the outline, so a caller's sheen line may run past
            // the rounded corners.
            g.reduceClipRegion (outline);
            g.setColour (palette::brightText.withAlpha ((juce::uint8) 14));
            g.fillRect (sheen);
        }

        g.setColour (palette::rim);
        // Stroked after the saved clip is restored, so the half of the 1 px stroke outside the
        // outline still shows.
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }
} // namespace loom5::glass

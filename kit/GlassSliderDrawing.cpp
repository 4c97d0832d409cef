// The glass look's linear sliders and rotary knobs: the parts drawn live on
// top of the cached knob images.
#include "kit/GlassLookAndFeel.h"

#include "kit/GlassSurfaces.h"
#include "kit/KitMath.h"
#include "kit/Palette.h"

#include <cmath>

namespace loom5::glass
{
    namespace
    {
        /** The physical pixel scale of the context, never below 1. */
        float drawingScale (juce::Graphics& g)
        {
            // Clamped to 1 so a context reporting a smaller scale still gets images at least at
            // logical size.
            return juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
        }

        // Angles run clockwise from straight up, as in the rotary slider angles: centre (10, 10),
        // radius 5 and angle 0 give (10, 5); angle π/2 gives (15, 10).
        juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
        {
            return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
        }
    } // namespace

    void GlassLookAndFeel::drawKnobImage (juce::Graphics& g, int size, juce::Point<float> centre)
    {
        const auto scale = drawingScale (g);
        const auto& image = getKnobImage (size, scale);
        // Dividing the pixel size by the scale gives the image's logical size: a 128 pixel image
        // at scale 2 covers 64 units, centred so the shadow margin sits evenly around the thumb.
        const auto area = juce::Rectangle<float> ((float) image.getWidth() / scale, (float) image.getHeight() / scale).withCentre (centre);

        // An image is drawn at the alpha of the context's current colour: the
        // body is always opaque, never at the alpha of a glow drawn before it.
        g.setOpacity (1.0f);
        // The area has the image's own proportions, so stretchToFit only scales it.
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
    }

    void GlassLookAndFeel::drawLinearSlider (juce::Graphics& g,
                                             int x,
                                             int y,
                                             int width,
                                             int height,
                                             float sliderPos,
                                             float minSliderPos,
                                             float maxSliderPos,
                                             juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
    {
        const auto horizontal = style == juce::Slider::LinearHorizontal;
        // Only the plain horizontal and vertical styles are drawn here; every other linear style
        // goes to the V4 drawing.
        if (! horizontal && style != juce::Slider::LinearVertical)
        {
            juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
            return;
        }

        juce::Graphics::ScopedSaveState state (g);
        // Declared after the state save so it is destroyed first and the layer ends before the
        // saved state comes back.
        ScopedDisabledLayer layer (g, ! slider.isEnabled());

        // The track is 5 px thick and 4 px short of each end, never under 8 px long: a width of
        // 100 gives 92, centred, so x0 is x + 4.
        const auto tw = horizontal ? (float) juce::jmax (width - 8, 8) : 5.0f;
        const auto th = horizontal ? 5.0f : (float) juce::jmax (height - 8, 8);
        const auto track = juce::Rectangle<float> (tw, th).withCentre (juce::Rectangle<int> (x, y, width, height).toFloat().getCentre());
        const auto x0 = track.getX();
        const auto y0 = track.getY();

        g.setColour (palette::track);
        g.fillRoundedRectangle (track, 2.5f);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 115));
        // A dark inner line on the top (or left) edge, inset 1.5 px from each end to stay clear of
        // the rounded caps.
        g.fillRect (horizontal ? juce::Rectangle<float> (x0 + 1.5f, y0, juce::jmax (tw - 3.0f, 0.0f), 1.2f)
                               : juce::Rectangle<float> (x0, y0 + 1.5f, 1.2f, juce::jmax (th - 3.0f, 0.0f)));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
        // A faint light line just beyond the opposite edge, 0.4 px outside the track.
        g.fillRect (horizontal ? juce::Rectangle<float> (x0 + 1.5f, y0 + th + 0.4f, tw - 3.0f, 1.0f)
                               : juce::Rectangle<float> (x0 + tw + 0.4f, y0 + 1.5f, 1.0f, th - 3.0f));

        // sliderPos is clamped into the track so the fill and thumb never leave it; a horizontal
        // fill runs from the left end to p, a vertical one from p down to the bottom end.
        const auto p = horizontal ? juce::jlimit (x0, x0 + tw, sliderPos) : juce::jlimit (y0, y0 + th, sliderPos);
        const auto fill = horizontal ? juce::Rectangle<float> (x0, y0, p - x0, th)
                                     : juce::Rectangle<float> (x0, p, tw, y0 + th - p);
        // Fills of 1 px or less are skipped: with p at x0 + 0.5 only the thumb is drawn.
        if ((horizontal ? fill.getWidth() : fill.getHeight()) > 1.0f)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 51));
            // A translucent halo 2 px larger on every side, its radius 4.5 being the fill's 2.5
            // plus those 2 px.
            g.fillRoundedRectangle (fill.expanded (2.0f), 4.5f);
            g.setGradientFill (juce::ColourGradient (accent, fill.getBottomLeft(), accentHighlight, fill.getTopRight(), false));
            g.fillRoundedRectangle (fill, 2.5f);
        }

        const auto cross = horizontal ? slider.getHeight() : slider.getWidth();
        // The thumb size is the slider's cross extent less 4, kept between 12 and 20: a 30 px tall
        // slider gets 20, a 14 px one is raised from 10 to 12.
        const auto size = juce::jlimit (12, 20, cross - 4);
        const auto thumb = horizontal ? juce::Point<float> (p, track.getCentreY()) : juce::Point<float> (track.getCentreX(), p);
        drawKnobImage (g, size, thumb);

        // Passing true counts focus held by a child of the slider as well.
        if (slider.hasKeyboardFocus (true))
        {
            g.setColour (palette::brightText.withAlpha ((juce::uint8) 166));
            g.drawRoundedRectangle ({ (float) x + 1.0f, (float) y + 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0) }, 4.0f, 1.2f);
        }

        const auto half = 0.21f * (float) size;
        g.setColour (palette::brightText.withAlpha ((juce::uint8) 235));
        if (horizontal)
            g.drawLine (thumb.x, thumb.y - half, thumb.x, thumb.y + half, 1.6f);
        else
            g.drawLine (thumb.x - half, thumb.y, thumb.x + half, thumb.y, 1.6f);
    }

    void GlassLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                             int x,
                                             int y,
                                             int width,
                                             int height,
                                             float pos,
                                             float startAngle,
                                             float endAngle,
                                             juce::Slider& slider)
    {
        juce::Graphics::ScopedSaveState state (g);
        ScopedDisabledLayer layer (g, ! slider.isEnabled());

        const auto aw = (float) juce::jmax (width - 12, 0);
        const auto ah = (float) juce::jmax (height - 12, 0);
        const auto d = juce::jmin (aw, ah);
        // A 6 px margin on each side, then the largest square centred in what is left: 100 by 80
        // gives aw 88, ah 68 and a 68 px square.
        const auto square = juce::Rectangle<float> (d, d).withCentre (juce::Rectangle<float> ((float) x + 6.0f, (float) y + 6.0f, aw, ah).getCentre());
        const auto centre = square.getCentre();
        // The value arc sits 4.5 px inside the square, half of the 9 px halo stroke, and the knob
        // body's radius is 66% of the arc's.
        const auto ra = d / 2.0f - 4.5f;
        const auto rb = 0.66f * ra;
        const auto v = startAngle + pos * (endAngle - startAngle);

        // The knob diameter is 2 rb rounded, at least 10: a 68 px square gives ra 29.5, rb about
        // 19.47 and a 39 px knob.
        drawKnobImage (g, juce::jmax (10, (int) ui::roundHalfAway (2.0 * rb)), centre);

        const auto ring = square.expanded (1.0f);
        // Focus wins over hover, so only one ring is drawn at a time.
        if (slider.hasKeyboardFocus (true))
        {
            g.setColour (palette::brightText.withAlpha (0.65f));
            g.drawEllipse (ring, 1.3f);
        }
        else if (slider.isMouseOverOrDragging())
        {
            g.setColour (palette::brightText.withAlpha (0.25f));
            g.drawEllipse (ring, 0.8f);
        }

        // Ticks are drawn only when the gap between knob and arc is at least 10.5 px: the 68 px
        // square above has a gap of about 10.03 and no ticks, while a 100 px square has ra 45.5,
        // rb about 30.03 and ticks from about 32.5 out to about 35.8.
        if (ra - rb >= 10.5f)
        {
            const auto outer = juce::jmin (ra - 5.0f, rb + 5.8f);
            // 21 ticks with both ends included; indices 0, 5, 10, 15 and 20 are drawn brighter.
            for (int i = 0; i <= 20; ++i)
            {
                const auto angle = startAngle + (float) i * (endAngle - startAngle) / 20.0f;
                g.setColour (palette::tick.withAlpha (i % 5 == 0 ? 0.55f : 0.32f));
                g.drawLine (juce::Line<float> (pointOnCircle (centre, rb + 2.5f, angle), pointOnCircle (centre, outer, angle)), 1.0f);
            }
        }

        juce::Path trackArc;
        trackArc.addCentredArc (centre.x, centre.y, ra, ra, 0.0f, startAngle, endAngle, true);
        g.setColour (palette::rim.withAlpha ((juce::uint8) 230));
        g.strokePath (trackArc, roundedStroke (1.6f));

        // Values within 0.4% of the start draw no value arc; the pointer line and dot below still
        // show the position.
        if (pos > 0.004f)
        {
            juce::Path valueArc;
            valueArc.addCentredArc (centre.x, centre.y, ra, ra, 0.0f, startAngle, v, true);
            g.setColour (accent.withAlpha ((juce::uint8) 41));
            g.strokePath (valueArc, roundedStroke (9.0f));
            // A wide faint halo first, then a 3 px stroke whose gradient runs across the arc's
            // bounding square from bottom left to top right.
            g.setGradientFill (juce::ColourGradient (accent, centre.x - ra, centre.y + ra, accentHighlight, centre.x + ra, centre.y - ra, false));
            g.strokePath (valueArc, roundedStroke (3.0f));
        }

        g.setColour (palette::brightText.withAlpha ((juce::uint8) 235));
        // The pointer runs across the knob body from 45% to 88% of its radius, at the value angle.
        g.drawLine (juce::Line<float> (pointOnCircle (centre, 0.45f * rb, v), pointOnCircle (centre, 0.88f * rb, v)), 2.0f);

        const auto dot = pointOnCircle (centre, ra, v);
        g.setColour (accentHighlight.withAlpha ((juce::uint8) 89));
        // The value dot sits on the arc at the value angle: a 9 px translucent halo under a 4.2 px
        // solid dot.
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dot));
        g.setColour (accentHighlight);
        g.fillEllipse (juce::Rectangle<float> (4.2f, 4.2f).withCentre (dot));
    }
} // namespace loom5::glass

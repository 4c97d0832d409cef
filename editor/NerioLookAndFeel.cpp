/*
 * Adds the product's details to the glass look. drawRotarySlider sends every slider whose
 * "nerioUtility" property is true to drawUtilityKnob, and otherwise paints a faint hover ring
 * before handing over to the glass knob. drawLabel paints a slider's value label in a brighter,
 * bold font while the mouse is held on that slider. The light field's focus outline covers only
 * its plot area. pointAt and arc use the same angle convention, so the utility knob's pointer
 * always ends where its value arc ends.
 */
#include "editor/NerioLookAndFeel.h"

#include "editor/LightField.h"

#include "kit/GlassFont.h"
#include "kit/GlassSurfaces.h"
#include "kit/KitMath.h"
#include "kit/Palette.h"

#include <cmath>
#include <optional>

namespace nerio::ui
{
    namespace palette = loom5::glass::palette;

    namespace
    {
        // The angle is in radians, clockwise from twelve o'clock, as addCentredArc takes it: 0
        // gives the top of the circle and π/2 gives centre + (radius, 0).
        juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle)
        {
            return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
        }

        juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
        {
            juce::Path path;
            // The arc starts as a new open subpath with no rotation, so stroking it never joins it
            // to anything else.
            path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
            return path;
        }

        /** The glass text colour with each channel moved 37.5 % of the way to white. */
        const juce::Colour heldValueText { 0xfff6f8fa };
    } // namespace

    void NerioLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
    {
        // A slider without the property reads as false and gets the standard knob with its hover
        // ring.
        if (static_cast<bool> (slider.getProperties()["nerioUtility"]))
        {
            drawUtilityKnob (g, x, y, width, height, sliderPos, startAngle, endAngle, slider);
            return;
        }

        // isMouseOver (true) also counts the slider's children, such as its text box. The ring
        // sits 6 px inside on each side, 5 px smaller than the shorter side, at alpha 10/255. For
        // a 100 x 80 area that is aw 88, ah 68 and a ring diameter of 63.
        if (slider.isEnabled() && slider.isMouseOver (true))
        {
            const auto aw = (float) juce::jmax (width - 12, 0);
            const auto ah = (float) juce::jmax (height - 12, 0);
            const auto d = juce::jmax (juce::jmin (aw, ah) - 5.0f, 0.0f);
            g.setColour (accent.withAlpha ((juce::uint8) 10));
            g.drawEllipse (juce::Rectangle<float> (d, d).withCentre ({ (float) x + 6.0f + aw / 2.0f, (float) y + 6.0f + ah / 2.0f }), 6.3f);
        }

        // The glow is painted first, so the glass knob draws over it.
        GlassLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, startAngle, endAngle, slider);
    }

    void NerioLookAndFeel::drawUtilityKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
    {
        // The saved state is declared before the layer, so it is destroyed after the layer ends.
        // It exists only for a disabled slider.
        std::optional<juce::Graphics::ScopedSaveState> state;
        if (! slider.isEnabled())
            state.emplace (g);
        loom5::glass::ScopedDisabledLayer layer (g, ! slider.isEnabled());

        // Everything sits inside a 2 px inset. For a 60 x 50 area: v 46, w 56, side 46, the rim
        // radius r is 22, and the body is round (0.72 x 46) = 33 px, never less than 16.
        const auto v = (float) juce::jmax (height - 4, 0);
        const auto w = (float) juce::jmax (width - 4, 0);
        const auto side = juce::jmin (v, w);
        const juce::Point<float> centre { (float) x + 2.0f + w / 2.0f, (float) y + 2.0f + v / 2.0f };
        const auto r = side / 2.0f - 1.0f;
        const auto body = juce::jmax (16, (int) loom5::ui::roundHalfAway (0.72 * side));

        drawKnobImage (g, body, centre);

        if (r > 0.0f)
        {
            g.setColour (palette::rim);
            g.strokePath (arc (centre, r, startAngle, endAngle), juce::PathStrokeType (1.3f));
        }

        const auto angle = startAngle + sliderPos * (endAngle - startAngle);
        // Below 0.4 % of travel no value arc is drawn. Otherwise a 4 px stroke at alpha 41 sits
        // under a 1.8 px full accent line.
        if (sliderPos > 0.004f && r > 0.0f)
        {
            const auto valueArc = arc (centre, r, startAngle, angle);
            g.setColour (accent.withAlpha ((juce::uint8) 41));
            g.strokePath (valueArc, juce::PathStrokeType (4.0f));
            g.setColour (accent);
            g.strokePath (valueArc, juce::PathStrokeType (1.8f));
        }

        const auto half = (float) body / 2.0f;
        g.setColour (palette::brightText);
        // The pointer runs from 45 % to 84 % of the body's radius. With a 33 px body that is about
        // 7.4 to 13.9 px from the centre.
        g.drawLine ({ pointAt (centre, 0.45f * half, angle), pointAt (centre, 0.84f * half, angle) }, 1.5f);

        // Keyboard focus wins over hover. The hover test leaves out children here.
        const auto ring = slider.hasKeyboardFocus (true) ? 0.65f : (slider.isMouseOver (false) ? 0.25f : 0.0f);
        if (ring > 0.0f)
        {
            g.setColour (palette::brightText.withAlpha (ring));
            g.drawEllipse (juce::Rectangle<float> (side + 1.0f, side + 1.0f).withCentre (centre), 1.0f);
        }
    }

    void NerioLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
        // The brighter label is used only while its parent is a slider, the label is enabled and
        // not being edited, and the mouse is down on that slider or its children.
        const auto held = slider != nullptr && label.isEnabled() && ! label.isBeingEdited() && slider->isMouseButtonDown (true);

        if (! held)
        {
            GlassLookAndFeel::drawLabel (g, label);
            return;
        }

        g.setColour (heldValueText);
        g.setFont (loom5::glass::glassFont (13.5f, true));
        g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), 1, 0.0f);
    }

    std::unique_ptr<juce::FocusOutline> NerioLookAndFeel::createFocusOutlineForComponent (juce::Component& component)
    {
        if (dynamic_cast<LightField*> (&component) == nullptr)
            return GlassLookAndFeel::createFocusOutlineForComponent (component);

        // The outline's bounds come from the plot area each time they are asked for, so the room
        // below the plot stays outside the outline.
        return makeFocusOutline (component, [] (juce::Component& c)
                                 { return static_cast<LightField&> (c).getGeometry().plotArea; });
    }
} // namespace nerio::ui

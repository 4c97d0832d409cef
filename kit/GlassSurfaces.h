#pragma once

#include <juce_graphics/juce_graphics.h>

namespace loom5::glass
{
    /** The neutral glass surface of buttons and combo boxes: a drop shadow
        (not when down), a dark graded body, a top sheen or a pressed shade,
        and a rim. The corner is limited to half the height. */
    void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted, bool down);

    /** The accent-tinted glass surface of toggled buttons and the segment
        selector's pill: glow, accent body, gloss, bottom glow and rim. */
    void drawGlassPill (juce::Graphics& g,
                        juce::Rectangle<float> r,
                        juce::Colour accent,
                        juce::Colour accentHighlight,
                        float radius,
                        bool down);

    /** The dark card of tooltips and overlays: a graded body, a faint sheen
        line (clipped to the card) and a rim. */
    void drawGlassCard (juce::Graphics& g, juce::Rectangle<float> card, float corner, juce::Rectangle<float> sheen);

    /** The stroke of the kit's arcs and chevrons: curved joints, rounded ends. */
    inline juce::PathStrokeType roundedStroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    /** The opacity at which every disabled kit control draws. */
    inline constexpr float disabledOpacity = 0.38f;

    /** Opens a transparency layer at the disabled opacity when asked and ends
        it when it goes out of scope; declare it after the state save it
        belongs to, so the layer ends before the saved state comes back. */
    class ScopedDisabledLayer
    {
    public:
        ScopedDisabledLayer (juce::Graphics& g, bool disabled);
        ~ScopedDisabledLayer();

        ScopedDisabledLayer (const ScopedDisabledLayer&) = delete;
        ScopedDisabledLayer& operator= (const ScopedDisabledLayer&) = delete;

    private:
        juce::Graphics* graphics;
        bool opened;
    };
} // namespace loom5::glass

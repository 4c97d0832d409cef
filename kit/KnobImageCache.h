#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace loom5::glass
{
    /** One entry of the knob image cache: the image rendered for one body
        size, accent key and display scale, and when it was last used. */
    struct KnobImageSlot
    {
        std::int32_t size = 0;
        juce::uint32 colour = 0;
        juce::Image image;
        float scale = 0.0f;
        std::uint64_t lastUse = 0;
    };

    inline constexpr int knobImageSlotCount = 24;
    using KnobImageSlots = std::array<KnobImageSlot, knobImageSlotCount>;

    /** The accent quantised to 24 hues and 16 saturation and brightness steps,
        opaque, as ARGB: accent moves within one step reuse the cached images,
        so an animated accent does not re-render every frame. */
    juce::uint32 knobColourKey (juce::Colour accent);

    /** The slot a request of this size goes to: the first slot of that size,
        else the least recently used one (the earliest among equals). */
    int chooseKnobImageSlot (const KnobImageSlots& slots, int size);

    /** Renders a knob body (shadow, graded body, sheen, shades, rim and a rim
        light tinted by the key) of the given logical diameter, with room for
        its shadow, at the given display scale. */
    juce::Image renderKnobImage (int size, juce::uint32 colourKey, float scale);
} // namespace loom5::glass

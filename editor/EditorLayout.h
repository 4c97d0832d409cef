#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace nerio::ui
{
    /** Every rectangle of the editor's window for one size, in the editor's
        logical pixels (bar panel contents in the panel's own coordinates).
        A pure function of the size, so it is tested by table without a window:
        the editor's resized() only hands these rectangles to its children. */
    struct EditorLayout
    {
        static constexpr int designWidth = 1100;
        static constexpr int designHeight = 740;
        static constexpr float minScale = 0.72f;
        static constexpr float maxScale = 1.35f;

        /** The one scale factor every size derives from: the smaller of the two
            ratios to the design size, kept within 0.72 .. 1.35. */
        static float scaleFor (int width, int height) noexcept;

        /** The layout of a window of this size. */
        static EditorLayout compute (int width, int height) noexcept;

        /** A design value in pixels at this layout's scale, rounded as the
            framework rounds (halves to even). */
        int px (float designPixels) const noexcept;

        float scale = 1.0f;
        float knobScale = 1.0f; // the knobs' own scale: the layout scale kept within 0.8 .. 1.5

        // Bands of the window, top to bottom.
        juce::Rectangle<int> header, middle, strip, footer;
        juce::Rectangle<int> aboveBar;    // the middle area above the bar panel and its gap
        juce::Rectangle<int> meterColumn; // the rightmost column of the middle area

        // Header controls.
        juce::Rectangle<int> spaceSelector, presetBox, slotA, slotB, copy, freeze, bypass;

        // Middle area: the light field covers it, leaving the bar panel and the
        // meter column to the insets it is given.
        juce::Rectangle<int> lightField;
        int lightFieldRightInset = 0;
        int lightFieldBottomInset = 0;
        juce::Rectangle<int> inputMeter, outputMeter;
        juce::Rectangle<int> barPanel;

        // Inside the bar panel, in its coordinates.
        juce::Rectangle<int> syncReadout, syncBox, spaceCard;
        std::array<juce::Rectangle<int>, 4> barKnobs; // PREDELAY, SIZE, DECAY, BLOOM

        // The strip's seven knobs: DUCK, ATK, REL, LOW CUT, HIGH CUT, LO TONE, HI TONE.
        std::array<juce::Rectangle<int>, 7> stripKnobs;

        // Footer controls, and the empty slot at its right where the footer logo is painted.
        juce::Rectangle<int> eraSelector, widthKnob, mixKnob, lockButton, outputKnob, optionsButton;
        juce::Rectangle<int> footerLogoSlot;

        // The update notice: its chip in the footer's free stretch between ERA
        // and WIDTH, where it covers no control and no readout, and the card
        // that opens above the chip.
        juce::Rectangle<int> updateChip, updateCard;
    };
} // namespace nerio::ui

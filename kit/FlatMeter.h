#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace loom5::glass
{
    /** Where a level sits on the meter's -60..+6 dB scale, 0 at the bottom
        and 1 at the top, clamped. */
    float flatMeterPosition (float db);

    /** The hold readout: "-inf" at -90 dB and below, else the level with one
        decimal and no unit. */
    juce::String flatMeterReadout (float holdDb);

    /** The meter colour for an owner's tint: the base meter colour moved a
        quarter of the way toward the tint in hue (the shorter way around the
        circle), saturation and brightness. */
    juce::Colour flatMeterColourFor (juce::Colour tint);

    /** A narrow vertical level meter: caption, peak and RMS bars over
        -60..+6 dB, a peak-hold line and its readout. The owner writes levels
        and advances the ballistics once per display frame; the meter runs no
        timer and reads no audio. Message thread only. */
    class FlatMeter : public juce::Component
    {
    public:
        explicit FlatMeter (const juce::String& name);
        ~FlatMeter() override;

        /** Stores the latest peak and RMS levels (dBFS); nothing else. */
        void setLevels (float peakDb, float rmsDb);

        /** One frame of ballistics; repaints only when a shown level moved by
            more than 0.02 dB. Returns whether it asked for a repaint. */
        bool advance();

        /** Tints the meter from the given colour and shows ticks and frame. */
        void setAccent (juce::Colour tint);

        void paint (juce::Graphics&) override;

        float getPeakShown() const noexcept { return peakShown; }
        float getRmsShown() const noexcept { return rmsShown; }
        float getHoldDb() const noexcept { return holdDb; }
        juce::Colour getMeterColour() const noexcept { return accent; }

    private:
        juce::String name;
        bool accentSet = false;
        juce::Colour accent { 0xff86d4f2 };
        float peakTarget = -100.0f, rmsTarget = -100.0f;
        float peakShown = -100.0f, rmsShown = -100.0f;
        float holdDb = -100.0f;
        int holdFrames = 0;
        float lastPeak = 1e9f, lastRms = 1e9f, lastHold = 1e9f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatMeter)
    };
} // namespace loom5::glass

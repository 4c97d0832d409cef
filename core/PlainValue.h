#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

/** Sets a parameter from a real (plain) value: the parameter's own conversion
    snaps the value to its interval and clamps it to its range, and the host is
    told. No change gesture is opened; callers that need one open it themselves. */
inline void setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

/** The real value nearest to `value` (clamped to the range and snapped) that a
    parameter over `range` gives back unchanged from its normalised form. The
    framework's conversions of a skewed range can return a value a few float
    steps away; only values that survive them read, save and load as the same
    number. Stable values lie at most a few float steps apart. */
inline float stablePlainValue (const juce::NormalisableRange<float>& range, double value)
{
    const auto roundTrip = [&range] (float v)
    {
        const auto normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (v)));
        return range.snapToLegalValue (range.convertFrom0to1 (normalised));
    };

    const auto clamped = static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                                           static_cast<double> (range.end),
                                                           value));
    const auto start = roundTrip (clamped);

    auto up = start, down = start;
    for (int step = 0; step < 64; ++step)
    {
        if (roundTrip (up) == up)
            return up;
        if (roundTrip (down) == down)
            return down;

        up = std::nextafter (up, std::numeric_limits<float>::max());
        down = std::nextafter (down, std::numeric_limits<float>::lowest());
    }

    return start;
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Sets a parameter from a real (plain) value: the parameter's own conversion
    snaps the value to its interval and clamps it to its range, and the host is
    told. No change gesture is opened; callers that need one open it themselves. */
inline void setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

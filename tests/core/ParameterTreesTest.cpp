/*
 * Checks ParameterTrees::cleanValue, which turns an arbitrary double into a value a parameter can
 * store. The result must be clamped into the range, sit on the interval, and stay unchanged by the
 * parameter's own normalise-and-back conversion and by a second cleaning. One test sweeps every
 * host parameter of a real processor; the other pins individual clamps and snaps.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "core/ParameterTrees.h"
#include "core/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    float roundTrip (const juce::RangedAudioParameter& parameter, float value)
    {
        // Goes from real to normalised and back. A value that survives this is one the parameter
        // stores without drift.
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (value));
    }
}

// A stored value must be one the parameter gives back unchanged; otherwise a
// load, a save and the host would each see a slightly different number.
TEST (ParameterTrees, CleanValuesLieInRangeAndSurviveTheConversions)
{
    NerioReverbAudioProcessor processor;

    for (auto* p : processor.getParameters())
    {
        const auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto& range = parameter.getNormalisableRange();
        const double span = range.end - range.start;

        for (int i = 0; i <= 4000; ++i)
        {
            // The sweep runs a quarter span past each end. For lowCut, 20 to 1000 Hz, it goes from
            // -225 to 1245 Hz in 4001 steps, so clamping at both ends is exercised.
            const double value = range.start - 0.25 * span + 1.5 * span * i / 4000.0;
            const auto clean = ParameterTrees::cleanValue (parameter, value);

            ASSERT_GE (clean, range.start) << parameter.getParameterID() << " " << value;
            ASSERT_LE (clean, range.end) << parameter.getParameterID() << " " << value;
            ASSERT_EQ (roundTrip (parameter, clean), clean) << parameter.getParameterID() << " " << value;
            ASSERT_EQ (ParameterTrees::cleanValue (parameter, clean), clean) << parameter.getParameterID() << " " << value;

            // Only float noise is ever moved; a value inside the range keeps its meaning.
            const auto snapped = roundTrip (parameter, static_cast<float> (value));
            // The tolerance is relative, 1e-5 of the value with a floor of 1, so wide ranges such
            // as 20 kHz get a proportionate margin.
            ASSERT_NEAR (clean, snapped, 1.0e-5 * std::max (1.0f, std::abs (snapped))) << parameter.getParameterID() << " " << value;
        }
    }
}

TEST (ParameterTrees, CleanValuesAreClampedAndSnapped)
{
    NerioReverbAudioProcessor processor;
    const auto clean = [&processor] (const juce::String& id, double value)
    {
        return ParameterTrees::cleanValue (*processor.apvts.getParameter (id), value);
    };

    EXPECT_EQ (clean (ParameterIds::lowCut, 5.0), 20.0f);
    // A value below the 32-bit integer minimum and one far above any range clamp to the ends of
    // the era choice, 0 and 2.
    EXPECT_EQ (clean (ParameterIds::era, -2147483649.0), 0.0f);
    EXPECT_EQ (clean (ParameterIds::era, 1.0e300), 2.0f);
    EXPECT_EQ (clean (ParameterIds::size, 140.4), 140.0f);
    EXPECT_EQ (clean (ParameterIds::width, 100.3), 100.5f);
    // Toggles round at the midpoint: 0.47 reads as off and 0.51 as on.
    EXPECT_EQ (clean (ParameterIds::freeze, 0.47), 0.0f);
    EXPECT_EQ (clean (ParameterIds::bypass, 0.51), 1.0f);
}

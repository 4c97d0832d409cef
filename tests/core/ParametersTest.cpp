#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"

#include <gtest/gtest.h>

TEST (Parameters, Placeholder)
{
    NerioReverbAudioProcessor p;
    EXPECT_EQ (p.getParameters().size(), 33);
}

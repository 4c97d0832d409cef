#include "core/FactoryPrograms.h"
#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

using nerio::test::allPlainValues;
using nerio::test::plainValue;
using nerio::test::setPlainValue;

namespace
{
    /** What a program row promises for each parameter it sets, mix included. */
    std::vector<std::pair<juce::String, float>> promisedValues (const FactoryProgram& row)
    {
        namespace id = ParameterIds;
        std::vector<std::pair<juce::String, float>> values {
            { id::space, static_cast<float> (row.space) }, { id::decay, row.decay }, { id::size, row.size },
            { id::predelay, row.predelay }, { id::predelaySync, 0.0f }, { id::bloom, row.bloom },
            { id::diffusion, row.diffusion }, { id::modRate, row.modRate }, { id::modDepth, row.modDepth },
            { id::earlyLate, row.earlyLate }, { id::era, static_cast<float> (row.era) }, { id::freeze, 0.0f },
            { id::lowCut, row.lowCut }, { id::highCut, row.highCut }, { id::loTone, row.loTone },
            { id::hiTone, row.hiTone }, { id::duckAmount, row.duckAmount }, { id::duckAttack, row.duckAttack },
            { id::duckRelease, row.duckRelease }, { id::nerioBloom, row.nerioBloom },
            { id::nerioInterval, static_cast<float> (row.nerioInterval) }, { id::nerioDecay, row.nerioDecay },
            { id::nerioTone, row.nerioTone }, { id::width, row.width }, { id::mix, row.mix } };

        for (int b = 0; b < id::numDecayBands; ++b)
            values.emplace_back (id::decayBandId (b), row.decayBand[b]);

        return values;
    }

    struct ProgramChangeCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                ++count;
        }
        int count = 0;
    };
}

TEST (ProcessorPrograms, NamesAndCount)
{
    NerioReverbAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 44);

    const std::vector<std::pair<int, const char*>> cases {
        { 0, "Default" }, { 1, "Lead Vocal Plate" }, { 34, "Wide Hall Send" }, { 38, "Gate Slam" },
        { 43, "Tape Wobble Hall" }, { 44, "Default" }, { -1, "Default" } };

    for (const auto& [index, name] : cases)
        EXPECT_EQ (processor.getProgramName (index), juce::String (name)) << "program " << index;

    processor.changeProgramName (1, "Renamed");
    EXPECT_EQ (processor.getProgramName (1), juce::String ("Lead Vocal Plate"));
}

TEST (ProcessorPrograms, TableIsGroupedByCategoryWithUniqueNames)
{
    const std::vector<std::pair<juce::String, int>> categories {
        { "Vocals", 8 }, { "Drums", 8 }, { "Guitars", 7 }, { "Keys & Synths", 7 }, { "Mix Bus", 5 }, { "FX & Sound Design", 8 } };

    size_t row = 0;
    for (const auto& [category, count] : categories)
        for (int i = 0; i < count; ++i, ++row)
            EXPECT_EQ (juce::String (factoryPrograms[row].category), category) << factoryPrograms[row].name;

    EXPECT_EQ (row, factoryPrograms.size());

    std::set<juce::String> names;
    for (const auto& program : factoryPrograms)
        EXPECT_TRUE (names.insert (program.name).second) << program.name;
}

// Every row lands exactly: catches a field sent to the wrong parameter and a
// table value outside its parameter's range or interval.
TEST (ProcessorPrograms, EveryRowSetsItsValues)
{
    NerioReverbAudioProcessor processor;

    for (size_t row = 0; row < factoryPrograms.size(); ++row)
    {
        setPlainValue (processor, ParameterIds::predelaySync, 3.0f);
        setPlainValue (processor, ParameterIds::freeze, 1.0f);

        NerioReverbAudioProcessor::applyFactoryProgram (processor.apvts, static_cast<int> (row), false);

        for (const auto& [id, expected] : promisedValues (factoryPrograms[row]))
            EXPECT_NEAR (plainValue (processor, id), expected, 1.0e-4f * std::max (1.0f, std::abs (expected)))
                << factoryPrograms[row].name << ": " << id;
    }
}

TEST (ProcessorPrograms, OneRowAgainstItsPublishedValues)
{
    NerioReverbAudioProcessor processor;
    processor.setCurrentProgram (40);   // "Octave Down Deep"

    const std::vector<std::pair<juce::String, float>> expected {
        { "space", 7 }, { "decay", 4.5f }, { "size", 100 }, { "predelay", 20 }, { "bloom", 50 },
        { "diffusion", 75 }, { "modRate", 0.6f }, { "modDepth", 35 }, { "earlyLate", 65 }, { "era", 0 },
        { "decayBand0", 1 }, { "decayBand4", 1 }, { "lowCut", 20 }, { "highCut", 20000 }, { "loTone", 0 },
        { "hiTone", 0 }, { "duckAmount", 0 }, { "duckAttack", 10 }, { "duckRelease", 400 },
        { "nerioBloom", 55 }, { "nerioInterval", 3 }, { "nerioDecay", 60 }, { "nerioTone", -40 },
        { "width", 100 }, { "mix", 35 } };

    for (const auto& [id, value] : expected)
        EXPECT_NEAR (plainValue (processor, id), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;

    processor.setCurrentProgram (38);
    EXPECT_FLOAT_EQ (plainValue (processor, "decay"), 0.18f);
    processor.setCurrentProgram (34);
    EXPECT_FLOAT_EQ (plainValue (processor, "width"), 160.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 100.0f);
}

TEST (ProcessorPrograms, NeverTouchesTrimOrBypassAndHonoursTheMixLock)
{
    NerioReverbAudioProcessor processor;
    setPlainValue (processor, ParameterIds::outTrim, -6.5f);
    setPlainValue (processor, ParameterIds::bypass, 1.0f);
    setPlainValue (processor, ParameterIds::mix, 40.0f);

    processor.mixLock = true;
    processor.setCurrentProgram (34);   // "Wide Hall Send", mix 100
    EXPECT_EQ (processor.getCurrentProgram(), 34);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mix), 40.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::width), 160.0f);

    processor.mixLock = false;
    processor.setCurrentProgram (1);    // "Lead Vocal Plate", mix 22
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mix), 22.0f);

    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::outTrim), -6.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::bypass), 1.0f);
    EXPECT_FALSE (processor.engine.isResetPending());
}

TEST (ProcessorPrograms, UnchangedOrInvalidChoicesChangeNothing)
{
    NerioReverbAudioProcessor processor;
    ProgramChangeCounter host;
    processor.addListener (&host);

    processor.setCurrentProgram (5);
    EXPECT_EQ (host.count, 1);
    setPlainValue (processor, ParameterIds::decay, 9.0f);
    const auto edited = allPlainValues (processor);

    processor.setCurrentProgram (5);    // the current program again
    processor.setCurrentProgram (44);
    processor.setCurrentProgram (-1);
    NerioReverbAudioProcessor::applyFactoryProgram (processor.apvts, -1, false);
    NerioReverbAudioProcessor::applyFactoryProgram (processor.apvts, 43, false);

    EXPECT_EQ (allPlainValues (processor), edited);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (host.count, 1);

    // Program 0 only moves the index: the values program 5 left stay.
    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (allPlainValues (processor), edited);
    EXPECT_EQ (host.count, 2);

    processor.removeListener (&host);
}

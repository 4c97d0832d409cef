/*
 * Tests that EngineParameterSource::read copies each raw parameter value of the processor's state
 * into its own EngineParameters field, and that it guards what it copies. Non-finite values fall
 * back to the record's defaults, a NaN host tempo gives 0, choice indices are truncated and
 * clamped, and switches turn on only above one half. The fields() table pairs each field with its
 * parameter identifier, so every test walks one list. Each test gets a fresh processor from the
 * fixture.
 */
#include "core/EngineSnapshot.h"
#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace
{
    namespace id = ParameterIds;

    /** Every field of the snapshot beside the identifier it comes from. */
    struct FieldOf
    {
        // The parameter identifier. The six band fields are named here by literal strings rather
        // than by ParameterIds constants.
        juce::String id;
        // A plain function pointer, which the captureless lambdas below convert to. Switch fields
        // map to 1.0 or 0.0, so every field compares as a double.
        double (*get) (const EngineParameters&);
    };

    const std::vector<FieldOf>& fields()
    {
        // A function-local static, built once on the first call and then shared by all tests.
        static const std::vector<FieldOf> all {
            { id::space, [] (const EngineParameters& p) { return double (p.space); } },
            { id::decay, [] (const EngineParameters& p) { return double (p.decay); } },
            { id::size, [] (const EngineParameters& p) { return double (p.size); } },
            { id::predelay, [] (const EngineParameters& p) { return double (p.predelay); } },
            { id::predelaySync, [] (const EngineParameters& p) { return double (p.predelaySync); } },
            { id::bloom, [] (const EngineParameters& p) { return double (p.bloom); } },
            { id::diffusion, [] (const EngineParameters& p) { return double (p.diffusion); } },
            { id::modRate, [] (const EngineParameters& p) { return double (p.modRate); } },
            { id::modDepth, [] (const EngineParameters& p) { return double (p.modDepth); } },
            { id::earlyLate, [] (const EngineParameters& p) { return double (p.earlyLate); } },
            { id::era, [] (const EngineParameters& p) { return double (p.era); } },
            { "decayBand0", [] (const EngineParameters& p) { return double (p.decayBand[0]); } },
            { "decayBand1", [] (const EngineParameters& p) { return double (p.decayBand[1]); } },
            { "decayBand2", [] (const EngineParameters& p) { return double (p.decayBand[2]); } },
            { "decayBand3", [] (const EngineParameters& p) { return double (p.decayBand[3]); } },
            { "decayBand4", [] (const EngineParameters& p) { return double (p.decayBand[4]); } },
            { "decayBand5", [] (const EngineParameters& p) { return double (p.decayBand[5]); } },
            { id::freeze, [] (const EngineParameters& p) { return p.freeze ? 1.0 : 0.0; } },
            { id::lowCut, [] (const EngineParameters& p) { return double (p.lowCut); } },
            { id::highCut, [] (const EngineParameters& p) { return double (p.highCut); } },
            { id::loTone, [] (const EngineParameters& p) { return double (p.loTone); } },
            { id::hiTone, [] (const EngineParameters& p) { return double (p.hiTone); } },
            { id::duckAmount, [] (const EngineParameters& p) { return double (p.duckAmount); } },
            { id::duckAttack, [] (const EngineParameters& p) { return double (p.duckAttack); } },
            { id::duckRelease, [] (const EngineParameters& p) { return double (p.duckRelease); } },
            { id::nerioBloom, [] (const EngineParameters& p) { return double (p.nerioBloom); } },
            { id::nerioInterval, [] (const EngineParameters& p) { return double (p.nerioInterval); } },
            { id::nerioDecay, [] (const EngineParameters& p) { return double (p.nerioDecay); } },
            { id::nerioTone, [] (const EngineParameters& p) { return double (p.nerioTone); } },
            { id::width, [] (const EngineParameters& p) { return double (p.width); } },
            { id::mix, [] (const EngineParameters& p) { return double (p.mix); } },
            { id::outTrim, [] (const EngineParameters& p) { return double (p.outTrim); } },
            { id::bypass, [] (const EngineParameters& p) { return p.bypass ? 1.0 : 0.0; } },
        };
        return all;
    }

    class Snapshot : public ::testing::Test
    {
    protected:
        NerioReverbAudioProcessor processor;
        // Declared after processor, so the processor is constructed first and its apvts exists
        // when the source takes it.
        EngineParameterSource source { processor.apvts };

        /** Writes straight into the raw value, as a restored project or a host
            can leave it, bypassing the parameter's own range. */
        void writeRaw (const juce::String& parameterId, float value)
        {
            processor.apvts.getRawParameterValue (parameterId)->store (value);
        }

        // A tempo of 0 is the default, and the tests that use it expect hostBpm to come back as 0.
        EngineParameters read (double hostBpm = 0.0) { return source.read (hostBpm); }
    };
}

TEST_F (Snapshot, CopiesEveryParameterIntoItsOwnField)
{
    // Guards the table's size. A field added without a matching entry in values would make
    // values.at throw below.
    ASSERT_EQ (fields().size(), 33u);

    // A distinct value per parameter, so that two swapped fields cannot pass.
    const std::map<juce::String, float> values {
        { id::space, 5 }, { id::decay, 7.5f }, { id::size, 150 }, { id::predelay, 123 }, { id::predelaySync, 3 },
        { id::bloom, 12.3f }, { id::diffusion, 45.6f }, { id::modRate, 1.25f }, { id::modDepth, 67.8f },
        { id::earlyLate, 22.2f }, { id::era, 2 }, { "decayBand0", 0.5f }, { "decayBand1", 0.75f },
        { "decayBand2", 1.5f }, { "decayBand3", 2 }, { "decayBand4", 3 }, { "decayBand5", 4 },
        { id::freeze, 1 }, { id::lowCut, 200 }, { id::highCut, 8000 }, { id::loTone, -3.5f }, { id::hiTone, 4.5f },
        { id::duckAmount, 33.3f }, { id::duckAttack, 25 }, { id::duckRelease, 900 }, { id::nerioBloom, 55.5f },
        { id::nerioInterval, 4 }, { id::nerioDecay, 66.6f }, { id::nerioTone, -42.5f }, { id::width, 150.5f },
        { id::mix, 77.7f }, { id::outTrim, -6.5f }, { id::bypass, 1 },
    };

    for (const auto& [parameterId, value] : values)
    {
        auto* p = processor.apvts.getParameter (parameterId);
        // convertTo0to1 turns the plain value into the normalised one the parameter takes. Choice
        // and stepped values therefore go through the parameter's own snapping, and the tolerance
        // below absorbs the rounding.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    const auto snapshot = read (133.0);

    for (const auto& field : fields())
    {
        const auto expected = values.at (field.id);
        // The tolerance is relative with a floor. For highCut 8000 it allows ±8, for mix 77.7 it
        // allows ±0.0777, and for decayBand0 0.5 the floor gives ±0.001.
        EXPECT_NEAR (field.get (snapshot), expected, 1.0e-3 * std::max (1.0f, std::abs (expected))) << field.id;
    }
    // Unlike the parameters, the tempo is passed through exactly.
    EXPECT_EQ (snapshot.hostBpm, 133.0);
}

TEST_F (Snapshot, AtTheDefaultsEqualsTheDefaultRecord)
{
    const auto snapshot = read();
    // A default-constructed record, which the parameters' defaults must reproduce field by field.
    const EngineParameters defaults;
    for (const auto& field : fields())
        EXPECT_NEAR (field.get (snapshot), field.get (defaults), 1.0e-4 * std::max (1.0, std::abs (field.get (defaults)))) << field.id;
    EXPECT_EQ (snapshot.hostBpm, 0.0);
}

// A restored project or a host can deliver NaN; it must never reach the engine.
TEST_F (Snapshot, NonFiniteRawValuesGiveTheFieldDefaults)
{
    // Each of the three values is written to every field in turn, so each pass tests all 33
    // fallbacks.
    const float nonFinite[] { std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

    for (const auto bad : nonFinite)
    {
        for (const auto& field : fields())
            writeRaw (field.id, bad);

        // A NaN tempo goes in at the same time, and the expected result is 0.
        const auto snapshot = read (std::numeric_limits<double>::quiet_NaN());
        const EngineParameters defaults;

        for (const auto& field : fields())
            EXPECT_EQ (field.get (snapshot), field.get (defaults)) << field.id << " given " << bad;
        EXPECT_EQ (snapshot.hostBpm, 0.0);
    }
}

TEST_F (Snapshot, ChoiceIndicesAreTruncatedAndClampedToTheirList)
{
    struct Case { const char* id; float raw; std::int32_t index; };
    // The expected index is the raw value truncated toward zero and then clamped to the list. So
    // 6.9 gives 6, -0.5 truncates to 0, and 99 clamps to 7. Era's 3.0 gives 2 and predelaySync's
    // 1e30 gives 8, so those are the last indices the tests expect.
    const Case cases[] {
        { "space", 99.0f, 7 }, { "space", -3.0f, 0 }, { "space", 6.9f, 6 }, { "space", -0.5f, 0 },
        { "era", 2.99f, 2 }, { "era", 3.0f, 2 },
        { "predelaySync", 1.0e30f, 8 }, { "predelaySync", -1.0e30f, 0 },
        { "nerioInterval", 4.5f, 4 }, { "nerioInterval", 1.2f, 1 },
    };

    // Reuses the field getters; the int32 cast truncates the double. An identifier with no field
    // gives -1, which fails its case.
    const auto indexOf = [] (const EngineParameters& p, const juce::String& which)
    {
        for (const auto& field : fields())
            if (field.id == which)
                return static_cast<std::int32_t> (field.get (p));
        return -1;
    };

    for (const auto& c : cases)
    {
        // Each case writes only its own parameter. Raw values left behind by earlier cases sit in
        // other parameters, which indexOf does not read.
        writeRaw (c.id, c.raw);
        EXPECT_EQ (indexOf (read(), c.id), c.index) << c.id << " = " << c.raw;
    }
}

TEST_F (Snapshot, SwitchesAreOnOnlyAboveOneHalf)
{
    struct Case { float raw; bool on; };
    // The threshold is strict, so exactly 0.5 is off, as is a negative value.
    const Case cases[] { { 0.5f, false }, { 0.49f, false }, { 0.5001f, true }, { 1.0f, true }, { -1.0f, false } };

    for (const auto& c : cases)
    {
        // Both switches get the same raw value, so each case checks both conversions with a single
        // read.
        writeRaw (id::freeze, c.raw);
        writeRaw (id::bypass, c.raw);
        const auto snapshot = read();
        EXPECT_EQ (snapshot.freeze, c.on) << c.raw;
        EXPECT_EQ (snapshot.bypass, c.on) << c.raw;
    }
}

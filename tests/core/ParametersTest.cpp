/*
 * Pins the parameter table a host sees: 33 parameters in index order. Each row gives the id, name,
 * unit label, type, range, interval and default, and for floats the real value at normalised 0.5,
 * which reveals any skew. Small helpers build the expected rows and fill in the fixed shape of
 * choices, toggles and decay bands. Further tests check the shared choice lists, that real values
 * set through the host path are snapped and clamped when stored, and that nerioTone displays a
 * bare number.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Selects which dynamic_cast the table test checks a row against.
    enum class Kind { floating, choice, toggle };

    // Marks atHalf on rows where it is not checked. NaN fails every comparison, so only the
    // floating branch may read it.
    constexpr float none = std::numeric_limits<float>::quiet_NaN();

    /** One row of the host's parameter table. `atHalf` is the real value at
        normalised 0.5 (only checked for floats). */
    struct Row
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, interval, defaultValue, atHalf;
        const char* label;
        const juce::StringArray* choices = nullptr;
    };

    Row floatRow (const char* id, const char* name, float start, float end, float interval,
                  float defaultValue, float atHalf, const char* label)
    {
        // The choice list stays null for float rows, as it does for toggles.
        return { id, name, Kind::floating, start, end, interval, defaultValue, atHalf, label };
    }

    Row choiceRow (const char* id, const char* name, const juce::StringArray& choices)
    {
        // A choice runs from index 0 to its last item in steps of 1 and defaults to the first
        // item, so a list of 8 gives the range 0..7.
        return { id, name, Kind::choice, 0.0f, static_cast<float> (choices.size() - 1), 1.0f, 0.0f, none, "", &choices };
    }

    Row toggleRow (const char* id, const char* name)
    {
        // Toggles span 0..1 in whole steps and default to off.
        return { id, name, Kind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, none, "" };
    }

    Row bandRow (const char* id, const char* name)
    {
        // Band factors share one shape: 0.25 to 4 times, default 1, and 1 at the normalised
        // midpoint rather than the linear 2.125, so the range is skewed toward the short end.
        return floatRow (id, name, 0.25f, 4.0f, 0.0f, 1.0f, 1.0f, "x");
    }

    // The host's view, in host index order.
    std::vector<Row> expectedTable()
    {
        // A row whose atHalf differs from the linear midpoint marks a skewed range. Predelay reads
        // 60 ms at 0.5 instead of 250, lowCut 150 Hz instead of 510 and highCut 6000 Hz instead of
        // 10500, while size, 50 to 200, stays linear at 125.
        return {
            choiceRow ("space", "Space", spaceChoices),
            floatRow ("decay", "Decay", 0.1f, 60.0f, 0.0f, 2.0f, 2.0f, "s"),
            floatRow ("size", "Size", 50.0f, 200.0f, 1.0f, 100.0f, 125.0f, "%"),
            floatRow ("predelay", "Predelay", 0.0f, 500.0f, 0.0f, 20.0f, 60.0f, "ms"),
            choiceRow ("predelaySync", "Predelay Sync", predelaySyncChoices),
            floatRow ("bloom", "Bloom", 0.0f, 100.0f, 0.1f, 50.0f, 50.0f, "%"),
            floatRow ("diffusion", "Diffusion", 0.0f, 100.0f, 0.1f, 75.0f, 50.0f, "%"),
            floatRow ("modRate", "Mod Rate", 0.1f, 5.0f, 0.0f, 0.6f, 0.6f, "Hz"),
            floatRow ("modDepth", "Mod Depth", 0.0f, 100.0f, 0.1f, 35.0f, 50.0f, "%"),
            floatRow ("earlyLate", "Early/Late", 0.0f, 100.0f, 0.1f, 65.0f, 50.0f, "%"),
            choiceRow ("era", "Era", eraChoices),
            bandRow ("decayBand0", "Decay Low"),
            bandRow ("decayBand1", "Decay Low Mid"),
            bandRow ("decayBand2", "Decay Mid"),
            bandRow ("decayBand3", "Decay High Mid"),
            bandRow ("decayBand4", "Decay High"),
            bandRow ("decayBand5", "Decay Air"),
            toggleRow ("freeze", "Freeze"),
            floatRow ("lowCut", "Low Cut", 20.0f, 1000.0f, 0.0f, 20.0f, 150.0f, "Hz"),
            floatRow ("highCut", "High Cut", 1000.0f, 20000.0f, 0.0f, 20000.0f, 6000.0f, "Hz"),
            floatRow ("loTone", "Lo Tone", -12.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB"),
            floatRow ("hiTone", "Hi Tone", -12.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB"),
            floatRow ("duckAmount", "Duck", 0.0f, 100.0f, 0.1f, 0.0f, 50.0f, "%"),
            floatRow ("duckAttack", "Duck Attack", 1.0f, 100.0f, 0.0f, 10.0f, 10.0f, "ms"),
            floatRow ("duckRelease", "Duck Release", 20.0f, 2000.0f, 0.0f, 400.0f, 400.0f, "ms"),
            floatRow ("nerioBloom", "Nerio Bloom", 0.0f, 100.0f, 0.1f, 25.0f, 50.0f, "%"),
            choiceRow ("nerioInterval", "Interval", nerioIntervalChoices),
            floatRow ("nerioDecay", "Nerio Decay", 0.0f, 100.0f, 0.1f, 40.0f, 50.0f, "%"),
            floatRow ("nerioTone", "Nerio Tone", -100.0f, 100.0f, 0.5f, 0.0f, 0.0f, ""),
            floatRow ("width", "Width", 0.0f, 200.0f, 0.5f, 100.0f, 100.0f, "%"),
            floatRow ("mix", "Mix", 0.0f, 100.0f, 0.1f, 25.0f, 50.0f, "%"),
            floatRow ("outTrim", "Output", -24.0f, 24.0f, 0.1f, 0.0f, 0.0f, "dB"),
            toggleRow ("bypass", "Bypass"),
        };
    }

    // The tolerance is 1e-4 of the value but never below 1e-4, so a 20000 Hz default may differ by
    // 2 Hz while values near zero are held to 1e-4.
    float tolerance (float value) { return 1.0e-4f * std::max (1.0f, std::abs (value)); }

    class ParameterTable : public ::testing::Test
    {
    protected:
        NerioReverbAudioProcessor processor;

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* p = processor.apvts.getParameter (id);
            // This helper throws rather than asserting because it returns a reference, and gtest's
            // ASSERT macros only work in functions returning void.
            if (p == nullptr)
                throw std::runtime_error ("no parameter " + id.toStdString());
            return *p;
        }

        /** Sets a real value the way every part of the product does. */
        float setAndReadRaw (const juce::String& id, float realValue)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (realValue));
            // Reads back the raw atomic the processor uses after the host-path write, so the test
            // sees what was stored rather than what was requested.
            return processor.apvts.getRawParameterValue (id)->load();
        }
    };
}

TEST_F (ParameterTable, HostSeesTheTableInOrder)
{
    const auto table = expectedTable();
    const auto& hostParameters = processor.getParameters();
    // Both counts are checked before the loop, so a missing or extra parameter fails here instead
    // of indexing past the table below.
    ASSERT_EQ (hostParameters.size(), 33);
    ASSERT_EQ (table.size(), 33u);

    for (int index = 0; index < hostParameters.size(); ++index)
    {
        const auto& row = table[static_cast<size_t> (index)];
        SCOPED_TRACE (juce::String ("index ") + juce::String (index) + " " + row.id);

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[index]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (row.id));
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), juce::String (row.name));
        EXPECT_EQ (p->getLabel(), juce::String (row.label));
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // The default is held normalised, so it is converted back to a real value before it is
        // compared with the row.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, tolerance (row.defaultValue));

        // A fresh processor stands at every default.
        EXPECT_NEAR (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue, tolerance (row.defaultValue));

        switch (row.kind)
        {
            case Kind::floating:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                // Only float rows are checked at the midpoint; choice and toggle rows carry NaN
                // there.
                EXPECT_NEAR (p->convertFrom0to1 (0.5f), row.atHalf, tolerance (row.atHalf));
                break;
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, *row.choices);
                break;
            }
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                break;
        }
    }
}

TEST_F (ParameterTable, ChoiceListsHoldTheSharedIndices)
{
    // The order matters: choice parameters store an index, and these lists fix which index each
    // name maps to. The short space labels follow the same order as spaceChoices.
    EXPECT_EQ (spaceChoices.joinIntoString (","), "Hall,Chamber,Plate,Room,Ambience,Cathedral,Nonlin,Nerio");
    EXPECT_EQ (eraChoices.joinIntoString (","), "Modern,Classic,Vintage");
    EXPECT_EQ (predelaySyncChoices.joinIntoString (","), "Off,1/32,1/16T,1/16,1/8T,1/16D,1/8,1/8D,1/4");
    EXPECT_EQ (nerioIntervalChoices.joinIntoString (","), "Octave Up,Fifth Up,Octave+Fifth,Octave Down,Detune");
    EXPECT_EQ (spaceShortLabels.joinIntoString (","), "HALL,CHMB,PLATE,ROOM,AMB,CATH,NONLIN,NERIO");
}

TEST_F (ParameterTable, RealValuesSnapToTheIntervalAndClampToTheRange)
{
    struct Case { const char* id; float set; float stored; };
    // Each case shows one rule. Size snaps to whole percents, width and nerioTone to halves and
    // mix to tenths (33.33 becomes 33.3), while decay and predelay clamp to 60 s and 0 ms.
    const Case cases[] {
        { "size", 140.4f, 140.0f },
        { "width", 100.3f, 100.5f },
        { "decay", 75.0f, 60.0f },
        { "predelay", -5.0f, 0.0f },
        { "mix", 33.33f, 33.3f },
        { "nerioTone", -42.3f, -42.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_NEAR (setAndReadRaw (c.id, c.set), c.stored, 1.0e-4f);
    }
}

TEST_F (ParameterTable, NerioToneShowsItsNumberWithoutAUnit)
{
    // The text must start with the snapped number and contain none of the characters that the
    // percent, dB, Hz, s, ms and x labels of other parameters would add.
    auto& tone = parameter ("nerioTone");
    EXPECT_TRUE (tone.getLabel().isEmpty());
    EXPECT_TRUE (tone.getText (tone.convertTo0to1 (-42.5f), 100).startsWith ("-42.5"));
    EXPECT_FALSE (tone.getText (tone.convertTo0to1 (-42.5f), 100).containsAnyOf ("%dBHzsmx"));
}

// The program list and the saved state as a VST3 host sees them.

#include "core/FactoryPrograms.h"
#include "core/Parameters.h"
#include "host/HostedPlugin.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    using nerio::test::HostedPlugin;
    using nerio::test::componentChunk;
    using nerio::test::processorState;

    float shownValue (HostedPlugin& hosted, const juce::String& name)
    {
        return hosted.parameter (name)->getCurrentValueAsText().getFloatValue();
    }

    double slotValue (const juce::XmlElement& state, int slot, const juce::String& id)
    {
        return state.getChildElement (slot)->getChildByAttribute ("id", id)->getDoubleAttribute ("value");
    }

    /** Each parameter a program sets, by display name, with the text of the
        value the program gives it. */
    std::vector<std::pair<juce::String, juce::String>> programTexts (const FactoryProgram& row)
    {
        const auto number = [] (float value) { return juce::String (value, 9); };

        std::vector<std::pair<juce::String, juce::String>> texts {
            { "Space", spaceChoices[row.space] }, { "Decay", number (row.decay) }, { "Size", number (row.size) },
            { "Predelay", number (row.predelay) }, { "Predelay Sync", predelaySyncChoices[0] },
            { "Bloom", number (row.bloom) }, { "Diffusion", number (row.diffusion) },
            { "Mod Rate", number (row.modRate) }, { "Mod Depth", number (row.modDepth) },
            { "Early/Late", number (row.earlyLate) }, { "Era", eraChoices[row.era] }, { "Freeze", "Off" },
            { "Low Cut", number (row.lowCut) }, { "High Cut", number (row.highCut) },
            { "Lo Tone", number (row.loTone) }, { "Hi Tone", number (row.hiTone) },
            { "Duck", number (row.duckAmount) }, { "Duck Attack", number (row.duckAttack) },
            { "Duck Release", number (row.duckRelease) }, { "Nerio Bloom", number (row.nerioBloom) },
            { "Interval", nerioIntervalChoices[row.nerioInterval] }, { "Nerio Decay", number (row.nerioDecay) },
            { "Nerio Tone", number (row.nerioTone) }, { "Width", number (row.width) }, { "Mix", number (row.mix) } };

        for (int b = 0; b < decayBandNames.size(); ++b)
            texts.emplace_back (decayBandNames[b], number (row.decayBand[b]));

        return texts;
    }
}

TEST (VST3Plugin, OffersDefaultAndTheFactoryPrograms)
{
    HostedPlugin hosted;
    auto& plugin = hosted.instance();

    ASSERT_EQ (plugin.getNumPrograms(), 44);
    EXPECT_EQ (plugin.getProgramName (0), "Default");
    for (int i = 1; i < 44; ++i)
        EXPECT_EQ (plugin.getProgramName (i), juce::String (factoryPrograms[static_cast<size_t> (i - 1)].name)) << i;

    plugin.setCurrentProgram (38);   // "Gate Slam"
    EXPECT_EQ (plugin.getCurrentProgram(), 38);

    // What the plug-in now holds shows in the state it saves.
    const auto state = processorState (componentChunk (hosted.saveState()));
    ASSERT_NE (state, nullptr);
    EXPECT_NEAR (slotValue (*state, 0, "decay"), 0.18, 1.0e-6);
    EXPECT_NEAR (slotValue (*state, 0, "mix"), 40.0, 1.0e-6);
}

// A state with different A and B slots, B live and the mix lock on, saved by
// one instance, restores all of it in a fresh one.
TEST (VST3Plugin, StateChunkRestoresBothSlotsInAFreshInstance)
{
    juce::MemoryBlock savedWithBothSlots;
    {
        // The host can only set the live slot; B is written into the saved
        // document the way the plug-in writes it after an A/B switch.
        HostedPlugin first;
        first.setParameter ("Size", (60.0f - 50.0f) / 150.0f);
        first.setParameter ("Mix", 0.4f);
        const auto hostState = first.saveState();
        const auto chunk = componentChunk (hostState);
        auto state = processorState (chunk);
        ASSERT_NE (state, nullptr);
        ASSERT_EQ (slotValue (*state, 0, "size"), 60.0);

        state->setAttribute ("usingB", "1");
        state->setAttribute ("mixLock", "1");
        state->getChildElement (1)->getChildByAttribute ("id", "size")->setAttribute ("value", 180.0);
        state->getChildElement (1)->getChildByAttribute ("id", "mix")->setAttribute ("value", 10.0);

        HostedPlugin second;
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*state, blob);
        second.loadState (nerio::test::withComponentChunk (hostState, nerio::test::withProcessorBlob (chunk, blob)));
        savedWithBothSlots = second.saveState();
    }

    HostedPlugin fresh;
    fresh.loadState (savedWithBothSlots);

    EXPECT_NEAR (shownValue (fresh, "Size"), 180.0f, 1.0e-4f);
    EXPECT_NEAR (shownValue (fresh, "Mix"), 10.0f, 1.0e-4f);

    const auto restored = processorState (componentChunk (fresh.saveState()));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("usingB"), "1");
    EXPECT_EQ (restored->getStringAttribute ("mixLock"), "1");
    EXPECT_NEAR (slotValue (*restored, 0, "size"), 60.0, 1.0e-4);
    EXPECT_NEAR (slotValue (*restored, 0, "mix"), 40.0, 1.0e-4);
    EXPECT_NEAR (slotValue (*restored, 1, "size"), 180.0, 1.0e-4);
    EXPECT_NEAR (slotValue (*restored, 1, "mix"), 10.0, 1.0e-4);
}

// A host choosing a program from its own thread, with no editor open and no
// audio running: once the plug-in's messages have arrived, the host reads every
// value the program set. (The framework's wrapper passes a change to the host's
// controller only from the plug-in's message thread.)
TEST (VST3Plugin, ProgramChosenByTheHostReachesItsControls)
{
    HostedPlugin hosted;
    auto* program = hosted.programParameter();
    ASSERT_NE (program, nullptr);

    for (const int index : { 38, 20 }) // "Gate Slam", then "Shimmer Lead"
    {
        program->setValueNotifyingHost (static_cast<float> (index) / 43.0f);
        ASSERT_EQ (hosted.instance().getCurrentProgram(), index);

        const auto texts = programTexts (factoryPrograms[static_cast<size_t> (index - 1)]);
        juce::StringArray stale;

        const auto hostReadsTheProgram = [&]
        {
            stale.clear();
            for (const auto& [name, text] : texts)
            {
                auto* parameter = hosted.parameter (name);

                // The plug-in's own reading of the text is the normalised value the
                // program set; the parameter's conversions may move it by a float step.
                if (std::abs (parameter->getValue() - parameter->getValueForText (text)) > 1.0e-6f)
                    stale.add (name + " shows " + parameter->getCurrentValueAsText() + ", not " + text);
            }
            return stale.isEmpty();
        };

        EXPECT_TRUE (nerio::test::pumpUntil (hostReadsTheProgram))
            << factoryPrograms[static_cast<size_t> (index - 1)].name << ": " << stale.joinIntoString ("; ");
    }
}

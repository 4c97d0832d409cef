// The program list and the saved state as a VST3 host sees them.

#include "core/FactoryPrograms.h"
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
    using nerio::test::HostedPlugin;

    float shownValue (HostedPlugin& hosted, const juce::String& name)
    {
        return hosted.parameter (name)->getCurrentValueAsText().getFloatValue();
    }

    /** The plug-in's own chunk inside the host's saved state. */
    juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());
        return chunk;
    }

    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    /** The processor's state document at the start of the chunk. */
    std::unique_ptr<juce::XmlElement> processorState (const juce::MemoryBlock& chunk)
    {
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    /** The chunk with its processor state replaced; what the framework appends stays. */
    juce::MemoryBlock withProcessorState (const juce::MemoryBlock& chunk, const juce::XmlElement& state)
    {
        const auto textLength = static_cast<size_t> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4));
        const auto oldBlobSize = 8 + textLength + 1;

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (state, result);
        result.append (static_cast<const char*> (chunk.getData()) + oldBlobSize, chunk.getSize() - oldBlobSize);
        return result;
    }

    juce::MemoryBlock saveState (HostedPlugin& hosted)
    {
        juce::MemoryBlock state;
        hosted.instance().getStateInformation (state);
        return state;
    }

    void loadState (HostedPlugin& hosted, const juce::MemoryBlock& state)
    {
        hosted.instance().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    double slotValue (const juce::XmlElement& state, int slot, const juce::String& id)
    {
        return state.getChildElement (slot)->getChildByAttribute ("id", id)->getDoubleAttribute ("value");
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

    // Without an editor the framework's wrapper on Linux reports the new values
    // from its own message thread, which this host never runs; what the
    // plug-in now holds shows in the state it saves.
    const auto state = processorState (componentChunk (saveState (hosted)));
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
        const auto hostState = saveState (first);
        const auto chunk = componentChunk (hostState);
        auto state = processorState (chunk);
        ASSERT_NE (state, nullptr);
        ASSERT_EQ (slotValue (*state, 0, "size"), 60.0);

        state->setAttribute ("usingB", "1");
        state->setAttribute ("mixLock", "1");
        state->getChildElement (1)->getChildByAttribute ("id", "size")->setAttribute ("value", 180.0);
        state->getChildElement (1)->getChildByAttribute ("id", "mix")->setAttribute ("value", 10.0);

        HostedPlugin second;
        loadState (second, withComponentChunk (hostState, withProcessorState (chunk, *state)));
        savedWithBothSlots = saveState (second);
    }

    HostedPlugin fresh;
    loadState (fresh, savedWithBothSlots);

    EXPECT_NEAR (shownValue (fresh, "Size"), 180.0f, 1.0e-4f);
    EXPECT_NEAR (shownValue (fresh, "Mix"), 10.0f, 1.0e-4f);

    const auto restored = processorState (componentChunk (saveState (fresh)));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("usingB"), "1");
    EXPECT_EQ (restored->getStringAttribute ("mixLock"), "1");
    EXPECT_NEAR (slotValue (*restored, 0, "size"), 60.0, 1.0e-4);
    EXPECT_NEAR (slotValue (*restored, 0, "mix"), 40.0, 1.0e-4);
    EXPECT_NEAR (slotValue (*restored, 1, "size"), 180.0, 1.0e-4);
    EXPECT_NEAR (slotValue (*restored, 1, "mix"), 10.0, 1.0e-4);
}

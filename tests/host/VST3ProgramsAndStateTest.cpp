// The program list and the saved state as a VST3 host sees them.

#include "core/FactoryPrograms.h"
#include "core/Parameters.h"
#include "host/HostedPlugin.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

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

// A program the host chooses on its own thread, followed at once by a state
// load or a host edit (a session reopening sets the program and then loads the
// saved state): the program's values must not come back afterwards, whether the
// plug-in's next block comes after the load or before it. The host here
// processes on its message thread, so what the plug-in reports with a block
// reaches the plug-in's controller (and, through it, the processor) at once.
TEST (VST3Plugin, WhatFollowsAProgramChangeWins)
{
    const auto documentOf = [] (HostedPlugin& hosted)
    {
        return processorState (componentChunk (hosted.saveState()))->toString();
    };

    const auto hostValues = [] (HostedPlugin& hosted)
    {
        std::vector<float> values;
        for (auto* parameter : hosted.ownParameters())
            values.push_back (parameter->getValue());
        return values;
    };

    // The state a session would hold, and what the host shows once it is loaded.
    juce::MemoryBlock saved;
    juce::String savedDocument;
    std::vector<float> savedHostValues;
    {
        HostedPlugin reference;
        reference.setParameter ("Decay", 0.3f);
        reference.setParameter ("Mix", 0.6f);
        reference.setParameter ("Space", 0.5f);
        saved = reference.saveState();
        reference.loadState (saved);
        savedDocument = documentOf (reference);
        savedHostValues = hostValues (reference);
    }

    // A host edit of Decay, as the processor stores it.
    double editedDecay = 0.0;
    {
        HostedPlugin reference;
        reference.setParameter ("Decay", 0.77f);
        editedDecay = slotValue (*processorState (componentChunk (reference.saveState())), 0, "decay");
    }

    enum class Then
    {
        load,
        edit
    };
    struct Case
    {
        const char* what;
        Then then;
        bool blockBetween;
    };

    const Case cases[] { { "a load, the next block after it", Then::load, false },
                         { "a load, a block before it and after it", Then::load, true },
                         { "a host edit, the next block after it", Then::edit, false } };

    for (const auto& c : cases)
    {
        HostedPlugin hosted;
        hosted.prepare();
        juce::AudioBuffer<float> block (2, hosted.getBlockSize());
        const auto processBlock = [&]
        {
            block.clear();
            hosted.process (block);
        };

        hosted.programParameter()->setValueNotifyingHost (38.0f / 43.0f); // "Gate Slam", decay 0.18 s
        ASSERT_EQ (hosted.instance().getCurrentProgram(), 38) << c.what;
        ASSERT_NEAR (slotValue (*processorState (componentChunk (hosted.saveState())), 0, "decay"), 0.18, 1.0e-6) << c.what;

        if (c.blockBetween)
            processBlock();

        if (c.then == Then::load)
            hosted.loadState (saved);
        else
            hosted.setParameter ("Decay", 0.77f);

        processBlock();
        nerio::test::pumpMessages (50); // whatever the plug-in still sends from its own thread
        processBlock();

        const auto document = processorState (componentChunk (hosted.saveState()));
        if (c.then == Then::load)
        {
            EXPECT_EQ (document->toString(), savedDocument) << c.what;
            EXPECT_EQ (hostValues (hosted), savedHostValues) << c.what;
        }
        else
        {
            EXPECT_EQ (slotValue (*document, 0, "decay"), editedDecay) << c.what;
            EXPECT_EQ (hosted.parameter ("Decay")->getValue(), 0.77f) << c.what;
        }
    }
}

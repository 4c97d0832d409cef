// The program list and the saved state as a VST3 host sees them.

#include "core/FactoryPrograms.h"
#include "core/Parameters.h"
#include "host/HostedPlugin.h"
#include "host/ProtocolHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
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

// A host choosing programs from its own UI thread, with no editor open: the
// plug-in's framework then runs its messages on a thread of its own, which
// must never call the host. Once a block has run, the host's controls show
// every value the program set, the controller agrees, and nothing the plug-in
// sends later takes them back.
TEST (VST3Plugin, ProgramChosenByTheHostReachesItsControls)
{
    nerio::test::ProtocolHost host;

    for (const int index : { 38, 20 }) // "Gate Slam", then "Shimmer Lead"
    {
        host.chooseProgram (index);
        host.processBlock();
        juce::Thread::sleep (50); // whatever the plug-in sends from its own thread
        host.attendToControls();
        host.processBlock();

        const auto& row = factoryPrograms[static_cast<size_t> (index - 1)];
        for (const auto& [name, text] : programTexts (row))
            EXPECT_NEAR (host.shownValue (name), host.valueFor (name, text), 1.0e-6)
                << row.name << ": " << name << " shows " << host.shownText (name) << ", not " << text;
    }

    EXPECT_EQ (host.callsFromOtherThreads(), 0) << "the plug-in called its host from a thread of its own";
}

// Reopening a session saved with a factory program: the host sets the program,
// then loads the saved state (the saved values differ from the program's).
// The saved values stay, in the host's controls and in the processor.
TEST (VST3Plugin, SessionWithAProgramReopensWithItsSavedValues)
{
    juce::MemoryBlock session;
    juce::String savedDecay;
    {
        nerio::test::ProtocolHost host;
        host.chooseProgram (38); // "Gate Slam": decay 0.18 s
        host.processBlock();
        host.setControl ("Decay", 0.6); // then the user turned Decay
        host.processBlock();
        savedDecay = host.shownText ("Decay");
        session = host.saveState();
    }

    nerio::test::ProtocolHost host;
    host.chooseProgram (38);
    host.loadState (session);
    host.processBlock();
    juce::Thread::sleep (50);
    host.attendToControls();
    host.processBlock();

    EXPECT_EQ (host.shownText ("Decay"), savedDecay);
    EXPECT_EQ (host.saveState(), session) << "the processor no longer holds the saved state";
    EXPECT_EQ (host.callsFromOtherThreads(), 0);
}

// The host's UI thread choosing programs and loading states while its audio
// thread processes with automation of its own, as a busy session does: no call
// reaches the host from another thread, and once both stop a last load holds.
// Under ThreadSanitizer (see the README) this is the race check of the
// program announcements through the framework's wrapper.
TEST (VST3Plugin, ProgramsAndLoadsBesideAutomatedBlocks)
{
    nerio::test::ProtocolHost host;
    host.setControl ("Decay", 0.4);
    host.processBlock();
    const auto saved = host.saveState();

    std::atomic<bool> uiRunning { true };
    std::thread audio ([&]
                       {
        juce::Random random (11);
        while (uiRunning)
        {
            host.setControl ("Mix", random.nextDouble());
            host.setControl ("Space", random.nextDouble());
            host.processBlock();
        } });

    for (int i = 0; i < 40; ++i)
    {
        host.chooseProgram (1 + (i * 5) % 43);
        host.loadState (saved);
        host.attendToControls();
    }

    uiRunning = false;
    audio.join();

    host.loadState (saved);
    host.processBlock();
    host.attendToControls();
    host.processBlock();

    EXPECT_EQ (host.saveState(), saved);
    EXPECT_EQ (host.callsFromOtherThreads(), 0);
}

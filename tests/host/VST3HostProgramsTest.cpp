// Factory programs chosen by a host that treats a plug-in as Ardour 7.3 does
// (see ProtocolHost.h), with the plug-in's window open and closed. The open
// window is a real one on the test display, hence the suite's name: these run
// one at a time beside the tests that send real input.

#include "core/FactoryPrograms.h"
#include "core/Parameters.h"
#include "host/HostedPlugin.h"
#include "host/ProtocolHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using nerio::test::ProtocolHost;

    enum class Window
    {
        closed,
        open
    };

    const char* describe (Window window)
    {
        return window == Window::open ? "window open" : "window closed";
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

    /** A real value of the live slot in the processor's saved state. */
    double processorValue (ProtocolHost& host, const juce::String& id)
    {
        const auto state = nerio::test::processorState (host.saveState());
        return state->getChildElement (0)->getChildByAttribute ("id", id)->getDoubleAttribute ("value");
    }

    /** What the host does between two choices: a block, the UI thread's turn
        (the window's timer, when open), another block. */
    void settle (ProtocolHost& host)
    {
        host.processBlock();
        host.attendToControls();
        host.processBlock();
    }

    void expectNoProtocolFault (const ProtocolHost& host, const char* what)
    {
        EXPECT_EQ (host.deadlocks(), 0) << what << ": the host waited for its own process lock (Ardour freezes for good)";
        EXPECT_EQ (host.editsOutsideAGesture(), 0) << what << ": performEdit outside beginEdit and endEdit";
        EXPECT_EQ (host.callsFromOtherThreads(), 0) << what << ": the plug-in called its host from a thread of its own";
    }
} // namespace

// Programs from the host's preset menu: the host's controls and its record of
// the values show every value the program set, and the processor holds it.
// With the window open the host's thread runs the plug-in's messages, and a
// program change announced back inside the host's call made the framework ask
// the host at once to re-read its values, under the host's own lock; closed,
// the values reached only the host's record, never its controls.
TEST (VST3PluginOnScreen, ProgramsFromTheHostsPresetMenuReachItsControls)
{
    for (const auto window : { Window::closed, Window::open })
    {
        ProtocolHost host;
        if (window == Window::open)
            host.openEditor();

        for (const int index : { 38, 20, 5 }) // "Gate Slam", "Shimmer Lead", "Whisper Air"
        {
            host.chooseProgram (index);
            settle (host);

            const auto& row = factoryPrograms[static_cast<size_t> (index - 1)];
            for (const auto& [name, text] : programTexts (row))
            {
                EXPECT_NEAR (host.shownValue (name), host.valueFor (name, text), 1.0e-6)
                    << describe (window) << ", " << row.name << ": " << name << " shows " << host.shownText (name) << ", not " << text;
                EXPECT_EQ (host.recordedValue (name), host.shownValue (name)) << describe (window) << ", " << row.name << ": " << name;
            }

            EXPECT_NEAR (processorValue (host, "decay"), row.decay, 1.0e-6) << describe (window) << ", " << row.name;
            EXPECT_NEAR (processorValue (host, "mix"), row.mix, 1.0e-5) << describe (window) << ", " << row.name;
        }

        expectNoProtocolFault (host, describe (window));
    }
}

// Reopening a session saved with a factory program and an edit after it: the
// host sets the program, then hands the saved values and the saved state over.
// The saved values stay, in the host's controls and in the processor, also
// while another instance's window makes the host's thread the framework's
// message thread.
TEST (VST3PluginOnScreen, SessionWithAProgramReopensWithItsSavedValues)
{
    ProtocolHost::Session session;
    juce::String savedDecay;
    {
        ProtocolHost host;
        host.chooseProgram (38); // "Gate Slam": decay 0.18 s
        settle (host);
        host.setControl ("Decay", 0.6); // then the user turned Decay
        settle (host);
        savedDecay = host.shownText ("Decay");
        session = host.saveSession();
    }
    ASSERT_EQ (session.program, 38);

    for (const auto window : { Window::closed, Window::open })
    {
        std::optional<ProtocolHost> other;
        if (window == Window::open)
            other.emplace().openEditor();

        ProtocolHost host;
        host.reopenSession (session);
        settle (host);

        EXPECT_EQ (host.shownText ("Decay"), savedDecay) << describe (window);
        for (const auto& [name, value] : session.controls)
            EXPECT_NEAR (host.shownValue (name), value, 1.0e-7) << describe (window) << ": " << name;
        EXPECT_EQ (host.saveState(), session.state) << describe (window) << ": the processor no longer holds the saved state";
        expectNoProtocolFault (host, describe (window));
    }
}

// A state load or a host edit right after a program from the preset menu, with
// or without a block between them: what came last holds in the processor and
// in the host's controls. The host keeps the values it was told for its next
// block, after the load.
TEST (VST3PluginOnScreen, WhatFollowsAProgramFromThePresetMenuWins)
{
    juce::MemoryBlock saved;
    {
        ProtocolHost reference;
        reference.setControl ("Decay", 0.3);
        reference.setControl ("Mix", 0.6);
        reference.processBlock();
        saved = reference.saveState();
    }

    for (const auto window : { Window::closed, Window::open })
    {
        // One window for the four cases: it makes the host's thread the
        // framework's message thread for every instance.
        std::optional<ProtocolHost> withWindow;
        if (window == Window::open)
            withWindow.emplace().openEditor();

        for (const bool load : { true, false })
            for (const bool blockBetween : { false, true })
            {
                const auto what = juce::String (describe (window)) + (load ? ", a load" : ", a host edit")
                                  + (blockBetween ? " after a block" : " at once");

                ProtocolHost host;

                host.chooseProgram (38); // "Gate Slam"
                if (blockBetween)
                    host.processBlock();

                if (load)
                    host.loadState (saved);
                else
                    host.setControl ("Decay", 0.77);

                settle (host);

                if (load)
                {
                    EXPECT_EQ (host.saveState(), saved) << what;
                    EXPECT_NEAR (host.shownValue ("Decay"), 0.3, 1.0e-7) << what;
                    EXPECT_NEAR (host.shownValue ("Mix"), 0.6, 1.0e-7) << what;
                }
                else
                {
                    EXPECT_NEAR (host.shownValue ("Decay"), 0.77, 1.0e-7) << what;
                    EXPECT_EQ (host.shownText ("Decay"), host.textFor ("Decay", 0.77)) << what;
                    EXPECT_NEAR (processorValue (host, "decay"), host.textFor ("Decay", 0.77).getDoubleValue(), 1.0e-3) << what;
                }
                expectNoProtocolFault (host, what.toRawUTF8());
            }
    }
}

// The host's UI thread choosing programs and loading states while its audio
// thread processes with automation of its own, as a busy session does: no call
// reaches the host from another thread, and once both stop a last load holds.
// Under ThreadSanitizer (see the README) this is the race check of the
// program announcements through the framework's wrapper.
TEST (VST3PluginOnScreen, ProgramsAndLoadsBesideAutomatedBlocks)
{
    for (const auto window : { Window::closed, Window::open })
    {
        ProtocolHost host;
        if (window == Window::open)
            host.openEditor();
        host.setControl ("Decay", 0.4);
        host.processBlock();
        const auto saved = host.saveState();

        std::atomic<bool> uiRunning { true };
        std::thread audio ([&]
                           {
            juce::Random random (11);
            while (uiRunning)
            {
                host.processBlock ({ { "Mix", random.nextDouble() }, { "Space", random.nextDouble() } });
                std::this_thread::sleep_for (std::chrono::microseconds (500)); // the next period
            } });

        // An open window repaints whenever the host's loop runs: fewer rounds.
        const int rounds = window == Window::open ? 10 : 40;
        for (int i = 0; i < rounds; ++i)
        {
            host.chooseProgram (1 + (i * 5) % 43);
            host.loadState (saved);
            host.attendToControls();
        }

        uiRunning = false;
        audio.join();

        host.loadState (saved);
        settle (host);

        EXPECT_EQ (host.saveState(), saved) << describe (window);
        EXPECT_EQ (host.deadlocks(), 0) << describe (window);
        EXPECT_EQ (host.callsFromOtherThreads(), 0) << describe (window);
    }
}

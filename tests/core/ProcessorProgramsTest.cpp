/*
 * Tests the processor's factory programs: the program count and names, the factory table's
 * grouping and unique names, that each table row sets its parameters exactly, and which parameters
 * a program leaves alone. It also covers how repeated or out-of-range choices behave and how a
 * program chosen off the message thread is reported to listeners. Support helpers read and write
 * parameters as plain values, and promisedValues turns a table row into the id-value pairs it
 * should produce. The last test runs programs, state loads and edits on several threads at once,
 * then checks that the final state saves and loads back unchanged.
 */
#include "core/FactoryPrograms.h"
#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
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
        // predelaySync and freeze are promised as 0 although a row has no field for them, so
        // applying a program must reset both.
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

        // Band factors come from the row's array, one per band, in band-id order.
        for (int b = 0; b < id::numDecayBands; ++b)
            values.emplace_back (id::decayBandId (b), row.decayBand[b]);

        return values;
    }

    /** Stands where the framework's VST3 wrapper listens: records the last
        value reported for each parameter. */
    struct ReportRecorder final : juce::AudioProcessorListener
    {
        // Listener callbacks can arrive on whichever thread reported the change, so the map is
        // guarded by the mutex. A later report for the same index replaces the earlier one,
        // leaving the last value.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const std::scoped_lock lock (mutex);
            reported[index] = value;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // Hands back everything recorded so far and empties the map, so each call sees only
        // reports made since the previous one.
        std::map<int, float> take()
        {
            const std::scoped_lock lock (mutex);
            return std::exchange (reported, {});
        }

        std::mutex mutex;
        std::map<int, float> reported;
    };

    void processOneBlock (NerioReverbAudioProcessor& processor)
    {
        // A single silent 64-sample stereo block, enough to run whatever processBlock does between
        // blocks.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    struct ProgramChangeCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Only change notices flagged as a program change are counted; other processor changes
            // are ignored.
            if (details.programChanged)
                ++count;
        }
        int count = 0;
    };
}

TEST (ProcessorPrograms, NamesAndCount)
{
    NerioReverbAudioProcessor processor;
    // 44 programs: "Default" at index 0 plus the factory rows that follow.
    EXPECT_EQ (processor.getNumPrograms(), 44);

    // Indices 44 and -1 lie outside the list and read as "Default", like program 0.
    const std::vector<std::pair<int, const char*>> cases {
        { 0, "Default" }, { 1, "Lead Vocal Plate" }, { 34, "Wide Hall Send" }, { 38, "Gate Slam" },
        { 43, "Tape Wobble Hall" }, { 44, "Default" }, { -1, "Default" } };

    for (const auto& [index, name] : cases)
        EXPECT_EQ (processor.getProgramName (index), juce::String (name)) << "program " << index;

    // Program names are fixed, so a rename is ignored.
    processor.changeProgramName (1, "Renamed");
    EXPECT_EQ (processor.getProgramName (1), juce::String ("Lead Vocal Plate"));
}

TEST (ProcessorPrograms, TableIsGroupedByCategoryWithUniqueNames)
{
    // 8 + 8 + 7 + 7 + 5 + 8 makes 43 rows. The check on row below makes the table exactly that
    // long, with no uncategorised rows after the groups.
    const std::vector<std::pair<juce::String, int>> categories {
        { "Vocals", 8 }, { "Drums", 8 }, { "Guitars", 7 }, { "Keys & Synths", 7 }, { "Mix Bus", 5 }, { "FX & Sound Design", 8 } };

    size_t row = 0;
    for (const auto& [category, count] : categories)
        for (int i = 0; i < count; ++i, ++row)
            EXPECT_EQ (juce::String (factoryPrograms[row].category), category) << factoryPrograms[row].name;

    EXPECT_EQ (row, factoryPrograms.size());

    // set::insert reports false for a name already present, which flags duplicates.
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
        // Both are moved away from what every row promises before each apply, so a row that failed
        // to reset them would be caught.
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
    // Compares against fixed numbers, so a table edit that changes this program's settings must
    // change this test too.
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

    // Two more programs spot-check values the other rows here don't reach: a very short decay and
    // a width above 100 %.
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

    // With the mix lock on, a program keeps the current mix but still sets everything else, as
    // width shows, and the current program index still moves to 34.
    processor.mixLock = true;
    processor.setCurrentProgram (34);   // "Wide Hall Send", mix 100
    EXPECT_EQ (processor.getCurrentProgram(), 34);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mix), 40.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::width), 160.0f);

    processor.mixLock = false;
    // With the lock off, the program's own mix applies again.
    processor.setCurrentProgram (1);    // "Lead Vocal Plate", mix 22
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mix), 22.0f);

    // Output trim and bypass keep what was set before either program, and a program change leaves
    // no engine reset pending.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::outTrim), -6.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::bypass), 1.0f);
    EXPECT_FALSE (processor.engine.isResetPending());
}

// Both routes to a program: the host's (its program parameter), which is never
// announced back as a program change, and the editor's preset box, which is,
// once for each change.
TEST (ProcessorPrograms, UnchangedOrInvalidChoicesChangeNothing)
{
    // Runs the same sequence through the host route and the editor route. perChange is how many
    // program-change notices one real change should raise on each route.
    for (const bool fromEditor : { false, true })
    {
        NerioReverbAudioProcessor processor;
        ProgramChangeCounter host;
        processor.addListener (&host);
        const auto choose = [&] (int index)
        {
            if (fromEditor)
                processor.chooseProgramInEditor (index);
            else
                processor.setCurrentProgram (index);
        };
        const int perChange = fromEditor ? 1 : 0;

        choose (5);
        EXPECT_EQ (host.count, perChange);
        setPlainValue (processor, ParameterIds::decay, 9.0f);
        const auto edited = allPlainValues (processor);

        // Re-choosing the current program, out-of-range program indices and out-of-range table
        // rows (-1, and 43, one past the last) must all leave the edited decay and every other
        // value as they were.
        choose (5); // the current program again
        choose (44);
        choose (-1);
        NerioReverbAudioProcessor::applyFactoryProgram (processor.apvts, -1, false);
        NerioReverbAudioProcessor::applyFactoryProgram (processor.apvts, 43, false);

        EXPECT_EQ (allPlainValues (processor), edited);
        EXPECT_EQ (processor.getCurrentProgram(), 5);
        EXPECT_EQ (host.count, perChange);

        // Program 0 only moves the index: the values program 5 left stay.
        choose (0);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (allPlainValues (processor), edited);
        // Only the one real change to program 0 adds to the notice count.
        EXPECT_EQ (host.count, 2 * perChange);

        processor.removeListener (&host);
    }
}

// A program chosen on a thread that is not the message thread (a host's UI
// thread while the framework runs its messages elsewhere) is reported to the
// processor's listeners by the next block, with what each parameter holds
// then: a load, an A/B switch or a host edit in between wins. Nothing is
// reported later from elsewhere.
TEST (ProcessorPrograms, AProgramChosenOnAHostThreadIsReportedByTheNextBlockAsItStandsThen)
{
    // Each case names what happens between choosing the program on another thread and the next
    // block, and gives the decay expected once that block has run.
    struct Case
    {
        const char* between;
        std::function<void (NerioReverbAudioProcessor&, const juce::MemoryBlock& saved)> act;
        float decayAfter;
    };

    // Doing nothing keeps the program's 0.18 s, the load restores the 9 s saved before the
    // program, slot B gives 2.0 s (the decay default), and a host edit leaves its 5 s.
    const Case cases[] {
        { "nothing", [] (auto&, auto&) {}, 0.18f },
        { "a load", [] (auto& p, auto& saved)
          { p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize())); },
          9.0f },
        { "an A/B switch", [] (auto& p, auto&)
          { p.selectComparisonSlot (true); },
          2.0f },
        { "a host edit", [] (auto& p, auto&)
          { setPlainValue (p, ParameterIds::decay, 5.0f); },
          5.0f },
    };

    for (const auto& c : cases)
    {
        NerioReverbAudioProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        // Decay is set to 9 s before saving, so the saved state differs from both the program and
        // the default.
        setPlainValue (processor, ParameterIds::decay, 9.0f);
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        ReportRecorder wrapper;
        processor.addListener (&wrapper);

        // The program is chosen on a plain std::thread rather than the message thread. The join
        // makes the change complete before the checks.
        std::thread hostThread ([&processor]
                                { processor.setCurrentProgram (38); }); // "Gate Slam", decay 0.18 s
        hostThread.join();
        ASSERT_FLOAT_EQ (plainValue (processor, ParameterIds::decay), 0.18f);

        c.act (processor, saved);
        // Discards the reports made on the spot, so afterwards the map holds only what the block
        // reports.
        wrapper.take(); // what the changes so far reported where they were made

        processOneBlock (processor);
        auto* decay = processor.apvts.getParameter (ParameterIds::decay);
        const auto reported = wrapper.take();
        ASSERT_EQ (reported.count (decay->getParameterIndex()), 1u) << c.between;
        // The reported value is decay's normalised value at block time, so whatever happened in
        // between wins over the program's value.
        EXPECT_EQ (reported.at (decay->getParameterIndex()), decay->getValue()) << c.between;
        EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::decay), c.decayAfter) << c.between;
        EXPECT_EQ (reported.count (processor.apvts.getParameter (ParameterIds::outTrim)->getParameterIndex()), 0u)
            << "only what the program set is reported again";

        // Reported once: the next block and the message loop report nothing more.
        nerio::test::pumpMessages (20);
        processOneBlock (processor);
        EXPECT_TRUE (wrapper.take().empty()) << c.between;

        processor.removeListener (&wrapper);
    }
}

// Programs, state loads and parameter edits from two host threads while an
// audio thread processes and the message thread runs: nothing deadlocks, and
// afterwards the processor holds one consistent state (what it saves loads back
// unchanged). Under ThreadSanitizer this is the race check of the host boundary.
TEST (ProcessorPrograms, ProgramsLoadsAndEditsFromTwoHostThreads)
{
    NerioReverbAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    setPlainValue (processor, ParameterIds::mix, 40.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // Counts the host threads still working. The audio thread and the message pump below run until
    // both have finished.
    std::atomic<int> hostsRunning { 2 };
    std::thread audio ([&]
                       {
        // The audio thread processes blocks continuously, alongside the host threads.
        while (hostsRunning > 0)
            processOneBlock (processor); });

    std::thread programsAndLoads ([&]
                                  {
        for (int i = 0; i < 60; ++i)
        {
            // 1 + (i·7) mod 43 stays within programs 1..43 and never picks 0: i = 6 gives 43 and i
            // = 7 gives 7.
            processor.setCurrentProgram (1 + (i * 7) % 43);
            processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        }
        --hostsRunning; });

    std::thread editsAndSaves ([&]
                               {
        // A fixed seed makes the sequence of normalised values the same on every run.
        juce::Random random (7);
        for (int i = 0; i < 60; ++i)
        {
            processor.apvts.getParameter (ParameterIds::decay)->setValueNotifyingHost (random.nextFloat());
            processor.apvts.getParameter (ParameterIds::space)->setValueNotifyingHost (random.nextFloat());
            juce::MemoryBlock state;
            processor.getStateInformation (state);
        }
        --hostsRunning; });

    // The main thread stands in for the message thread, running queued messages until both host
    // threads are done. Without it, work posted to the message thread would not run during the
    // test.
    while (hostsRunning > 0)
        nerio::test::pumpMessages (2);

    programsAndLoads.join();
    editsAndSaves.join();
    audio.join();

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    // Saving, loading that save and saving again must give identical bytes, showing that no
    // half-applied change remains.
    processor.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    processor.getStateInformation (second);
    EXPECT_EQ (first, second);
}

#pragma once

#include "core/EngineSnapshot.h"
#include "core/HostControls.h"
#include "core/ParameterAnnouncer.h"
#include "engine/ReverbEngine.h"
#include "presets/Adapter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The audio processor of both deliverables: one per plug-in instance or
    standalone window. Owns the parameter tree, the reverb engine, the A/B
    comparison slots and the program state. As a VST3 plug-in it also takes
    the host's component handler, to tell the host's controls of a program the
    host chose. */
class NerioReverbAudioProcessor : public juce::AudioProcessor,
                                  public juce::VST3ClientExtensions
{
public:
    NerioReverbAudioProcessor();
    ~NerioReverbAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** Decay times the longest band ratio plus half a second, at most two
        minutes; endless (infinity) while freeze is on. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;

    /** A program the host chose (through the VST3 program parameter, on any of
        its threads). The host knows of the program, so no program change is
        announced back; its controls are told every value the program set,
        before this returns, on the calling thread. */
    void setCurrentProgram (int index) override;

    /** A program chosen in the editor's preset box, on the message thread: as
        setCurrentProgram, then the host is told of the program change. */
    void chooseProgramInEditor (int index);

    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The host's component handler, from the framework's VST3 wrapper. */
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    /** Describes this processor to the user-preset library: every parameter
        but bypass is stored, and mix keeps its value on load while the mix
        lock is on. Message thread. */
    tessan::presets::Adapter makeUserPresetAdapter();

    /** Sets the parameters of `tree` from factory program row `row` (0 to 42; any
        other row does nothing). Switches predelay sync and freeze off, never
        touches the output trim or bypass, and leaves mix alone when keepMix is
        set. Used by setCurrentProgram and by the editor to re-apply the current
        program. Not for the audio thread (builds identifier strings). */
    static void applyFactoryProgram (juce::AudioProcessorValueTreeState& tree, int row, bool keepMix);

    /** Stores the live values into the waiting comparison slot. Message thread. */
    void copyLiveStateToOtherSlot();

    /** Makes slot B (useB true) or slot A live; keeps mix when the mix lock is on
        and asks the engine to reset. Message thread. */
    void selectComparisonSlot (bool useB);

    juce::AudioProcessorValueTreeState apvts;
    ReverbEngine engine;

    // Written by the audio thread (tempo) or the preparing thread (rate) and read
    // by the message thread without a lock.
    std::atomic<double> lastHostBpm { 0.0 };
    std::atomic<double> currentSampleRate { 48000.0 };

protected:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    juce::CriticalSection stateLock;
    juce::ValueTree slotA, slotB;

public:
    // Read and written from the message thread, host threads and under the state lock.
    std::atomic<bool> usingB { false };
    std::atomic<bool> mixLock { false };

private:
    /** Applies a program under the state lock; false when nothing changed.
        With `chosenByHost` the host's controls are told each value. */
    bool applyProgram (int index, bool chosenByHost);

    /** After a load: tells the host's controls the values `loaded` gives the
        parameters a program it chose set since the last block. Under the
        state lock. */
    void tellHostControlsAfterLoad (const juce::ValueTree& loaded);

    std::atomic<int> currentProgram { 0 };

    // Resolved once here, so a block reads the snapshot with plain loads.
    EngineParameterSource parameterSource;
    // The values of a program the host chose reach its controls while it
    // chooses it, and its record of the values with the next block, as the
    // parameters hold them then.
    HostControls hostControls;
    ParameterAnnouncer programAnnouncer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NerioReverbAudioProcessor)
};

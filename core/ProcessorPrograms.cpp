// The processor's program list: program 0 "Default" and the factory programs.

#include "core/FactoryPrograms.h"
#include "core/NerioReverbAudioProcessor.h"
#include "core/ParameterTrees.h"
#include "core/Parameters.h"
#include "core/PlainValue.h"

namespace
{
    constexpr int numPrograms = static_cast<int> (factoryPrograms.size()) + 1;

    /** Calls set (identifier, real value) for each parameter a program sets, in
        host order, so a host recording automation sees a familiar sequence. */
    template <typename Set>
    void forEachProgramValue (const FactoryProgram& program, bool keepMix, Set&& set)
    {
        set (ParameterIds::space, static_cast<float> (program.space));
        set (ParameterIds::decay, program.decay);
        set (ParameterIds::size, program.size);
        set (ParameterIds::predelay, program.predelay);
        set (ParameterIds::predelaySync, 0.0f);
        set (ParameterIds::bloom, program.bloom);
        set (ParameterIds::diffusion, program.diffusion);
        set (ParameterIds::modRate, program.modRate);
        set (ParameterIds::modDepth, program.modDepth);
        set (ParameterIds::earlyLate, program.earlyLate);
        set (ParameterIds::era, static_cast<float> (program.era));

        for (int b = 0; b < ParameterIds::numDecayBands; ++b)
            set (ParameterIds::decayBandId (b), program.decayBand[b]);

        set (ParameterIds::freeze, 0.0f);
        set (ParameterIds::lowCut, program.lowCut);
        set (ParameterIds::highCut, program.highCut);
        set (ParameterIds::loTone, program.loTone);
        set (ParameterIds::hiTone, program.hiTone);
        set (ParameterIds::duckAmount, program.duckAmount);
        set (ParameterIds::duckAttack, program.duckAttack);
        set (ParameterIds::duckRelease, program.duckRelease);
        set (ParameterIds::nerioBloom, program.nerioBloom);
        set (ParameterIds::nerioInterval, static_cast<float> (program.nerioInterval));
        set (ParameterIds::nerioDecay, program.nerioDecay);
        set (ParameterIds::nerioTone, program.nerioTone);
        set (ParameterIds::width, program.width);

        if (! keepMix)
            set (ParameterIds::mix, program.mix);
    }
}

int NerioReverbAudioProcessor::getNumPrograms()
{
    return numPrograms;
}

int NerioReverbAudioProcessor::getCurrentProgram()
{
    return currentProgram;
}

void NerioReverbAudioProcessor::setCurrentProgram (int index)
{
    // No program change goes back to the host: it chose the program. Told from
    // inside its call, the framework's wrapper would at once ask it to re-read
    // every value (restartComponent), and a host that holds a lock of its own
    // around the call, which its restartComponent takes too, waits for itself.
    applyProgram (index, true);
}

void NerioReverbAudioProcessor::chooseProgramInEditor (int index)
{
    // Our own choice, on the message thread and outside any call of the host's:
    // the wrapper tells the host of the program and has it re-read the values.
    if (applyProgram (index, false))
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

bool NerioReverbAudioProcessor::applyProgram (int index, bool chosenByHost)
{
    if (index == currentProgram || index < 0 || index >= getNumPrograms())
        return false;

    // A program is applied whole, and told whole: a state load or an A/B
    // switch on another thread comes before or after it, never between.
    const juce::ScopedLock lock (stateLock);
    currentProgram = index;

    // Program 0 stands for whatever the user has set: only the index changes.
    if (index == 0)
        return true;

    const auto& program = factoryPrograms[static_cast<size_t> (index - 1)];
    const bool keepMix = mixLock;

    if (! chosenByHost)
    {
        applyFactoryProgram (apvts, index - 1, keepMix);
        return true;
    }

    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    forEachProgramValue (program, keepMix, [&] (const juce::String& id, float plainValue)
    {
        auto* parameter = apvts.getParameter (id);
        if (parameter == nullptr)
            return;

        if (onMessageThread)
        {
            // The host's thread runs the framework's messages (our editor has
            // attached its run loop): the wrapper tells the host at once, as
            // an edit of its own, which VST3 wants inside a gesture.
            parameter->beginChangeGesture();
            setPlainValueNotifyingHost (*parameter, plainValue);
            parameter->endChangeGesture();
        }
        else
        {
            // The wrapper holds the value for the next block, which reaches
            // the host's record of the values but not its controls.
            setPlainValueNotifyingHost (*parameter, plainValue);
            hostControls.tell (*parameter);
        }

        programAnnouncer.mark (*parameter, ! onMessageThread);
    });

    return true;
}

void NerioReverbAudioProcessor::tellHostControlsAfterLoad (const juce::ValueTree& loaded)
{
    // A host may hold the program's values it was told for its next block and
    // hand them to the processor then, after this load: the loaded ones follow.
    // They are told as loaded, not as the parameters hold them now: a block
    // that started before the load may be handing the processor those very
    // program values on the audio thread while this runs.
    programAnnouncer.forEachMarked ([this, &loaded] (const juce::AudioProcessorParameter& parameter)
    {
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
            hostControls.tell (parameter, ParameterTrees::normalisedValue (loaded, *ranged));
        else
            hostControls.tell (parameter);
    });
}

void NerioReverbAudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    hostControls.setHandler (handler);
}

const juce::String NerioReverbAudioProcessor::getProgramName (int index)
{
    if (index >= 1 && index < numPrograms)
        return factoryPrograms[static_cast<size_t> (index - 1)].name;

    return "Default";
}

void NerioReverbAudioProcessor::changeProgramName (int, const juce::String&)
{
    // Factory program names are fixed.
}

void NerioReverbAudioProcessor::applyFactoryProgram (juce::AudioProcessorValueTreeState& tree, int row, bool keepMix)
{
    if (row < 0 || row >= static_cast<int> (factoryPrograms.size()))
        return;

    forEachProgramValue (factoryPrograms[static_cast<size_t> (row)], keepMix, [&tree] (const juce::String& id, float plainValue)
    {
        if (auto* parameter = tree.getParameter (id))
            setPlainValueNotifyingHost (*parameter, plainValue);
    });
}

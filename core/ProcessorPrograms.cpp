// The processor's program list: program 0 "Default" and the factory programs.

#include "core/FactoryPrograms.h"
#include "core/NerioReverbAudioProcessor.h"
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
    if (index == currentProgram || index < 0 || index >= getNumPrograms())
        return;

    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    {
        // A program is applied whole: a state load or an A/B switch on another
        // thread comes before or after it, never between its values.
        const juce::ScopedLock lock (stateLock);
        currentProgram = index;

        // Program 0 stands for whatever the user has set: only the index changes.
        if (index > 0)
        {
            const bool keepMix = mixLock;
            applyFactoryProgram (apvts, index - 1, keepMix);

            // Off the message thread the host hears of these values from the
            // next processing block, which must tell it what they are by then.
            const auto markForTheNextBlock = [this] (const juce::String& id, float)
            {
                if (auto* parameter = apvts.getParameter (id))
                    programAnnouncer.mark (*parameter);
            };

            if (! onMessageThread)
                forEachProgramValue (factoryPrograms[static_cast<size_t> (index - 1)], keepMix, markForTheNextBlock);
        }
    }

    // Off the message thread the caller is the host, through its program
    // parameter: it knows. Telling it from here would make the framework's
    // wrapper ask the host to re-read every value from its own message thread,
    // before the values have reached the host's controller.
    if (onMessageThread)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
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

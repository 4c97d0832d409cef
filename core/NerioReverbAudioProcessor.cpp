/*
 * Builds a processor whose main input and output are each mono or stereo, and whose parameter tree
 * and parameter source exist before the body sets both comparison slots to the live values. Each
 * block copies a mono input onto the second channel, records the host tempo, builds a parameter
 * snapshot, runs the engine and then announces any pending program change under the state lock.
 * The tail length is computed from the freeze, decay and band-ratio values.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "core/EngineSnapshot.h"
#include "core/ParameterTrees.h"
#include "core/Parameters.h"

#include <cmath>
#include <limits>

NerioReverbAudioProcessor::NerioReverbAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      parameterSource (apvts)
{
    // Slot B is a deep copy, so a later change to one slot's tree does not show up in the other.
    slotA = ParameterTrees (apvts).fromLiveValues();
    slotB = slotA.createCopy();
}

NerioReverbAudioProcessor::~NerioReverbAudioProcessor() = default;

const juce::String NerioReverbAudioProcessor::getName() const
{
    return NERIO_PRODUCT_NAME;
}

void NerioReverbAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void NerioReverbAudioProcessor::releaseResources()
{
}

void NerioReverbAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // With a single input channel, the second channel is filled from the first so the engine gets
    // the same signal on both sides. An empty or cleared buffer is skipped.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1
        && buffer.getNumSamples() > 0 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    double hostBpm = 0.0;
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm = *bpm;

    // Stored every block, so the message thread reads the latest tempo, or 0.0 when the host gave
    // none.
    lastHostBpm = hostBpm;

    const auto snapshot = parameterSource.read (hostBpm);
    engine.process (buffer, snapshot);

    // Last, so that what the host hears with this block is as fresh as it can be.
    programAnnouncer.announceMarked (stateLock);
}

double NerioReverbAudioProcessor::getTailLengthSeconds() const
{
    // A frozen tank rings for as long as freeze stays on: a host that stops
    // processing after the tail would cut the held sound.
    if (apvts.getRawParameterValue (ParameterIds::freeze)->load() > 0.5f)
        return std::numeric_limits<double>::infinity();

    const float decay = apvts.getRawParameterValue (ParameterIds::decay)->load();
    float largestRatio = 1.0f;
    for (auto* band : parameterSource.decayBands())
        largestRatio = std::max (largestRatio, band->load());

    // With decay 60 and a largest ratio of 4, this gives 240.5, which is capped at 120. With decay
    // 2 and every ratio below 1, largestRatio stays at 1.0 and the tail is 2.5 seconds.
    const float product = decay * largestRatio;
    const double tail = std::min (120.0, static_cast<double> (product) + 0.5);

    // A NaN parameter must not tell the host the tail is endless or undefined.
    return std::isfinite (tail) ? tail : 120.0;
}

bool NerioReverbAudioProcessor::acceptsMidi() const { return false; }
bool NerioReverbAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorParameter* NerioReverbAudioProcessor::getBypassParameter() const
{
    return apvts.getParameter (ParameterIds::bypass);
}

bool NerioReverbAudioProcessor::hasEditor() const { return true; }

bool NerioReverbAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    // A mono input may feed a stereo output, but a stereo input with a mono output is refused.
    return monoOrStereo (in) && monoOrStereo (out) && out.size() >= in.size();
}

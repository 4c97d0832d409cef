/*
 * Loads the built VST3 bundle through JUCE's VST3PluginFormat and wraps the single instance for
 * host-level tests, with free helpers that take apart and rebuild the host's saved state. The
 * constructor scans the bundle, requires exactly one plug-in class and creates the instance;
 * prepare must come before process, and the destructor releases resources only if prepare ran.
 * Parameters are looked up by display name among all hosted ones except the wrapper's program
 * parameter. The state helpers nest: the host's state is a binary XML document whose IComponent
 * child holds the plug-in chunk in base64, and that chunk starts with the processor's own wrapped
 * XML blob.
 */
#include "host/HostedPlugin.h"

#include <stdexcept>

namespace
{
    // The parameter identifier ('prst') that the framework's VST3 wrapper gives
    // the program-change parameter it adds for plug-ins with several programs.
    const juce::String wrapperProgramParameterId { static_cast<juce::uint32> (0x70727374) };

    std::runtime_error failure (const juce::String& what)
    {
        return std::runtime_error (what.toStdString());
    }
}

namespace nerio::test
{
    // NERIO_VST3_BINARY_DIR names the directory that holds the shared object, so two parent steps
    // reach the bundle's root.
    juce::File builtVst3Bundle()
    {
        // The shared object lives in <bundle>/Contents/<arch>-linux.
        return juce::File (NERIO_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    }

    HostedPlugin::HostedPlugin (double rate, int block)
        : sampleRate (rate), blockSize (block)
    {
        const auto bundle = builtVst3Bundle();
        if (! bundle.isDirectory())
            throw failure ("no VST3 bundle at " + bundle.getFullPathName());

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        // Both zero and several classes are rejected, with the count in the message.
        if (found.size() != 1)
            throw failure ("expected one plug-in class in " + bundle.getFullPathName() + ", found "
                           + juce::String (found.size()));

        pluginDescription = *found[0];

        juce::String error;
        plugin = format.createInstanceFromDescription (pluginDescription, sampleRate, blockSize, error);
        if (plugin == nullptr)
            throw failure ("could not create the plug-in: " + error);
    }

    HostedPlugin::~HostedPlugin()
    {
        // releaseResources is called only after prepareToPlay has run, so an instance that was
        // never prepared is not told to release.
        if (plugin != nullptr && prepared)
            plugin->releaseResources();
    }

    juce::AudioProcessorParameter* HostedPlugin::programParameter() const
    {
        // Only parameters of JUCE's hosted type carry an identifier to compare; any other kind is
        // passed over, and nullptr is returned when none matches.
        for (auto* p : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID() == wrapperProgramParameterId)
                    return p;
        return nullptr;
    }

    std::vector<juce::AudioProcessorParameter*> HostedPlugin::ownParameters() const
    {
        std::vector<juce::AudioProcessorParameter*> own;
        const auto* program = programParameter();
        // When there is no program parameter, `program` is nullptr and every parameter is kept.
        for (auto* p : plugin->getParameters())
            if (p != program)
                own.push_back (p);
        return own;
    }

    juce::AudioProcessorParameter* HostedPlugin::parameter (const juce::String& name) const
    {
        // Names are compared at up to 1024 characters, and the first match in host order wins.
        for (auto* p : ownParameters())
            if (p->getName (1024) == name)
                return p;
        return nullptr;
    }

    void HostedPlugin::setParameter (const juce::String& name, float normalisedValue)
    {
        auto* p = parameter (name);
        if (p == nullptr)
            throw failure ("no parameter named " + name);
        p->setValueNotifyingHost (normalisedValue);
    }

    void HostedPlugin::prepare()
    {
        // The rate and block size are set before prepareToPlay, so the instance reports them while
        // it prepares.
        plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
        prepared = true;
    }

    void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        // A 1200-sample buffer with a block size of 512 runs as blocks of 512, 512 and 176; an
        // empty buffer runs no block at all.
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, buffer.getNumSamples() - start);
            // The block refers into the caller's channels from `start` on, so the plug-in
            // processes the buffer in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            plugin->processBlock (block, midi);
            // MIDI is cleared between blocks, so anything the plug-in wrote into it is not fed
            // back in with the next block.
            midi.clear();
        }
    }

    juce::MemoryBlock HostedPlugin::saveState()
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        return state;
    }

    void HostedPlugin::loadState (const juce::MemoryBlock& hostState)
    {
        plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    }

    juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;
        // Returns an empty block when the state is not JUCE's binary XML or has no IComponent
        // child.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());
        return chunk;
    }

    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        auto* component = xml->getChildByName ("IComponent");
        // The old text is removed first, so the element ends up holding only the new base64 text.
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    std::unique_ptr<juce::XmlElement> processorState (const juce::MemoryBlock& chunk)
    {
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    juce::MemoryBlock withProcessorBlob (const juce::MemoryBlock& chunk, const juce::MemoryBlock& blob)
    {
        // Reads a 4-byte little-endian length at offset 4 and takes the leading blob as 8 header
        // bytes plus that many text bytes plus one terminating byte. For example, a length of 100
        // means the first 109 bytes are dropped and everything after them is appended behind
        // `blob`.
        const auto textLength = static_cast<size_t> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4));
        const auto oldBlobSize = 8 + textLength + 1;

        auto result = blob;
        result.append (static_cast<const char*> (chunk.getData()) + oldBlobSize, chunk.getSize() - oldBlobSize);
        return result;
    }
}

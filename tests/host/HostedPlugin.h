#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nerio::test
{
    /** The built "Nerio Reverb.vst3" bundle of this build tree. */
    juce::File builtVst3Bundle();

    /** One instance of the built VST3 plug-in, found and created through JUCE's
        own VST3 host classes exactly as a host would do it. Message thread only.

        The fixture of every host-level test: it owns the format, the plug-in's
        description and the instance, and tells the plug-in's own parameters
        apart from the program parameter that the framework's VST3 wrapper adds
        once the plug-in has more than one program. */
    class HostedPlugin
    {
    public:
        /** Scans the bundle and creates an instance; throws std::runtime_error
            with the reason when either fails. */
        explicit HostedPlugin (double sampleRate = 48000.0, int blockSize = 512);
        ~HostedPlugin();

        HostedPlugin (const HostedPlugin&) = delete;
        HostedPlugin& operator= (const HostedPlugin&) = delete;

        const juce::PluginDescription& description() const noexcept { return pluginDescription; }
        juce::AudioPluginInstance& instance() noexcept { return *plugin; }

        /** The wrapper's program-change parameter, or nullptr while the plug-in
            has only one program. */
        juce::AudioProcessorParameter* programParameter() const;

        /** Every hosted parameter except the wrapper's program parameter, in host order. */
        std::vector<juce::AudioProcessorParameter*> ownParameters() const;

        /** The own parameter with this display name, or nullptr. */
        juce::AudioProcessorParameter* parameter (const juce::String& name) const;

        /** Sets a parameter the way a host's automation does (normalised value). */
        void setParameter (const juce::String& name, float normalisedValue);

        /** Activates the plug-in at the construction rate and block size. */
        void prepare();

        /** Runs the whole buffer through the plug-in in place, in blocks of at
            most the prepared size, as a host's audio thread would. */
        void process (juce::AudioBuffer<float>& buffer);

        /** The host's saved state of the plug-in (its own chunk inside the host's document). */
        juce::MemoryBlock saveState();

        /** Restores a host's saved state, as a host reopening a session does. */
        void loadState (const juce::MemoryBlock& hostState);

        double getSampleRate() const noexcept { return sampleRate; }
        int getBlockSize() const noexcept { return blockSize; }

    private:
        double sampleRate;
        int blockSize;
        bool prepared = false;
        juce::VST3PluginFormat format;
        juce::PluginDescription pluginDescription;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };

    /** The plug-in's own chunk inside the host's saved state. */
    juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState);

    /** The host's saved state with the plug-in's chunk replaced. */
    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk);

    /** The processor's state document at the start of a chunk. */
    std::unique_ptr<juce::XmlElement> processorState (const juce::MemoryBlock& chunk);

    /** A chunk with its processor state replaced by `blob`, a complete wrapped
        state of any content; what the framework appends after it stays. */
    juce::MemoryBlock withProcessorBlob (const juce::MemoryBlock& chunk, const juce::MemoryBlock& blob);
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

/** Tells the host once more, from the message thread, about parameter values
    that were set on another thread.

    The framework's VST3 wrapper passes a value change to the host's controller
    only when it happens on the message thread; from any other thread the value
    waits for the next audio block's output, which a host need not read. A host
    may choose a program from its own thread, so without this its controls keep
    the old values. Re-announcing changes nothing the audio hears: the values
    are already set, and each is sent as the parameter now holds it.

    Lives and dies with its processor; a pending announcement is dropped on
    destruction, as the parameter tree's own timer is. */
class ParameterAnnouncer : private juce::AsyncUpdater
{
public:
    explicit ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce);
    ~ParameterAnnouncer() override;

    /** Marks a parameter to be announced. Any thread; lock- and allocation-free. */
    void mark (const juce::AudioProcessorParameter& parameter) noexcept;

    /** Announces the marked parameters from the message thread, soon. Any thread. */
    void announceLater();

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    std::atomic<std::uint64_t> marked { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterAnnouncer)
};

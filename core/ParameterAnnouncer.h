#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

/** Makes the host's last word on a parameter, after a change made on a host
    thread, the value the parameter holds.

    The framework's VST3 wrapper tells the host's controller of a value change
    at once only on the plug-in's message thread. A change on any other thread
    (a program the host chooses from its own UI thread while no editor has
    attached the plug-in to the host's run loop) waits in the wrapper and goes
    out as an output parameter change of the next processing block: the channel
    VST3 gives a processor for its own changes, on the audio thread, from which
    the host updates its controls and, on its UI thread, the controller.

    The wrapper keeps the value it was handed, not the parameter, and it hears
    nothing while the host loads a state. A load, an A/B switch or a host edit
    between the change and the next block would leave the old value waiting,
    and the host would write it back into the controller and the processor. So
    each parameter such a change set is marked, and the next block hands the
    wrapper the value every marked parameter holds then, which replaces the
    waiting one. Nothing here calls the host or runs on a thread of its own. */
class ParameterAnnouncer
{
public:
    explicit ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce) noexcept;

    /** Marks a parameter set on a thread other than the message thread. Any
        thread; lock- and allocation-free. */
    void mark (const juce::AudioProcessorParameter& parameter) noexcept;

    /** Sends the current value of every marked parameter to the processor's
        listeners (the wrapper among them) and clears the marks, while holding
        `lock`, the lock under which state loads, A/B switches and programs set
        their values: none of them comes between the reading and the sending.
        When the lock is busy nothing is sent and the marks wait for the next
        call. For the end of a processing block: never waits, allocation-free. */
    void announceMarked (juce::CriticalSection& lock) noexcept;

private:
    juce::AudioProcessor& processor;
    std::atomic<std::uint64_t> marked { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterAnnouncer)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

/** Keeps track, until the next processing block, of the parameters that a
    program the host chose has set, and makes the host's last word on each of
    them the value the parameter holds.

    The framework's VST3 wrapper tells the host's controller of a value change
    at once only on the plug-in's message thread. A change on any other thread
    (a program the host chooses from its own UI thread while no editor has
    attached the plug-in to the host's run loop) waits in the wrapper and goes
    out as an output parameter change of the next processing block, which the
    host copies into its own record of the values. The wrapper keeps the value
    it was handed, not the parameter, and it hears nothing while the host loads
    a state: a load, an A/B switch or a host edit between the change and the
    next block would leave the old value waiting, and the host would write it
    back into the controller and the processor. So the next block hands the
    wrapper the value each such parameter holds then, which replaces it.

    The host's controls were told the program's values while it chose it
    (HostControls), and a host may keep them for its next block and send them
    to the processor then. A state load before that block tells the controls
    again, from the marks, so that the loaded values follow. Nothing here
    calls the host or runs on a thread of its own. */
class ParameterAnnouncer
{
public:
    explicit ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce) noexcept;

    /** Marks a parameter that a program the host chose has set and told the
        host's controls of; `waitsInWrapper` when it was set off the message
        thread. Any thread; lock- and allocation-free. */
    void mark (const juce::AudioProcessorParameter& parameter, bool waitsInWrapper) noexcept;

    /** Calls `use` with every parameter marked since the last block, marks
        kept. For a state load, under the state lock. */
    template <typename Use>
    void forEachMarked (Use&& use) const
    {
        const auto marks = told.load();
        const auto& parameters = processor.getParameters();
        for (int index = 0; index < juce::jmin (maxMarks, parameters.size()); ++index)
            if (((marks >> index) & 1u) != 0)
                use (*parameters[index]);
    }

    /** Sends the current value of every parameter that waits in the wrapper to
        the processor's listeners (the wrapper among them) and clears all marks,
        while holding `lock`, the lock under which state loads, A/B switches and
        programs set their values: none of them comes between the reading and
        the sending. When the lock is busy nothing happens and the marks wait
        for the next call. For the end of a processing block: never waits,
        allocation-free. */
    void announceMarked (juce::CriticalSection& lock) noexcept;

    /** Parameters beyond this index are never marked. */
    static constexpr int maxMarks = 64;

private:
    juce::AudioProcessor& processor;
    std::atomic<std::uint64_t> told { 0 }, waiting { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterAnnouncer)
};

/*
 * Keeps two 64-bit atomic masks, one bit per parameter index: one for parameters a host-chosen
 * program set, one for those whose value waits in the wrapper. At the end of a block,
 * announceMarked resends the current values of the waiting ones, and only if it gets the lock;
 * otherwise both masks stay set for the next block.
 */
#include "core/ParameterAnnouncer.h"

#include <algorithm>

ParameterAnnouncer::ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce) noexcept
    : processor (processorToAnnounce)
{
}

void ParameterAnnouncer::mark (const juce::AudioProcessorParameter& parameter, bool waitsInWrapper) noexcept
{
    const auto index = parameter.getParameterIndex();
    jassert (index >= 0 && index < maxMarks);

    // A shift by 64 or more is undefined, so an out-of-range index returns here even where jassert
    // does nothing.
    if (index < 0 || index >= maxMarks)
        return;

    // Index 5 gives bit 0x20; fetch_or keeps bits other threads set meanwhile.
    const auto bit = std::uint64_t { 1 } << index;
    told.fetch_or (bit);
    if (waitsInWrapper)
        waiting.fetch_or (bit);
}

void ParameterAnnouncer::announceMarked (juce::CriticalSection& lock) noexcept
{
    if (told.load (std::memory_order_relaxed) == 0)
        return;

    const juce::ScopedTryLock tryLock (lock);
    if (! tryLock.isLocked())
        return;

    // A mark set after these exchanges belongs to a value set after them too;
    // the next block announces that one.
    told.exchange (0);
    const auto toAnnounce = waiting.exchange (0);
    const auto& parameters = processor.getParameters();

    for (int index = 0; index < std::min (maxMarks, parameters.size()); ++index)
        if (((toAnnounce >> index) & 1u) != 0)
            if (auto* parameter = parameters[index])
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

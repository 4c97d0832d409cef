#include "core/ParameterAnnouncer.h"

#include <algorithm>

namespace
{
    constexpr int maxAnnouncedParameters = 64;
}

ParameterAnnouncer::ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce) noexcept
    : processor (processorToAnnounce)
{
}

void ParameterAnnouncer::mark (const juce::AudioProcessorParameter& parameter) noexcept
{
    const auto index = parameter.getParameterIndex();
    jassert (index >= 0 && index < maxAnnouncedParameters);

    if (index >= 0 && index < maxAnnouncedParameters)
        marked.fetch_or (std::uint64_t { 1 } << index);
}

void ParameterAnnouncer::announceMarked (juce::CriticalSection& lock) noexcept
{
    if (marked.load (std::memory_order_relaxed) == 0)
        return;

    const juce::ScopedTryLock tryLock (lock);
    if (! tryLock.isLocked())
        return;

    // A mark set after this exchange belongs to a value set after it too; the
    // next block announces that one.
    const auto toAnnounce = marked.exchange (0);
    const auto& parameters = processor.getParameters();

    for (int index = 0; index < std::min (maxAnnouncedParameters, parameters.size()); ++index)
        if (((toAnnounce >> index) & 1u) != 0)
            if (auto* parameter = parameters[index])
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

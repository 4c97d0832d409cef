#include "core/ParameterAnnouncer.h"

#include <algorithm>

namespace
{
    constexpr int maxParameters = 64;
}

ParameterAnnouncer::ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce)
    : processor (processorToAnnounce)
{
}

ParameterAnnouncer::~ParameterAnnouncer()
{
    cancelPendingUpdate();
}

void ParameterAnnouncer::mark (const juce::AudioProcessorParameter& parameter) noexcept
{
    const auto index = parameter.getParameterIndex();
    jassert (index >= 0 && index < maxParameters);

    if (index >= 0 && index < maxParameters)
        marked.fetch_or (std::uint64_t { 1 } << index);
}

void ParameterAnnouncer::announceLater()
{
    triggerAsyncUpdate();
}

void ParameterAnnouncer::handleAsyncUpdate()
{
    const auto toAnnounce = marked.exchange (0);
    const auto& parameters = processor.getParameters();

    for (int index = 0; index < std::min (maxParameters, parameters.size()); ++index)
        if ((toAnnounce >> index) & 1u)
            if (auto* parameter = parameters[index])
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

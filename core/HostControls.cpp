// Only the interface declarations of the VST3 SDK that the framework carries:
// the calls go through the host's own object, and nothing here needs an
// interface identifier.
#include "core/HostControls.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
    Steinberg::Vst::IComponentHandler* asComponentHandler (Steinberg::FUnknown* object) noexcept
    {
        // The wrapper hands over the IComponentHandler the host gave it, as
        // its base interface, which it derives from alone.
        return static_cast<Steinberg::Vst::IComponentHandler*> (object);
    }
} // namespace

HostControls::~HostControls()
{
    setHandler (nullptr);
}

void HostControls::setHandler (Steinberg::FUnknown* newHandler) noexcept
{
    if (newHandler != nullptr)
        newHandler->addRef();

    if (auto* old = handler.exchange (newHandler))
        old->release();
}

void HostControls::tell (const juce::AudioProcessorParameter& parameter) const
{
    tell (parameter, parameter.getValue());
}

void HostControls::tell (const juce::AudioProcessorParameter& parameter, float normalisedValue) const
{
    auto* host = asComponentHandler (handler.load());
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    if (host == nullptr || withId == nullptr)
        return;

    const auto id = static_cast<Steinberg::Vst::ParamID> (vst3IdFor (withId->getParameterID()));
    host->beginEdit (id);
    host->performEdit (id, static_cast<Steinberg::Vst::ParamValue> (normalisedValue));
    host->endEdit (id);
}

std::uint32_t HostControls::vst3IdFor (const juce::String& parameterId) noexcept
{
    return static_cast<std::uint32_t> (parameterId.hashCode()) & 0x7fffffffu;
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

/** The host's own controls of a VST3 instance, reached through the component
    handler that the host gave the plug-in's controller.

    A host that sets the program parameter holds its controls where they were:
    the program's values reach it only as the output parameter changes of the
    next block, which a host may keep apart from its controls (Ardour copies
    them into its own record of the values and moves no control). A host moves
    its controls for a plug-in's own edit: beginEdit, performEdit and endEdit
    on its component handler. Those calls belong on the host's UI thread, and
    the thread that set the program, inside the host's own call, is that
    thread: so the values are told there, before the host's call returns, and
    the host takes them in the order it made its calls. A load or an edit the
    host makes after the program comes after them.

    Nothing here calls the host unless the VST3 wrapper handed over a handler;
    the standalone application and other formats never do. */
class HostControls
{
public:
    HostControls() = default;
    ~HostControls();

    /** The host's component handler as the framework's VST3 wrapper hands it
        over when the controller and the component are connected; nullptr
        forgets it. Holds a reference until replaced or destroyed. */
    void setHandler (Steinberg::FUnknown* handler) noexcept;

    /** Tells the host's controls the value `parameter` holds now, as an edit
        of its own (beginEdit, performEdit, endEdit), on the calling thread.
        Only for a thread the host allows, inside one of its calls that set
        the value: never the audio thread, never a thread of the plug-in's. */
    void tell (const juce::AudioProcessorParameter& parameter) const;

    /** The same with the normalised value to tell, for a caller that knows
        what it set while the parameter itself may already hold something
        else: a block of the host's own may change it on another thread. */
    void tell (const juce::AudioProcessorParameter& parameter, float normalisedValue) const;

    /** The number the framework's VST3 wrapper gives the host for a parameter
        with this identifier (its default settings: a hash, kept positive). */
    static std::uint32_t vst3IdFor (const juce::String& parameterId) noexcept;

private:
    std::atomic<Steinberg::FUnknown*> handler { nullptr };

    JUCE_DECLARE_NON_COPYABLE (HostControls)
};

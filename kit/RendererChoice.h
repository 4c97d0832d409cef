#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace loom5::ui
{
    /** The renderer of an editor's native window, chosen once when the window
        exists: the framework's software renderer, unless
        "LOOM5_ENABLE_NATIVE_RENDERER" asks for the native one and
        "LOOM5_FORCE_SOFTWARE_RENDERER" does not overrule it. */
    struct RendererChoice
    {
        /** Makes the choice for the component's native window; true when it
            was made by this call. Without a window yet, the next call tries
            again; once made, later calls do nothing. */
        bool applyTo (juce::Component& component);

        /** The choice has been made for this owner. */
        bool applied = false;
    };

    /** Whether the environment asks for the native renderer. */
    bool nativeRendererRequested();

    /** The index in engines of the renderer to use, or -1 when the window
        should keep its default: the native engine when asked for and offered,
        otherwise the software one when offered. */
    int chooseRenderingEngine (const juce::StringArray& engines, bool native);
} // namespace loom5::ui

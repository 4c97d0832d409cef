/*
 * Picks a rendering engine for a component's native window from those its peer offers, steered by
 * two environment variables. It sets applied once a window survives the switch, so later calls
 * leave that window alone.
 */
#include "kit/RendererChoice.h"

#include "platform/PosixFiles.h"

namespace loom5::ui
{
    bool nativeRendererRequested()
    {
        // The force variable is checked first: when it reads nonzero, the enable variable is never
        // consulted.
        if (tessan::platform::readEnvironmentInteger ("LOOM5_FORCE_SOFTWARE_RENDERER") != 0)
            return false;

        return tessan::platform::readEnvironmentInteger ("LOOM5_ENABLE_NATIVE_RENDERER") != 0;
    }

    int chooseRenderingEngine (const juce::StringArray& engines, bool native)
    {
        if (native)
        {
            // Direct2D is tried before the CoreGraphics name, and the first one the peer lists
            // wins. With neither listed, -1 leaves the window's default engine.
            for (const auto* name : { "Direct2D", "CoreGraphics Renderer" })
                if (const auto index = engines.indexOf (name); index >= 0)
                    return index;

            return -1;
        }

        // indexOf gives -1 when the peer does not list the software engine, and the caller then
        // changes nothing.
        return engines.indexOf ("Software Renderer");
    }

    bool RendererChoice::applyTo (juce::Component& component)
    {
        if (applied)
            return false;

        auto* peer = component.getPeer();

        if (peer == nullptr)
            return false;

        const auto index = chooseRenderingEngine (peer->getAvailableRenderingEngines(), nativeRendererRequested());

        if (index >= 0)
            peer->setCurrentRenderingEngine (index);

        // Switching engines may recreate the window; the choice counts only
        // when a window is still there.
        if (component.getPeer() == nullptr)
            return false;

        applied = true;
        return true;
    }
} // namespace loom5::ui

// The framework's own X connection and its Xlib entry points: the hints go to
// the window on the connection that made it, under the framework's lock.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/WindowSizeHints.h"

#if JUCE_LINUX || JUCE_BSD
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#endif

namespace nerio::ui
{
    void setWindowSizeHints ([[maybe_unused]] juce::ComponentPeer& peer, [[maybe_unused]] const WindowSizeHints& hints)
    {
#if JUCE_LINUX || JUCE_BSD
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
        if (display == nullptr || window == 0)
            return;

        // The window manager reads physical pixels.
        const auto factor = peer.getPlatformScaleFactor();
        const auto physical = [factor] (int logical)
        { return std::max (1, (int) std::lround (logical * factor)); };
        const auto bounds = peer.getBounds();

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        auto* sizeHints = x->xAllocSizeHints();
        if (sizeHints == nullptr)
            return;

        // What the framework itself writes, so that a window not yet mapped
        // still opens where and as large as it asked.
        sizeHints->flags = USPosition | USSize | PMinSize | PMaxSize;
        sizeHints->x = (int) std::lround (bounds.getX() * factor);
        sizeHints->y = (int) std::lround (bounds.getY() * factor);
        sizeHints->width = physical (bounds.getWidth());
        sizeHints->height = physical (bounds.getHeight());
        sizeHints->min_width = physical (hints.minimum.x);
        sizeHints->min_height = physical (hints.minimum.y);
        sizeHints->max_width = physical (hints.maximum.x);
        sizeHints->max_height = physical (hints.maximum.y);

        if (hints.aspect.x > 0 && hints.aspect.y > 0)
        {
            // The base size is taken off before the aspect is compared.
            sizeHints->flags |= PBaseSize | PAspect;
            sizeHints->base_width = (int) std::lround (hints.fixedParts.x * factor);
            sizeHints->base_height = (int) std::lround (hints.fixedParts.y * factor);
            sizeHints->min_aspect.x = sizeHints->max_aspect.x = hints.aspect.x;
            sizeHints->min_aspect.y = sizeHints->max_aspect.y = hints.aspect.y;
        }

        x->xSetWMNormalHints (display, window, sizeHints);
        x->xFree (sizeHints);
        x->xFlush (display);
#endif
    }
} // namespace nerio::ui

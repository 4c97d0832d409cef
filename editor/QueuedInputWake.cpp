// The framework's own X connection, its Xlib entry points and its lock.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/QueuedInputWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xproto.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace nerio::ui
{
#if JUCE_LINUX || JUCE_BSD
    namespace
    {
        /** Xlib's conversion of an event off the wire into a queued XEvent,
            one per event type; it runs for every event Xlib queues. */
        using WireToEvent = Bool (*) (::Display*, ::XEvent*, ::xEvent*);
        using SetWireToEvent = WireToEvent (*) (::Display*, int, WireToEvent);

        /** The core event types, KeyPress (2) up to MappingNotify (34): the
            framework's headers take the X names away. Extensions own the
            numbers above and may claim them at any time. */
        constexpr int firstCoreEvent = 2;
        constexpr int lastCoreEvent = 34;

        /** What the conversion hook needs: written on the message thread
            before the hook goes in and after it comes out, read under
            Xlib's display lock by whichever thread queues an event. */
        struct Hook
        {
            std::array<WireToEvent, LASTEvent> previous {};
            std::atomic<int> descriptor { -1 };
            std::atomic<bool> woken { false };
        };

        Hook hook;

        Bool noteQueuedEvent (::Display* display, ::XEvent* event, ::xEvent* wire)
        {
            const auto queued = hook.previous[(size_t) (wire->u.u.type & 0x7f)] (display, event, wire);

            // One wake until the callback has run: a burst of motion events
            // makes one write, not hundreds.
            if (queued && ! hook.woken.exchange (true))
            {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = ::write (hook.descriptor.load(), &one, sizeof (one));
            }
            return queued;
        }

        /** Xlib's setter, from the copy of Xlib the framework loaded; null
            where it is not loaded. */
        SetWireToEvent findSetWireToEvent()
        {
            static const auto setter = []() -> SetWireToEvent
            {
                auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
                if (library == nullptr)
                    return nullptr;
                auto* found = reinterpret_cast<SetWireToEvent> (::dlsym (library, "XESetWireToEvent"));
                ::dlclose (library); // the framework's own reference keeps it loaded
                return found;
            }();
            return setter;
        }
    } // namespace

    std::shared_ptr<QueuedInputWake> QueuedInputWake::getShared()
    {
        static std::weak_ptr<QueuedInputWake> shared;

        if (auto existing = shared.lock())
            return existing;

        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        auto* setWireToEvent = findSetWireToEvent();
        if (display == nullptr || setWireToEvent == nullptr)
            return nullptr;

        const auto descriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (descriptor < 0)
            return nullptr;

        std::shared_ptr<QueuedInputWake> made (new QueuedInputWake());
        made->display = display;
        made->descriptor = descriptor;
        hook.descriptor = descriptor;
        hook.woken = false;

        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            for (int type = firstCoreEvent; type <= lastCoreEvent; ++type)
            {
                // Ours may still be in where another conversion went in over
                // it when the last wake went: it must not become its own previous.
                const auto current = setWireToEvent (display, type, noteQueuedEvent);
                if (current != noteQueuedEvent)
                    hook.previous[(size_t) type] = current;
            }
        }

        // A run loop calls back for every descriptor ready at once, and an
        // earlier callback may delete the last editor: a callback already due
        // then finds no wake, never a freed one.
        juce::LinuxEventLoop::registerFdCallback (descriptor, [weak = std::weak_ptr<QueuedInputWake> (made)] (int)
                                                  {
                                                      if (const auto alive = weak.lock())
                                                          alive->handOver();
                                                  });
        shared = made;

        // Events queued before the hook went in wait too.
        hook.woken = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
        return made;
    }

    QueuedInputWake::~QueuedInputWake()
    {
        juce::LinuxEventLoop::unregisterFdCallback (descriptor);

        if (auto* setWireToEvent = findSetWireToEvent())
        {
            auto* x = static_cast<::Display*> (display);
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            for (int type = firstCoreEvent; type <= lastCoreEvent; ++type)
            {
                // A conversion put in after ours stays: taking it out would
                // take out whoever put it in.
                const auto current = setWireToEvent (x, type, hook.previous[(size_t) type]);
                if (current != noteQueuedEvent)
                    setWireToEvent (x, type, current);
            }
        }

        hook.descriptor = -1;
        ::close (descriptor);
    }

    void QueuedInputWake::handOver()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (descriptor, &count, sizeof (count));
        hook.woken = false;

        auto* x = static_cast<::Display*> (display);
        int queued = 0;
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            queued = juce::X11Symbols::getInstance()->xEventsQueued (x, QueuedAlready);
        }

        // The framework's own callback reads and handles everything queued,
        // as if the socket had woken the loop.
        if (queued > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (x));
    }
#else
    std::shared_ptr<QueuedInputWake> QueuedInputWake::getShared() { return nullptr; }
    QueuedInputWake::~QueuedInputWake() = default;
    void QueuedInputWake::handOver() {}
#endif
} // namespace nerio::ui

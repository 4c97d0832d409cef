#include "editor/MinimisedWindowWatch.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>

// The X headers come last: their macros (None, Bool, Status) break the
// framework's headers.
#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace nerio::ui
{
#if JUCE_LINUX
    namespace
    {
        /** Errors of the requests made on one connection while it lives are
            counted instead of reaching the process's error handler (the
            framework's, a host's, or Xlib's own, which ends the process): a
            followed window may go at any moment, or not be on the server
            yet. It syncs before it ends, so every error of its requests
            arrives while it lives. A trap inside a trap leaves the outer one
            in place. */
        class XErrorTrap
        {
        public:
            explicit XErrorTrap (::Display* d) : display (d)
            {
                if (depth++ > 0)
                    return;

                trapped = d;
                errors = 0;
                previous = ::XSetErrorHandler (&handle);
            }

            ~XErrorTrap()
            {
                ::XSync (display, False);
                if (--depth > 0)
                    return;

                ::XSetErrorHandler (previous);
                trapped = nullptr;
            }

            XErrorTrap (const XErrorTrap&) = delete;
            XErrorTrap& operator= (const XErrorTrap&) = delete;

        private:
            static int handle (::Display* d, XErrorEvent* event)
            {
                if (d == trapped)
                {
                    ++errors;
                    return 0;
                }

                return previous != nullptr ? previous (d, event) : 0;
            }

            ::Display* display;

            // Message thread only, like every request on the connection.
            static inline int depth = 0;
            static inline ::Display* trapped = nullptr;
            static inline int errors = 0;
            static inline XErrorHandler previous = nullptr;
        };
    } // namespace

    /** The process's own X connection for window-state notices: opened by the
        first watch, closed with the last, read on the message thread whenever
        its socket has something (the framework's event loop calls back). Only
        property and structure notices of the followed windows come in on it. */
    class MinimisedWindowWatch::Connection : public std::enable_shared_from_this<Connection>
    {
    public:
        static std::shared_ptr<Connection> getShared()
        {
            // Message thread only, like every watch.
            static std::weak_ptr<Connection> shared;

            if (auto existing = shared.lock())
                return existing;

            auto made = std::make_shared<Connection>();
            if (made->display == nullptr)
                return nullptr;

            shared = made;
            return made;
        }

        Connection()
        {
            display = ::XOpenDisplay (nullptr);
            if (display == nullptr)
                return;

            wmState = ::XInternAtom (display, "WM_STATE", False);
            juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int)
                                                      { readEvents(); });
        }

        ~Connection()
        {
            if (display == nullptr)
                return;

            juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
            ::XCloseDisplay (display);
        }

        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        void add (MinimisedWindowWatch& watch) { watches.push_back (&watch); }
        void remove (MinimisedWindowWatch& watch) { watches.erase (std::remove (watches.begin(), watches.end(), &watch), watches.end()); }

        /** Handles every notice already here. A read takes a round trip that
            pulls later notices into Xlib's queue, where a wait on the socket
            would never see them: so this goes on until the queue is empty,
            and it runs after every read made outside it too. */
        void readEvents()
        {
            if (reading)
                return; // the loop that runs goes on until the queue is empty

            const auto keepAlive = shared_from_this(); // the last watch may go in a callback
            reading = true;

            while (::XPending (display) > 0)
            {
                XEvent event;
                ::XNextEvent (display, &event);

                const auto isStateChange = event.type == PropertyNotify && event.xproperty.atom == wmState;
                const auto movedElsewhere = event.type == ReparentNotify || event.type == DestroyNotify;
                if (! isStateChange && ! movedElsewhere)
                    continue;

                // A callback may remove watches: each is looked up again before use.
                const auto current = watches;
                for (auto* watch : current)
                {
                    if (std::find (watches.begin(), watches.end(), watch) == watches.end() || ! watch->follows (event.xany.window))
                        continue;

                    if (movedElsewhere)
                        watch->follow();
                    else
                        watch->readState();
                }
            }

            reading = false;
        }

        /** Whether the window manager marks the window iconic (minimised).
            Inside an XErrorTrap: the window may be gone. */
        bool isIconic (::Window window) const
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;

            const auto read = ::XGetWindowProperty (display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &remaining, &data) == Success;
            const auto iconic = read && data != nullptr && type == wmState && format == 32 && count > 0
                                && reinterpret_cast<const long*> (data)[0] == IconicState;

            if (data != nullptr)
                ::XFree (data);

            return iconic;
        }

        ::Display* display = nullptr;
        Atom wmState = 0;

    private:
        std::vector<MinimisedWindowWatch*> watches;
        bool reading = false;
    };

    /** Tries again to follow a window that was not on the server yet (its
        maker had not sent it), until it is, for a few seconds at most. */
    struct MinimisedWindowWatch::Retry : private juce::Timer
    {
        explicit Retry (MinimisedWindowWatch& w) : watch (w) { startTimer (50); }
        ~Retry() override { stopTimer(); }

        void timerCallback() override
        {
            if (watch.follow() || ++attempts >= 100)
                stopTimer();

            watch.connection->readEvents();
        }

        MinimisedWindowWatch& watch;
        int attempts = 0;
    };

    MinimisedWindowWatch::MinimisedWindowWatch (void* nativeWindow, std::function<void()> onChangeToUse)
        : connection (Connection::getShared()),
          window ((unsigned long) reinterpret_cast<std::uintptr_t> (nativeWindow)),
          onChange (std::move (onChangeToUse))
    {
        if (connection == nullptr || window == 0)
            return;

        connection->add (*this);

        // Quietly: the owner asks once it has made this watch.
        if (followAncestors())
        {
            const XErrorTrap trap (connection->display);
            minimised = std::any_of (ancestors.begin(), ancestors.end(), [this] (unsigned long w)
                                     { return connection->isIconic (w); });
        }
        else
        {
            retry = std::make_unique<Retry> (*this);
        }

        // The reads above may have pulled notices into the queue.
        connection->readEvents();
    }

    MinimisedWindowWatch::~MinimisedWindowWatch()
    {
        retry.reset();

        // The windows stay selected on the connection: another watch may
        // follow them too, and the connection closes with the last watch.
        if (connection != nullptr)
            connection->remove (*this);
    }

    bool MinimisedWindowWatch::follow()
    {
        if (! followAncestors())
            return false;

        readState();
        return true;
    }

    bool MinimisedWindowWatch::followAncestors()
    {
        auto* display = connection->display;
        const XErrorTrap trap (display);
        ancestors.clear();

        // Listen before reading, so no change falls between the two. The
        // tree query is a round trip: a window that is not there fails it.
        auto current = (::Window) window;
        for (int depth = 0; current != 0 && depth < 64; ++depth)
        {
            ::XSelectInput (display, current, PropertyChangeMask | StructureNotifyMask);

            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            const auto queried = ::XQueryTree (display, current, &root, &parent, &children, &count) != 0;
            if (children != nullptr)
                ::XFree (children);

            if (! queried)
                break;

            ancestors.push_back (current);
            if (parent == root)
                break;

            current = parent;
        }

        return ! ancestors.empty();
    }

    void MinimisedWindowWatch::readState()
    {
        bool now = false;
        {
            const XErrorTrap trap (connection->display);
            now = std::any_of (ancestors.begin(), ancestors.end(), [this] (unsigned long w)
                               { return connection->isIconic (w); });
        }

        if (now == minimised)
            return;

        minimised = now;
        if (onChange)
            onChange();
    }

    bool MinimisedWindowWatch::follows (unsigned long w) const
    {
        return std::find (ancestors.begin(), ancestors.end(), w) != ancestors.end();
    }

#else
    // Elsewhere the framework's own answer costs nothing: nothing to follow.
    class MinimisedWindowWatch::Connection
    {
    };

    struct MinimisedWindowWatch::Retry
    {
    };

    MinimisedWindowWatch::MinimisedWindowWatch (void*, std::function<void()> onChangeToUse) : onChange (std::move (onChangeToUse)) {}
    MinimisedWindowWatch::~MinimisedWindowWatch() = default;
    bool MinimisedWindowWatch::follow() { return false; }
    bool MinimisedWindowWatch::followAncestors() { return false; }
    void MinimisedWindowWatch::readState() {}
    bool MinimisedWindowWatch::follows (unsigned long) const { return false; }
#endif
} // namespace nerio::ui

#include "editor/HiddenWindowWatch.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if JUCE_LINUX
#include <xcb/xcb.h>
#endif

namespace nerio::ui
{
#if JUCE_LINUX
    namespace
    {
        /** What XCB hands back (replies, errors, events): malloc'ed, freed here. */
        template <typename T>
        struct XcbFree
        {
            void operator() (T* p) const noexcept { std::free (p); }
        };

        template <typename T>
        using XcbPtr = std::unique_ptr<T, XcbFree<T>>;

        /** WM_STATE's value for a window shown as an icon (ICCCM). */
        constexpr std::uint32_t iconicState = 3;
    } // namespace

    /** The process's own X connection for window-state notices: opened by the
        first watch, closed with the last, read on the message thread whenever
        its socket has something (the framework's event loop, or a host's,
        calls back). Only map, structure and property notices of the followed
        windows come in on it. */
    class HiddenWindowWatch::Connection : public std::enable_shared_from_this<Connection>
    {
    public:
        static std::shared_ptr<Connection> getShared()
        {
            // Message thread only, like every watch.
            static std::weak_ptr<Connection> shared;

            if (auto existing = shared.lock())
                return existing;

            auto made = std::make_shared<Connection>();
            if (made->xcb == nullptr)
                return nullptr;

            // A run loop calls the callbacks of all descriptors ready at once
            // in turn, and an earlier one may delete the last watch: a
            // callback already due then finds no connection, never a freed one.
            made->fd = ::xcb_get_file_descriptor (made->xcb);
            juce::LinuxEventLoop::registerFdCallback (made->fd, [connection = made->weak_from_this()] (int)
                                                      { if (const auto alive = connection.lock()) alive->readEvents(); });
            shared = made;
            return made;
        }

        Connection()
        {
            auto* opened = ::xcb_connect (nullptr, nullptr);
            if (::xcb_connection_has_error (opened) != 0)
            {
                ::xcb_disconnect (opened);
                return;
            }

            xcb = opened;
            wmState = internAtom ("WM_STATE");
            wmProtocols = internAtom ("WM_PROTOCOLS");
            wmTakeFocus = internAtom ("WM_TAKE_FOCUS");
        }

        ~Connection()
        {
            if (xcb == nullptr)
                return;

            stopReading();
            ::xcb_disconnect (xcb);
        }

        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        void add (HiddenWindowWatch& watch) { watches.push_back (&watch); }
        void remove (HiddenWindowWatch& watch) { watches.erase (std::remove (watches.begin(), watches.end(), &watch), watches.end()); }

        /** Handles every notice already here: each watch that follows a window
            a notice names follows its windows afresh, once per batch. A reply
            pulls later notices into XCB's queue, where a wait on the socket
            would never see them: so this goes on until the queue is empty, and
            it runs after every reply taken outside it too. */
        void readEvents()
        {
            if (reading)
                return; // the loop that runs goes on until the queue is empty

            const auto keepAlive = shared_from_this(); // the last watch may go in a callback
            reading = true;

            for (;;)
            {
                std::vector<HiddenWindowWatch*> due;
                while (const XcbPtr<xcb_generic_event_t> event { ::xcb_poll_for_event (xcb) })
                {
                    if ((event->response_type & 0x7f) == XCB_FOCUS_IN)
                    {
                        keepFocusOffFrames (reinterpret_cast<const xcb_focus_in_event_t&> (*event).event);
                        continue;
                    }

                    const auto window = windowChanged (*event);
                    if (window == 0)
                        continue;

                    for (auto* watch : watches)
                        if (watch->follows (window) && std::find (due.begin(), due.end(), watch) == due.end())
                            due.push_back (watch);
                }

                if (due.empty())
                    break;

                // A callback may remove watches: each is looked up again before use.
                for (auto* watch : due)
                    if (std::find (watches.begin(), watches.end(), watch) != watches.end())
                        watch->follow();
            }

            // A connection the server closed would wake the loop for ever.
            if (::xcb_connection_has_error (xcb) != 0)
                stopReading();

            reading = false;
        }

        /** Listens to the window's state and structure notices (and to its
            focus, for a followed window itself) and finds its parent; false
            when the window is not there. */
        bool listenTo (xcb_window_t window, bool followed, xcb_window_t& parent)
        {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
                                       | (followed ? XCB_EVENT_MASK_FOCUS_CHANGE : 0u);
            const auto selectCookie = ::xcb_change_window_attributes_checked (xcb, window, XCB_CW_EVENT_MASK, &mask);
            const auto treeCookie = ::xcb_query_tree (xcb, window);

            // Both answers are always taken: an untaken one would stay queued.
            const XcbPtr<xcb_generic_error_t> selectError (::xcb_request_check (xcb, selectCookie));
            xcb_generic_error_t* treeError = nullptr;
            const XcbPtr<xcb_query_tree_reply_t> tree (::xcb_query_tree_reply (xcb, treeCookie, &treeError));
            const XcbPtr<xcb_generic_error_t> treeErrorOwner (treeError);

            if (selectError != nullptr || tree == nullptr)
                return false;

            parent = tree->parent == tree->root ? 0 : tree->parent;
            return true;
        }

        /** The framework focuses its window so that the focus falls back to
            the window's parent when the window goes. A window manager's frame
            is such a parent, and it destroys the frame as it withdraws the
            window: the framework, handling the window's loss of focus, then
            asks the server about the frame that just went, and that error
            reaches the process's handler (a host's, which may end the
            process). So once a followed window holds the focus, it holds it
            with the pointer's root as its fallback, and the framework then
            asks nothing when it goes. Only while the window really holds the
            focus: never takes it from another window. */
        void keepFocusOffFrames (xcb_window_t window)
        {
            if (std::none_of (watches.begin(), watches.end(), [window] (const HiddenWindowWatch* w)
                              { return w->window == window; }))
                return;

            xcb_generic_error_t* error = nullptr;
            const XcbPtr<xcb_get_input_focus_reply_t> focus (::xcb_get_input_focus_reply (xcb, ::xcb_get_input_focus (xcb), &error));
            std::free (error);
            if (focus == nullptr || focus->focus != window || focus->revert_to == XCB_INPUT_FOCUS_POINTER_ROOT)
                return;

            const XcbPtr<xcb_generic_error_t> refused (::xcb_request_check (xcb, ::xcb_set_input_focus_checked (xcb, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME)));
        }

        /** The framework asks a window manager to hand its top-level window
            the focus through a message (WM_TAKE_FOCUS), and answers it by
            focusing the window with its parent as the fallback again, with no
            notice to anyone else: the frame comes back as the fallback with
            every focus the window manager hands over. Without that protocol
            the window manager focuses the window itself, with the pointer's
            root as the fallback, which is the same focus for a window that
            takes keys. So it is taken off the window's own list of protocols;
            nothing else on the list changes. */
        void dropTakeFocus (xcb_window_t window)
        {
            xcb_generic_error_t* error = nullptr;
            const XcbPtr<xcb_get_property_reply_t> protocols (::xcb_get_property_reply (xcb, ::xcb_get_property (xcb, 0, window, wmProtocols, XCB_ATOM_ATOM, 0, 32), &error));
            std::free (error);
            if (protocols == nullptr || protocols->format != 32 || wmTakeFocus == 0)
                return;

            const auto* listed = static_cast<const xcb_atom_t*> (::xcb_get_property_value (protocols.get()));
            const std::vector<xcb_atom_t> all (listed, listed + ::xcb_get_property_value_length (protocols.get()) / 4);
            std::vector<xcb_atom_t> kept;
            std::copy_if (all.begin(), all.end(), std::back_inserter (kept), [this] (xcb_atom_t a)
                          { return a != wmTakeFocus; });
            if (kept.size() == all.size())
                return;

            const XcbPtr<xcb_generic_error_t> refused (::xcb_request_check (xcb, ::xcb_change_property_checked (xcb, XCB_PROP_MODE_REPLACE, window, wmProtocols, XCB_ATOM_ATOM, 32, (std::uint32_t) kept.size(), kept.data())));
        }

        /** Whether the first window is not viewable (it or a window above it
            unmapped, or gone) or any of them is marked iconic. */
        bool isHidden (const std::vector<unsigned long>& windows)
        {
            if (windows.empty())
                return false;

            const auto attributesCookie = ::xcb_get_window_attributes (xcb, (xcb_window_t) windows.front());
            std::vector<xcb_get_property_cookie_t> stateCookies;
            for (auto w : windows)
                stateCookies.push_back (::xcb_get_property (xcb, 0, (xcb_window_t) w, wmState, wmState, 0, 2));

            xcb_generic_error_t* error = nullptr;
            const XcbPtr<xcb_get_window_attributes_reply_t> attributes (::xcb_get_window_attributes_reply (xcb, attributesCookie, &error));
            std::free (error);
            auto hidden = attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE;

            for (const auto& cookie : stateCookies)
            {
                error = nullptr;
                const XcbPtr<xcb_get_property_reply_t> state (::xcb_get_property_reply (xcb, cookie, &error));
                std::free (error);
                if (state != nullptr && state->type == wmState && state->format == 32
                    && ::xcb_get_property_value_length (state.get()) >= 4
                    && *static_cast<const std::uint32_t*> (::xcb_get_property_value (state.get())) == iconicState)
                    hidden = true;
            }

            return hidden;
        }

    private:
        /** The followed window a notice is about: 0 for one that changes
            nothing here (moves, other properties, errors of no request of
            ours, since every request here is checked). */
        unsigned long windowChanged (const xcb_generic_event_t& event) const
        {
            switch (event.response_type & 0x7f)
            {
                case XCB_PROPERTY_NOTIFY:
                {
                    const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&> (event);
                    return notice.atom == wmState ? notice.window : 0;
                }
                case XCB_MAP_NOTIFY:
                    return reinterpret_cast<const xcb_map_notify_event_t&> (event).event;
                case XCB_UNMAP_NOTIFY:
                    return reinterpret_cast<const xcb_unmap_notify_event_t&> (event).event;
                case XCB_REPARENT_NOTIFY:
                    return reinterpret_cast<const xcb_reparent_notify_event_t&> (event).event;
                case XCB_DESTROY_NOTIFY:
                    return reinterpret_cast<const xcb_destroy_notify_event_t&> (event).event;
                default:
                    return 0;
            }
        }

        xcb_atom_t internAtom (const char* name)
        {
            const XcbPtr<xcb_intern_atom_reply_t> atom (::xcb_intern_atom_reply (xcb, ::xcb_intern_atom (xcb, 0, (std::uint16_t) std::strlen (name), name), nullptr));
            return atom != nullptr ? atom->atom : 0;
        }

        void stopReading()
        {
            if (fd < 0)
                return;

            juce::LinuxEventLoop::unregisterFdCallback (fd);
            fd = -1;
        }

        xcb_connection_t* xcb = nullptr;
        xcb_atom_t wmState = 0, wmProtocols = 0, wmTakeFocus = 0;
        int fd = -1;
        std::vector<HiddenWindowWatch*> watches;
        bool reading = false;
    };

    /** Tries again to follow a window that was not on the server yet (its
        maker had not sent it), until it is, for a few seconds at most. */
    struct HiddenWindowWatch::Retry : private juce::Timer
    {
        explicit Retry (HiddenWindowWatch& w) : watch (w) { startTimer (50); }
        ~Retry() override { stopTimer(); }

        void timerCallback() override
        {
            // A watch that follows its window calls back, which may delete it
            // and this: nothing here is touched after that.
            stopTimer();
            const auto connection = watch.connection;
            if (! watch.follow() && ++attempts < 100)
                startTimer (50);

            connection->readEvents();
        }

        HiddenWindowWatch& watch;
        int attempts = 0;
    };

    HiddenWindowWatch::HiddenWindowWatch (void* nativeWindow, std::function<void()> onChangeToUse)
        : connection (Connection::getShared()),
          window ((unsigned long) reinterpret_cast<std::uintptr_t> (nativeWindow)),
          onChange (std::move (onChangeToUse))
    {
        if (connection == nullptr || window == 0)
            return;

        connection->add (*this);

        // Quietly: the owner asks once it has made this watch.
        auto callback = std::move (onChange);
        if (! follow())
            retry = std::make_unique<Retry> (*this);
        onChange = std::move (callback);

        // The replies above may have pulled notices into the queue.
        connection->readEvents();
    }

    HiddenWindowWatch::~HiddenWindowWatch()
    {
        retry.reset();

        // The windows stay selected on the connection: another watch may
        // follow them too, and the connection closes with the last watch.
        if (connection != nullptr)
            connection->remove (*this);
    }

    bool HiddenWindowWatch::follow()
    {
        // Listen before reading, so no change falls between the two.
        ancestors.clear();
        xcb_window_t parent = 0;
        for (auto current = (xcb_window_t) window; current != 0 && ancestors.size() < 64; current = parent)
        {
            if (! connection->listenTo (current, current == (xcb_window_t) window, parent))
                break;
            ancestors.push_back (current);
        }

        if (ancestors.empty())
            return false;

        // It may have taken the focus before it was followed.
        connection->dropTakeFocus ((xcb_window_t) window);
        connection->keepFocusOffFrames ((xcb_window_t) window);

        // A window above that went while it was read is followed again once
        // the notice of its going comes in.
        const auto now = connection->isHidden (ancestors);
        if (now != hidden)
        {
            hidden = now;
            if (onChange)
                onChange(); // last: it may delete this watch
        }
        return true;
    }

    bool HiddenWindowWatch::follows (unsigned long w) const
    {
        return std::find (ancestors.begin(), ancestors.end(), w) != ancestors.end();
    }

#else
    // Elsewhere the framework's own answer costs nothing: nothing to follow.
    class HiddenWindowWatch::Connection
    {
    };

    struct HiddenWindowWatch::Retry
    {
    };

    HiddenWindowWatch::HiddenWindowWatch (void*, std::function<void()> onChangeToUse) : onChange (std::move (onChangeToUse)) {}
    HiddenWindowWatch::~HiddenWindowWatch() = default;
    bool HiddenWindowWatch::follow() { return false; }
    bool HiddenWindowWatch::follows (unsigned long) const { return false; }
#endif
} // namespace nerio::ui

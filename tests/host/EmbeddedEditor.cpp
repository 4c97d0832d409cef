/*
 * Runs a VST3 plug-in's editor view inside a plain X window of the test host, with a poll-based
 * run loop standing in for the host's UI loop. HostRunLoop::Loop keeps the descriptors and timers
 * that plug-ins register and dispatches them in runOnce. EmbeddedEditor::Frame hands that loop to
 * the view through queryInterface and resizes the window when the view asks. An editor creates the
 * view, builds the window at the view's size, sets the frame and only then attaches the view, and
 * its destructor undoes these steps in reverse. Nothing is dispatched except while runOnce or
 * runFor executes on the calling thread.
 */
#include "host/EmbeddedEditor.h"
#include "host/HostWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace nerio::test
{
    using namespace Steinberg;

    // One mutex guards both registration lists, so plug-ins can register or unregister from
    // another thread than the one running runOnce.
    struct HostRunLoop::Loop final : public Linux::IRunLoop
    {
        using Clock = std::chrono::steady_clock;

        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            const std::scoped_lock lock (mutex);
            // Duplicates are kept as separate entries; unregistering a handler removes every entry
            // it owns.
            descriptors.push_back ({ handler, fd });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            const std::scoped_lock lock (mutex);
            descriptors.erase (std::remove_if (descriptors.begin(), descriptors.end(), [handler] (const auto& d)
                                               { return d.handler == handler; }),
                               descriptors.end());
            return kResultTrue;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
        {
            const std::scoped_lock lock (mutex);
            // A zero interval is clamped to 1 ms, and the first firing comes one interval after
            // registration, not at once.
            const auto interval = std::chrono::milliseconds (std::max<Linux::TimerInterval> (1, milliseconds));
            timers.push_back ({ handler, interval, Clock::now() + interval });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            const std::scoped_lock lock (mutex);
            // Removes every timer entry of this handler, whatever its interval.
            timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t)
                                          { return t.handler == handler; }),
                          timers.end());
            return kResultTrue;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<Linux::IRunLoop*> (this);
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        // Owned by the host, which outlives every view's use of it.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        /** One pass of the loop: waits up to `patience` for a descriptor. */
        void runOnce (std::chrono::milliseconds patience)
        {
            // The descriptors are copied under the lock and polled without it, so a handler called
            // back below can register or unregister without deadlocking on the non-recursive
            // mutex.
            std::vector<pollfd> ready;
            {
                const std::scoped_lock lock (mutex);
                for (const auto& d : descriptors)
                    ready.push_back ({ d.fd, POLLIN, 0 });
            }

            ::poll (ready.data(), ready.size(), static_cast<int> (patience.count()));

            // Hang-up and error also count as ready, so a handler also learns when its descriptor
            // has been closed or has failed.
            for (const auto& p : ready)
                if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    if (auto* handler = handlerFor (p.fd))
                        handler->onFDIsSet (p.fd);

            // Due timers are collected under the lock and fired outside it, for the same reason as
            // the descriptors.
            for (auto* handler : dueTimers())
                handler->onTimer();
        }

        // Returns the first handler registered for this descriptor, so when two share one
        // descriptor only the earlier is called back.
        Linux::IEventHandler* handlerFor (int fd)
        {
            // A handler may have gone between the poll and now.
            const std::scoped_lock lock (mutex);
            for (const auto& d : descriptors)
                if (d.fd == fd)
                    return d.handler;
            return nullptr;
        }

        std::vector<Linux::ITimerHandler*> dueTimers()
        {
            const std::scoped_lock lock (mutex);
            std::vector<Linux::ITimerHandler*> due;
            const auto now = Clock::now();
            for (auto& t : timers)
                if (t.next <= now)
                {
                    due.push_back (t.handler);
                    // The next time counts from now, not from the missed deadline: with a 16 ms
                    // interval due at 100 and checked at 130, the timer fires once and is next due
                    // at 146; missed periods are not replayed.
                    t.next = now + t.interval;
                }
            return due;
        }

        struct Descriptor
        {
            Linux::IEventHandler* handler;
            int fd;
        };

        struct Timer
        {
            Linux::ITimerHandler* handler;
            std::chrono::milliseconds interval;
            Clock::time_point next;
        };

        mutable std::mutex mutex;
        std::vector<Descriptor> descriptors;
        std::vector<Timer> timers;
    };

    // Loop is complete only in this file, so the destructor is defined here too, where unique_ptr
    // can delete it.
    HostRunLoop::HostRunLoop() : loop (std::make_unique<Loop>()) {}
    HostRunLoop::~HostRunLoop() = default;

    void HostRunLoop::runOnce (int patienceMilliseconds)
    {
        loop->runOnce (std::chrono::milliseconds (patienceMilliseconds));
    }

    void HostRunLoop::runFor (int milliseconds)
    {
        // The do-while makes at least one pass even for 0 ms. Each pass waits at most 5 ms, so due
        // timers are checked about that often, and the total may overrun by one pass plus callback
        // time.
        const auto end = Loop::Clock::now() + std::chrono::milliseconds (milliseconds);
        do
            loop->runOnce (std::chrono::milliseconds (5));
        while (Loop::Clock::now() < end);
    }

    std::vector<int> HostRunLoop::descriptors() const
    {
        // Returns a copy taken under the loop's lock, so callers never see the list while a
        // registration changes it.
        const std::scoped_lock lock (loop->mutex);
        std::vector<int> fds;
        for (const auto& d : loop->descriptors)
            fds.push_back (d.fd);
        return fds;
    }

    Linux::IRunLoop& HostRunLoop::runLoop() noexcept
    {
        return *loop;
    }

    /** A view's frame: it resizes the host's window when the view asks, and
        offers the host's run loop. */
    struct EmbeddedEditor::Frame final : public IPlugFrame
    {
        Frame (HostWindow& windowToResize, Linux::IRunLoop& hostLoop) : window (windowToResize), loop (hostLoop) {}

        // The host window is resized first and the view is told its new size after, so the view
        // lays out inside a parent that already has that size.
        tresult PLUGIN_API resizeView (IPlugView* resized, ViewRect* size) override
        {
            if (resized == nullptr || size == nullptr)
                return kInvalidArgument;
            window.resize (size->getWidth(), size->getHeight());
            resized->onSize (size);
            return kResultTrue;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            // A view that queries its frame for IRunLoop gets the host's loop here, which is how
            // the plug-in finds where to register descriptors and timers.
            if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
                *obj = static_cast<IPlugFrame*> (this);
            else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
                *obj = &loop;
            else
            {
                *obj = nullptr;
                return kNoInterface;
            }
            return kResultOk;
        }
        // Owned by the editor, which outlives the view's use of it.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        HostWindow& window;
        Linux::IRunLoop& loop;
    };

    // `ownLoop` is declared before `loop`, so it is built first and `loop` can bind to it.
    EmbeddedEditor::EmbeddedEditor (Vst::IEditController& controller)
        : ownLoop (std::make_unique<HostRunLoop>()),
          loop (*ownLoop)
    {
        open (controller, {});
    }

    EmbeddedEditor::EmbeddedEditor (Vst::IEditController& controller, HostRunLoop& hostLoop, juce::Point<int> windowPosition)
        : loop (hostLoop)
    {
        open (controller, windowPosition);
    }

    void EmbeddedEditor::open (Vst::IEditController& controller, juce::Point<int> windowPosition)
    {
        // The view is released before throwing, because a constructor that throws never reaches
        // the destructor that would otherwise release it.
        view = controller.createView (Vst::ViewType::kEditor);
        if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            if (view != nullptr)
                view->release();
            throw std::runtime_error ("the plug-in offers no embeddable view");
        }

        ViewRect size {};
        view->getSize (&size);
        // A view that reports 0×0 still gets a 1×1 window, since X windows cannot have a zero
        // size.
        window = std::make_unique<HostWindow> (std::max (1, size.getWidth()), std::max (1, size.getHeight()), windowPosition.x, windowPosition.y);
        frame = std::make_unique<Frame> (*window, loop.runLoop());

        // As Ardour: the frame first, then the view attached to the window.
        view->setFrame (frame.get());
        // The X window id is passed as the parent handle. On failure the frame is cleared before
        // the view is released, so the view keeps no pointer to a frame that is about to be
        // destroyed.
        if (view->attached (reinterpret_cast<void*> (window->id()), kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            view->setFrame (nullptr);
            view->release();
            throw std::runtime_error ("the plug-in's view did not attach");
        }
    }

    EmbeddedEditor::~EmbeddedEditor()
    {
        // After removed, setFrame and release, the members go in reverse order (frame, window,
        // then any owned loop), so the window and the loop outlive the view's detach.
        view->removed();
        view->setFrame (nullptr);
        view->release();
    }

    void EmbeddedEditor::runFor (int milliseconds)
    {
        loop.runFor (milliseconds);
    }

    juce::Rectangle<int> EmbeddedEditor::screenBounds() const
    {
        ViewRect size {};
        view->getSize (&size);
        // The position is where the window was created and the size is what the view reports, not
        // what the window currently has.
        return { window->x(), window->y(), size.getWidth(), size.getHeight() };
    }

    bool EmbeddedEditor::isShowing() const
    {
        return window->showsAChild();
    }
} // namespace nerio::test

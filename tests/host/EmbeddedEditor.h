#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace Steinberg
{
    class IPlugView;
    namespace Linux
    {
        class IRunLoop;
    }
    namespace Vst
    {
        class IEditController;
    }
} // namespace Steinberg

namespace nerio::test
{
    class HostWindow;

    /** A host's run loop for plug-in views on Linux (Linux::IRunLoop): plug-ins
        register descriptors and timers in it, and it calls them back for each
        descriptor ready and each timer due, on the thread that runs it.
        Ardour 7.3 hands one such loop to every plug-in view it opens (as the
        framework's own VST3 host does); other hosts give each view its own.

        Host UI thread only; it runs only inside runOnce and runFor. */
    class HostRunLoop
    {
    public:
        HostRunLoop();
        ~HostRunLoop();

        HostRunLoop (const HostRunLoop&) = delete;
        HostRunLoop& operator= (const HostRunLoop&) = delete;

        /** One pass: waits up to `patienceMilliseconds` for a descriptor, then
            hands each one ready back to its plug-in and fires the timers due. */
        void runOnce (int patienceMilliseconds);

        /** Passes of the loop for about `milliseconds`. */
        void runFor (int milliseconds);

        /** The descriptors plug-ins have registered in it now. */
        std::vector<int> descriptors() const;

        /** The loop as a view's frame hands it out. */
        Steinberg::Linux::IRunLoop& runLoop() noexcept;

        struct Loop;

    private:
        std::unique_ptr<Loop> loop;
    };

    /** The plug-in's own view embedded in a window of the host's, as Ardour 7.3
        opens a plug-in window on Linux: the view's frame offers the host's run
        loop (Linux::IRunLoop), and once the view is attached the plug-in's
        framework runs its messages from that loop, on the host's UI thread,
        which from then on is the framework's message thread. Closing the last
        such view gives the framework its own message thread back.

        Host UI thread only; the host's loop runs only inside runFor. */
    class EmbeddedEditor
    {
    public:
        /** Creates the view, gives it the frame and attaches it, in a window at
            the screen's top left with a run loop of its own; throws
            std::runtime_error when the plug-in offers no such view. */
        explicit EmbeddedEditor (Steinberg::Vst::IEditController& controller);

        /** The same in a window at `windowPosition` on the screen, whose frame
            offers `hostLoop`, which the host may hand to other views too. The
            loop must outlive the editor. */
        EmbeddedEditor (Steinberg::Vst::IEditController& controller, HostRunLoop& hostLoop, juce::Point<int> windowPosition);

        ~EmbeddedEditor();

        EmbeddedEditor (const EmbeddedEditor&) = delete;
        EmbeddedEditor& operator= (const EmbeddedEditor&) = delete;

        /** Runs the host's loop on this thread for about `milliseconds`: each
            descriptor the plug-in registered that is ready is handed back to
            it, and its timers fire. */
        void runFor (int milliseconds);

        /** Where the view is on the screen, at the size it asks for. */
        juce::Rectangle<int> screenBounds() const;

        /** Whether the view's window shows inside the host's: the X server
            sends it pointer events from then on. */
        bool isShowing() const;

        struct Frame;

    private:
        void open (Steinberg::Vst::IEditController& controller, juce::Point<int> windowPosition);

        std::unique_ptr<HostRunLoop> ownLoop;
        HostRunLoop& loop;
        std::unique_ptr<HostWindow> window;
        std::unique_ptr<Frame> frame;
        Steinberg::IPlugView* view = nullptr;
    };
} // namespace nerio::test

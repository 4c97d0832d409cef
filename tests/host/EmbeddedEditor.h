#pragma once

#include <memory>

namespace Steinberg
{
    class IPlugView;
    namespace Vst
    {
        class IEditController;
    }
} // namespace Steinberg

namespace nerio::test
{
    class HostWindow;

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
        /** Creates the view, gives it the frame and attaches it; throws
            std::runtime_error when the plug-in offers no such view. */
        explicit EmbeddedEditor (Steinberg::Vst::IEditController& controller);
        ~EmbeddedEditor();

        EmbeddedEditor (const EmbeddedEditor&) = delete;
        EmbeddedEditor& operator= (const EmbeddedEditor&) = delete;

        /** Runs the host's loop on this thread for about `milliseconds`: each
            descriptor the plug-in registered that is ready is handed back to
            it, and its timers fire. */
        void runFor (int milliseconds);

        struct Frame;

    private:
        std::unique_ptr<HostWindow> window;
        std::unique_ptr<Frame> frame;
        Steinberg::IPlugView* view = nullptr;
    };
} // namespace nerio::test

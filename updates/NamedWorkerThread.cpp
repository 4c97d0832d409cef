#include "updates/NamedWorkerThread.h"

#include <juce_core/juce_core.h>

namespace tessan::updates
{
    NamedWorkerThread::~NamedWorkerThread()
    {
        join();
    }

    bool NamedWorkerThread::start (std::function<void()> function)
    {
        if (started)
            return false;

        started = true;
        thread = std::thread ([threadName = name, body = std::move (function)]
                              {
            // Linux keeps at most 15 bytes of a thread's name and refuses a
            // longer one outright; the start of the name is better than none.
            juce::Thread::setCurrentThreadName (juce::String (threadName).substring (0, 15));
            body(); });
        return true;
    }

    void NamedWorkerThread::join()
    {
        if (thread.joinable())
            thread.join();
    }
} // namespace tessan::updates

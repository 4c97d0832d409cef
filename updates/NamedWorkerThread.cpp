#include "updates/NamedWorkerThread.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>
#include <system_error>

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
        body = std::move (function);

        // The standard thread cannot be given a stack size; the system's can.
        pthread_attr_t attributes;
        int error = pthread_attr_init (&attributes);

        if (error == 0)
        {
            if (stackSize > 0)
                error = pthread_attr_setstacksize (&attributes, std::max (stackSize, static_cast<std::size_t> (PTHREAD_STACK_MIN)));

            if (error == 0)
                error = pthread_create (&thread, &attributes, &NamedWorkerThread::runBody, this);

            pthread_attr_destroy (&attributes);
        }

        if (error != 0)
            throw std::system_error (error, std::generic_category(), "cannot start the update check's thread");

        joinable = true;
        return true;
    }

    void* NamedWorkerThread::runBody (void* self)
    {
        auto& worker = *static_cast<NamedWorkerThread*> (self);

        // Linux keeps at most 15 bytes of a thread's name and refuses a
        // longer one outright; the start of the name is better than none.
        juce::Thread::setCurrentThreadName (juce::String (worker.name).substring (0, 15));
        worker.body();
        return nullptr;
    }

    void NamedWorkerThread::join()
    {
        if (joinable)
        {
            joinable = false;
            pthread_join (thread, nullptr);
        }
    }
} // namespace tessan::updates

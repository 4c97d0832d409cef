#pragma once

namespace tessan::platform
{
    /** Moves the calling thread to the lowest scheduling priority the system
        gives a normal thread (Linux: nice 19 for this thread alone), so that
        background work never competes with audio or drawing. Best effort. */
    void setCurrentThreadToLowestPriority();
} // namespace tessan::platform

#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessan::platform
{
    void setCurrentThreadToLowestPriority()
    {
        // On Linux the nice value belongs to the thread, named by its thread id.
        const auto threadId = static_cast<id_t> (::syscall (SYS_gettid));
        ::setpriority (PRIO_PROCESS, threadId, 19);
    }
} // namespace tessan::platform

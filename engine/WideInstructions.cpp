/*
 * Decides once per process whether the processor has AVX2, and combines that with a run-time
 * switch that any thread may flip.
 */
#include "engine/WideInstructions.h"

#include <atomic>

namespace
{
    bool processorHasAvx2() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        // Uses GCC and Clang builtins on x86; every other target reports no AVX2.
        return __builtin_cpu_supports ("avx2") != 0;
#else
        return false;
#endif
    }

    std::atomic<bool> allowed { true };
}

namespace nerio::dsp
{
    bool useWideInstructions() noexcept
    {
        // The static local runs the processor query only on the first call.
        static const bool hasAvx2 = processorHasAvx2();
        return hasAvx2 && allowed.load (std::memory_order_relaxed);
    }

    void allowWideInstructions (bool shouldAllow) noexcept { allowed.store (shouldAllow, std::memory_order_relaxed); }
}

#pragma once

#include <atomic>
#include <cstddef>

namespace nerio::test
{
    /** Counts calls of the global operator new (every form) on any thread while at
        least one AllocationCounter is alive. Linked into every test binary. */
    class AllocationCounter
    {
    public:
        AllocationCounter();
        ~AllocationCounter();

        AllocationCounter (const AllocationCounter&) = delete;
        AllocationCounter& operator= (const AllocationCounter&) = delete;

        /** Allocations seen since this counter was created. */
        std::size_t count() const noexcept;

    private:
        std::size_t start;
    };
}

/*
 * Replaces the global operator new and delete so tests can count heap allocations. Every form of
 * new goes through allocate, which adds to a shared tally only while at least one
 * AllocationCounter lives, then takes memory from malloc or posix_memalign. Every form of delete
 * hands the pointer to free, which releases memory from either. A counter reads the tally when it
 * is made and reports the growth since then, so overlapping counters each see every allocation, on
 * any thread, from their own start.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Number of live counters. While it is zero the tally stands still.
    std::atomic<int> activeCounters { 0 };
    std::atomic<std::size_t> allocations { 0 };

    // Marked unused because, when the sanitizer guard compiles out the operators below, nothing
    // calls it.
    [[maybe_unused]] void* allocate (std::size_t size, std::size_t alignment = 0)
    {
        if (activeCounters.load (std::memory_order_relaxed) > 0)
            allocations.fetch_add (1, std::memory_order_relaxed);

        // A zero-size request asks for one byte. malloc(0) may return null, which would be taken
        // as failure and throw.
        if (size == 0)
            size = 1;

        void* p = nullptr;
        // malloc already meets alignments up to max_align_t. Larger ones, from the align_val_t
        // forms, need posix_memalign.
        if (alignment > alignof (std::max_align_t))
        {
            if (::posix_memalign (&p, alignment, size) != 0)
                p = nullptr;
        }
        else
        {
            p = std::malloc (size);
        }

        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
}

namespace nerio::test
{
    AllocationCounter::AllocationCounter()
    {
        activeCounters.fetch_add (1);
        // The count is switched on before the start is read, so no allocation after the start goes
        // uncounted.
        start = allocations.load();
    }

    AllocationCounter::~AllocationCounter() { activeCounters.fetch_sub (1); }

    // For example, a tally of 10 at construction and 13 now gives 3.
    std::size_t AllocationCounter::count() const noexcept { return allocations.load() - start; }
}

// Sanitizer builds replace operator new themselves; counting there would fight them.
#if ! defined (__SANITIZE_ADDRESS__)
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, static_cast<std::size_t> (a)); }
// The sized and aligned delete forms below ignore their extra arguments, because free needs only
// the pointer.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

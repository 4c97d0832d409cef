/*
 * A fixed ring of 16384 floats moves samples from one producer thread to one consumer thread with
 * no locks. Each side reads both atomic indices, works out how much room or data there is, copies,
 * and only then publishes its own index. Because the producer leaves one slot empty, read == write
 * means the ring is empty and never full, and at most capacity - 1 samples wait at once.
 */
#include "engine/VisualiserRing.h"

#include <algorithm>
#include <cstring>

VisualiserRing::VisualiserRing()
    : storage (std::make_unique<float[]> (static_cast<std::size_t> (capacity)))
{
}

std::int32_t VisualiserRing::push (const float* samples, std::int32_t n) noexcept
{
    if (n <= 0)
        return 0;

    const auto read = readIndex.load();
    const auto write = writeIndex.load();
    // The modulo is taken twice because % on a negative int32 gives a negative result. Example on
    // an empty ring (read 0, write 0): (-1 % 16384 + 16384) % 16384 = 16383 free slots.
    const auto freeCount = ((read - write - 1) % capacity + capacity) % capacity;
    const auto k = std::min (freeCount, n);

    if (k == 0)
        return 0;

    // A write that passes the end of storage is split into two copies, the second starting at
    // index 0.
    const auto firstPart = std::min (k, capacity - write);
    std::memcpy (storage.get() + write, samples, static_cast<std::size_t> (firstPart) * sizeof (float));

    if (k > firstPart)
        std::memcpy (storage.get(), samples + firstPart, static_cast<std::size_t> (k - firstPart) * sizeof (float));

    // The write index moves only after both copies, so the consumer never sees slots that are
    // still being filled.
    writeIndex.exchange ((write + k) % capacity);
    return k;
}

std::int32_t VisualiserRing::available() const noexcept
{
    const auto write = writeIndex.load();
    const auto read = readIndex.load();
    // The same double modulo keeps the count in 0..capacity - 1 when write has wrapped below read.
    return ((write - read) % capacity + capacity) % capacity;
}

std::int32_t VisualiserRing::freeSlots() const noexcept
{
    return capacity - 1 - available();
}

void VisualiserRing::clear() noexcept
{
    writeIndex.exchange (0);
    readIndex.exchange (0);
}

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

/** Single-producer, single-consumer ring carrying the engine's mono wet signal to
    the light field. The audio thread is the only producer, the message thread the
    only consumer. The producer never fills the last free slot and never overwrites
    unread samples: what does not fit is dropped.

    The storage is allocated once, in the constructor (so never on the audio thread). */
class VisualiserRing
{
public:
    static constexpr std::int32_t capacity = 16384;
    static constexpr std::int32_t consumerChunk = 2048;

    VisualiserRing();

    /** Producer side (audio thread): copies as many of the n samples as fit,
        in order, and publishes them. Returns how many were kept. Lock- and allocation-free. */
    std::int32_t push (const float* samples, std::int32_t n) noexcept;

    /** Consumer side (message thread): hands every available sample to
        consume(const float* chunk, int32 count) in chunks of at most 2048,
        publishing the read index after each chunk. Returns the number consumed. */
    template <typename Consumer>
    std::int32_t drain (Consumer&& consume)
    {
        const auto write = writeIndex.load();
        auto read = readIndex.load();
        std::int32_t total = 0;

        while (read != write)
        {
            const auto contiguous = (write > read ? write : capacity) - read;
            const auto count = contiguous < consumerChunk ? contiguous : consumerChunk;
            consume (storage.get() + read, count);
            read = (read + count) % capacity;
            readIndex.exchange (read);
            total += count;
        }

        return total;
    }

    /** Samples waiting for the consumer. */
    std::int32_t available() const noexcept;

    /** Free slots for the producer (at most capacity - 1). */
    std::int32_t freeSlots() const noexcept;

    /** Empties the ring; only while no block is processed (prepare). */
    void clear() noexcept;

private:
    std::atomic<std::int32_t> readIndex { 0 };
    std::atomic<std::int32_t> writeIndex { 0 };
    std::unique_ptr<float[]> storage;
};

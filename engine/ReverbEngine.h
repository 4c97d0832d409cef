#pragma once

#include "engine/EngineMeters.h"
#include "engine/EngineParameters.h"
#include "engine/VisualiserRing.h"

#include <atomic>
#include <cstdint>
#include <vector>

/** The whole audio path: turns each block of one or two channels and one
    EngineParameters snapshot into the processed block, publishes the meters and
    feeds the visualiser ring.

    Threads: prepare() on the thread that prepares the processor while no block
    runs (allocates); process() and reset() on the audio thread (no allocation, no
    lock); requestReset() from any thread; the message thread reads `meters` and
    drains `ring`. */
class ReverbEngine
{
public:
    // The meters and the ring come first: the editor reaches them through the processor.
    EngineMeters meters;
    VisualiserRing ring;

    ReverbEngine();

    /** Sizes every buffer for the rate and block size (raised to at least 16),
        empties the ring and resets. A rate that is not finite and positive leaves
        the engine unprepared: it then outputs silence. Allocates. */
    void prepare (double newSampleRate, int newMaxBlockSize);

    /** Processes one block in place. Channel 0 is left, channel 1 (when present)
        right; further channels are left untouched. */
    void process (float* const* channels, int numChannels, int numSamples,
                  const EngineParameters& parameters) noexcept;

    /** Processes one block of a framework audio buffer in place. */
    template <typename AudioBufferType>
    void process (AudioBufferType& buffer, const EngineParameters& parameters) noexcept
    {
        process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), parameters);
    }

    /** Asks the audio thread to clear every delay line and filter state before
        its next block. Any thread. */
    void requestReset() noexcept { resetRequest.store (true); }

    /** True while a requested reset has not been honoured yet. Any thread. */
    bool isResetPending() const noexcept { return resetRequest.load(); }

    /** Clears delay lines and filter states; audio thread (or inside prepare). */
    void reset() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    bool isPrepared() const noexcept { return prepared; }

private:
    void publishMeters (double inPeak, double inSumSquares, double outPeak, double outSumSquares,
                        float wetSumSquares, int numSamples) noexcept;

    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    bool prepared = false;

    std::vector<float> wetScratch;
    std::atomic<bool> resetRequest { false };
};

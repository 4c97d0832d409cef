#pragma once

#include "engine/AllpassDelay.h"
#include "engine/ChainStages.h"
#include "engine/EarlyReflections.h"
#include "engine/EngineMeters.h"
#include "engine/EngineParameters.h"
#include "engine/FdnTank.h"
#include "engine/LinearRamp.h"
#include "engine/NonlinTank.h"
#include "engine/OnePole.h"
#include "engine/PlateTank.h"
#include "engine/Predelay.h"
#include "engine/SpaceProfiles.h"
#include "engine/ToneFilters.h"
#include "engine/VisualiserRing.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

/** The whole audio path: turns each block of one or two channels and one
    EngineParameters snapshot into the processed block, publishes the meters and
    feeds the visualiser ring.

    Per sample: input scrub, ducker, freeze smoother, predelay, cuts, era colour,
    early reflections, diffusion, the tanks with their crossfades, early/late
    balance, era colour, tone shelves, width and ducking, mono fold, visualiser
    sample, mix, output trim and bypass.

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

    /** Clears the eight-line slots, early reflections, predelay, diffusers and
        filter states; the next block starts the predelay time and every tap
        (early reflections, nonlinear tank) at its parameters' targets, as
        after prepare. The plate's and the nonlinear tank's lines, the ramps and
        the tank levels stay. Audio thread (or inside prepare). */
    void reset() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    bool isPrepared() const noexcept { return prepared; }

private:
    enum Tank { slot0 = 0, slot1 = 1, plateTank = 2, nonlinTank = 3, numTanks = 4 };

    /** The chain runs stage by stage over stretches of at most this many samples. */
    static constexpr int chunk = 128;

    /** Below this crossfade level a tank counts as silent. */
    static constexpr float silentLevel = 0.0001f;

    /** Input samples are held within ±inputLimit (+80 dBFS). No real signal
        comes near it (a hot floating-point mix peaks some 20 dB over full
        scale), yet the loops stay far from overflow at that level: the slowest
        (240 s of decay on a ~30 ms loop) resonates by about 1e3, so nothing in
        a tank passes ~1e8, and even a square of that (a meter sum, an energy
        estimate) stays 20 orders of magnitude below float's 3.4e38. One
        unbounded sample of 3e38, by contrast, overflows the first
        interpolating read it meets and leaves NaN circulating in the loops. */
    static constexpr float inputLimit = 1.0e4f;

    void applyParameters (const EngineParameters& p) noexcept;
    void applySpace (Space space, float sizeScale) noexcept;
    void startIn (Space space, float sizeScale) noexcept;
    void setDiffuserCoefficients (float g) noexcept;
    void runDiffusers (int numSamples) noexcept;
    static constexpr int diffusionStretch = 8;
    void setTankParameters (const EngineParameters& p, Space space, float sizeScale, std::int32_t era) noexcept;
    void processChunk (float* left, float* right, int offset, int numSamples, float freezeGoal, int kept) noexcept;

    /** Runs one tank over the chunk at its crossfade level, adding its share to the tail. */
    template <typename TankType>
    void runTank (TankType& tank, Tank which, bool inclusive, const float* inL, const float* inR, int numSamples) noexcept;

    void publishMeters (int numSamples) noexcept;

    /** After a chunk whose wet signal was not finite: clears what held it. */
    void dropLostWet (int offset, int numSamples, int kept) noexcept;

    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    bool prepared = false;

    FdnTank tanks[2];
    PlateTank plate;
    NonlinTank nonlin;
    bool nonlinSnapPending = false; // the nonlinear tank was switched in from silence
    std::int32_t activeSlot = 0;
    float level[numTanks] { 1.0f, 0.0f, 0.0f, 0.0f };   // crossfade level per tank
    float target[numTanks] { 1.0f, 0.0f, 0.0f, 0.0f };
    float levelStep = 1.0f;
    Space currentSpace = Space::hall;
    bool startPending = false;   // prepared, and no block has said which space yet
    bool snapPending = false;    // reset: the next block's times and taps start at their targets
    bool wetLost = false;        // the wet signal was not finite in this block: the rest of it is dry

    EarlyReflections early;
    Predelay predelay;

    AllpassDelay diffusers[4];   // left 1, left 2, right 1, right 2
    std::int32_t diffuserLength[4] {};
    LinearRamp diffusionGain;   // the diffusers' coefficient magnitude
    std::int32_t diffusionCountdown = 0;

    ToneFilters filters;
    EraColour era;
    Ducker ducker;
    FreezeFade freeze;
    WidthStage width;
    OutputStage output;
    LinearRamp earlyLevel, tailLevel;
    float shownBalance = std::numeric_limits<float>::quiet_NaN(), earlyTarget = 0.0f, tailTarget = 0.0f;

    // One chunk of each stage's output.
    float dryL[chunk] {}, dryR[chunk] {}, duckGain[chunk] {}, keep[chunk] {};
    float filteredL[chunk] {}, filteredR[chunk] {}, earlyL[chunk] {}, earlyR[chunk] {};
    float diffusedL[chunk] {}, diffusedR[chunk] {}, tailL[chunk] {}, tailR[chunk] {};
    float tankInL[chunk] {}, tankInR[chunk] {}, tankOutL[chunk] {}, tankOutR[chunk] {}, tankLevel[chunk] {};

    // The block's meter sums.
    double inPeak = 0.0, inSum = 0.0, outPeak = 0.0, outSum = 0.0;
    float wetSum = 0.0f;

    std::vector<float> wetScratch;
    std::atomic<bool> resetRequest { false };
};

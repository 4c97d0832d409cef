#pragma once

#include <cstddef>
#include <vector>

/** Room-acoustics measurements on impulse responses, for the engine's tests
    and tools: octave-band filtering and the reverberation time by Schroeder's
    backward integration (T20). Double precision throughout. */
namespace nerio::test
{
    /** The signal through a one-octave band pass centred at centreHz: eighth-order
        Butterworth high pass at centreHz/√2 and low pass at centreHz·√2. */
    std::vector<double> octaveBand (const std::vector<float>& signal, double sampleRate, double centreHz);

    /** The signal through an eighth-order Butterworth high pass at 8 kHz: what a
        change adds to a low tone as discontinuities. */
    std::vector<double> highPass8k (const std::vector<float>& signal, double sampleRate);

    /** The signal through an eighth-order Butterworth band pass from lowHz to highHz. */
    std::vector<double> bandPass (const std::vector<float>& signal, double sampleRate, double lowHz, double highHz);

    /** Schroeder's energy decay curve of per-sample energies, in decibels
        relative to the total energy. */
    std::vector<double> energyDecayDb (const std::vector<double>& energy);

    /** RT60 in seconds from the slope of a least-squares line through the decay
        curve between -5 and -25 dB (T20, extrapolated to 60 dB); 0 when the
        curve never reaches -25 dB. The summed energy of both channels is used. */
    double reverbTimeT20 (const std::vector<double>& left, const std::vector<double>& right, double sampleRate);

    /** RT60 of a stereo impulse response in one octave band. */
    double bandReverbTime (const std::vector<float>& left, const std::vector<float>& right, double sampleRate, double centreHz);

    /** Root mean square of samples [begin, end). */
    double rms (const std::vector<float>& signal, std::size_t begin, std::size_t end);

    /** 20·log10 of a ratio of levels. */
    double decibels (double ratio);

    /** A repeatable white noise in -1..1 from a seeded xorshift32. */
    class Noise
    {
    public:
        explicit Noise (unsigned seed = 0x2545F491u) : state (seed == 0 ? 1u : seed) {}
        float next();

    private:
        unsigned state;
    };
}
